#include "gui/playback/Selection.h"

#include <QPushButton>
#include <QTimer>

#include "gui/shell/Form1.h"
#include "gui/shell/Program.h"
#include "gui/dialogs/Form6.h"
#include "gui/disk/Form3.h"
#include "platform/MediaPlayer.h"
#include "platform/Waits.h"
#include "gui/playback/Player.h"

namespace mivola {

using platform::Buttons;
using platform::Icon;

namespace {
const QString kNoSingleFile = QStringLiteral("トラブル！ ActFname ");
const QString kAskRepeat = QStringLiteral("リピート再生にします。　よろしいですか？　　　");
const QString kBackToNormal = QStringLiteral("通常再生に戻します。　　　　");

// Playback has ended (or will not start): back to idle. The track commands
// come back only for a disk track's lit row; with the single file active no
// track row is lit, so they stay off.
void endPlayback() {
    Program& p = P();
    SharedState& S = p.S;
    S.Playing = false;
    p.form1->tmrDISK->stop();
    p.form1->cmdOPEN->setEnabled(true);
    S.LitRow = S.ActiveTrack > 0;
    if (S.ActiveTrack > 0) SET_CMD();
}

bool startingOrRunning(const platform::MediaPlayer& player) {
    using State = platform::MediaPlayer::State;
    return player.state() == State::Opening || player.state() == State::Running;
}
}  // namespace

void lblDSKt_MouseDown(int Index, Qt::MouseButton Button) {
    if (Index == 0) {
        lblADD_Click();
        return;
    }
    Program& p = P();
    SharedState& S = p.S;
    if (S.EditState != 2 && S.EditState != 3) return;
    if (Index < 1 || Index > 10 || Index > S.dskINnum) return;
    if (S.Playing) {
        MsgBox(msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return;
    }

    if (Button != Qt::LeftButton) {
        if (S.ActiveTrack == Index && p.EDIT_TRACK_LABEL) p.EDIT_TRACK_LABEL(Index);
        return;
    }
    if (S.ActiveTrack == Index) return;

    setBusy(true, true);
    const std::int16_t old = S.ActiveTrack;
    S.ActiveTrack = static_cast<std::int16_t>(Index);
    CHENG_FILE();
    if (S.ChangeFailed) {
        // The player stays empty; the old row stays lit and active.
        S.ChangeFailed = false;
        S.ActiveTrack = old;
        setBusy(false, true);
        return;
    }
    SET_LBL_INIT(old);
    SET_LBL_ACT(Index);
    // A disk track is active now: the single file cannot be added from here.
    S.AddReady = false;
    S.LitRow = true;
    p.form3->cmdADD->setEnabled(false);
    SET_CMD();
    setBusy(false, true);
    S.PlayerSource = 2;
    p.ActMovi->setFileName(S.PlayFilePath);
    platform::DoEvents();
}

void lblADD_Click() {
    Program& p = P();
    SharedState& S = p.S;
    if (S.EditState != 3 || S.ActiveTrack <= 0) return;
    if (S.Playing) {
        MsgBox(msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return;
    }

    setBusy(true, false);
    const std::int16_t old = S.ActiveTrack;
    S.ActiveTrack = 0;
    CHENG_FILE();
    if (S.ChangeFailed) {
        S.ChangeFailed = false;
        S.ActiveTrack = old;
        setBusy(false, false);
        return;
    }
    SET_LBL_INIT(old);
    SET_LBL_ACT(0);
    if (!S.DiskFull) {
        S.AddReady = true;
        p.form3->cmdADD->setEnabled(true);
    }
    S.LitRow = false;
    SET_CMD();
    setBusy(false, false);

    if (!S.SinglePath.isEmpty()) {
        S.PlayerSource = 1;
        p.ActMovi->setFileName(S.SinglePath);
        platform::DoEvents();
    } else {
        MsgBox(kNoSingleFile);
    }
}

void imgMIV_MouseDown(Qt::MouseButton Button) {
    Program& p = P();
    SharedState& S = p.S;
    if (S.PlayerSource <= 0) return;
    if (Button != Qt::LeftButton) {
        showControlPanel();
        return;
    }
    if (S.Playing) {
        // A stop press ends repeat too, or the end of the file would start
        // it again.
        if (S.RepeatPlay) {
            S.RepeatPlay = false;
            p.form1->cmdAUTO[2]->hide();
        }
        p.ActMovi->stop();
    } else {
        if (S.AutoPlay) S.EndCountdown = 3;
        p.ActMovi->run();
    }
}

void cmdAUTO_MouseDown(int Index, Qt::MouseButton Button) {
    Program& p = P();
    SharedState& S = p.S;
    Form1& f = *p.form1;
    f.Command1->setFocus();

    if (Button == Qt::LeftButton) {
        switch (Index) {
            case 0:
                S.AutoPlay = true;
                f.cmdAUTO[0]->hide();
                break;
            case 1:
                S.AutoPlay = false;
                f.cmdAUTO[0]->show();
                break;
            case 2:
                S.RepeatPlay = false;
                f.cmdAUTO[2]->hide();
                break;
            default:
                break;
        }
        return;
    }

    if (!S.RepeatPlay) {
        if (S.PlayerSource <= 0) return;
        if (MsgBox(kAskRepeat, Icon::Question, Buttons::OkCancel) != platform::Answer::Ok) return;
        S.RepeatPlay = true;
        f.cmdAUTO[2]->show();
        // A file standing at its start begins at once; one that plays goes
        // on and repeats from its end.
        if (p.ActMovi->positionSeconds() == 0) p.ActMovi->run();
    } else {
        MsgBox(kBackToNormal, Icon::Information);
        S.RepeatPlay = false;
        f.cmdAUTO[2]->hide();
    }
}

void tmrDISK_Timer() {
    Program& p = P();
    SharedState& S = p.S;
    Form1& f = *p.form1;

    if (S.EndCountdown > 0) {
        // The file just started may still read position 0.
        --S.EndCountdown;
    } else if (S.Playing && p.ActMovi->positionSeconds() == 0) {
        if (S.ActiveTrack > 0 && S.AutoPlay) {
            S.Playing = false;
            if (S.ActiveTrack >= S.dskINnum) {
                // The last track has played: AUTO switches itself off.
                S.AutoPlay = false;
                f.cmdAUTO[0]->show();
                endPlayback();
                return;
            }
            S.EndCountdown = 3;
            lblDSKt_MouseDown(S.ActiveTrack + 1, Qt::LeftButton);
        } else if (!S.RepeatPlay) {
            endPlayback();
        }
        // In repeat mode the player's end event has already started the file
        // again.
    } else if (!S.Playing && !startingOrRunning(*p.ActMovi)) {
        // The timer runs without playback only while AUTO steps to the next
        // track. When that track never reached the player (its copy failed,
        // the player could not open it) or was not started (AUTO was turned
        // off meanwhile), nothing will play: the disc stops turning and the
        // open button comes back rather than waiting for a start that never
        // comes.
        endPlayback();
        return;
    }

    f.FrameIndex = (f.FrameIndex + 1) % 4;
    f.imgMIV->setPicture(f.imgDISK[static_cast<std::size_t>(f.FrameIndex)]);
}

void installSelection(Program& program) {
    Form1* f = program.form1;
    QObject::connect(f, &Form1::lblDSKt_MouseDown, f, &lblDSKt_MouseDown);
    QObject::connect(f, &Form1::lblADD_Click, f, &lblADD_Click);
    QObject::connect(f, &Form1::imgMIV_MouseDown, f, &imgMIV_MouseDown);
    QObject::connect(f, &Form1::cmdAUTO_MouseDown, f, &cmdAUTO_MouseDown);
    QObject::connect(f->tmrDISK, &QTimer::timeout, f, &tmrDISK_Timer);
}

}  // namespace mivola
