#include "gui/playback/Selection.h"

#include <QPushButton>
#include <QTimer>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/dialogs/ControlPanel.h"
#include "gui/shell/EditPanel.h"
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
    p.mainWindow->tmrDISK->stop();
    p.mainWindow->cmdOPEN->setEnabled(true);
    S.LitRow = S.ActiveTrack > 0;
    if (S.ActiveTrack > 0) updateEditCommands();
}

bool startingOrRunning(const platform::MediaPlayer& player) {
    using State = platform::MediaPlayer::State;
    return player.state() == State::Opening || player.state() == State::Running;
}
}  // namespace

void on_lblDSKt_pressed(int index, Qt::MouseButton button) {
    if (index == 0) {
        on_lblADD_clicked();
        return;
    }
    Program& p = P();
    SharedState& S = p.S;
    if (S.EditState != 2 && S.EditState != 3) return;
    if (index < 1 || index > 10 || index > S.dskINnum) return;
    if (S.Playing) {
        MsgBox(msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return;
    }

    if (button != Qt::LeftButton) {
        if (S.ActiveTrack == index && p.editTrackLabel) p.editTrackLabel(index);
        return;
    }
    if (S.ActiveTrack == index) return;

    setBusy(true, true);
    const std::int16_t old = S.ActiveTrack;
    S.ActiveTrack = static_cast<std::int16_t>(index);
    switchActiveFile();
    if (S.ChangeFailed) {
        // The player stays empty; the old row stays lit and active.
        S.ChangeFailed = false;
        S.ActiveTrack = old;
        setBusy(false, true);
        return;
    }
    unlightRow(old);
    lightRow(index);
    // A disk track is active now: the single file cannot be added from here.
    S.AddReady = false;
    S.LitRow = true;
    p.editPanel->cmdADD->setEnabled(false);
    updateEditCommands();
    setBusy(false, true);
    S.PlayerSource = 2;
    p.ActMovi->setFileName(S.PlayFilePath);
    platform::DoEvents();
}

void on_lblADD_clicked() {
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
    switchActiveFile();
    if (S.ChangeFailed) {
        S.ChangeFailed = false;
        S.ActiveTrack = old;
        setBusy(false, false);
        return;
    }
    unlightRow(old);
    lightRow(0);
    if (!S.DiskFull) {
        S.AddReady = true;
        p.editPanel->cmdADD->setEnabled(true);
    }
    S.LitRow = false;
    updateEditCommands();
    setBusy(false, false);

    if (!S.SinglePath.isEmpty()) {
        S.PlayerSource = 1;
        p.ActMovi->setFileName(S.SinglePath);
        platform::DoEvents();
    } else {
        MsgBox(kNoSingleFile);
    }
}

void on_imgMIV_pressed(Qt::MouseButton button) {
    Program& p = P();
    SharedState& S = p.S;
    if (S.PlayerSource <= 0) return;
    if (button != Qt::LeftButton) {
        showControlPanel();
        return;
    }
    if (S.Playing) {
        // A stop press ends repeat too, or the end of the file would start
        // it again.
        if (S.RepeatPlay) {
            S.RepeatPlay = false;
            p.mainWindow->cmdAUTO[2]->hide();
        }
        p.ActMovi->stop();
    } else {
        if (S.AutoPlay) S.EndCountdown = 3;
        p.ActMovi->run();
    }
}

void on_cmdAUTO_pressed(int index, Qt::MouseButton button) {
    Program& p = P();
    SharedState& S = p.S;
    MainWindow& f = *p.mainWindow;
    f.Command1->setFocus();

    if (button == Qt::LeftButton) {
        switch (index) {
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

void on_tmrDISK_timeout() {
    Program& p = P();
    SharedState& S = p.S;
    MainWindow& f = *p.mainWindow;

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
            on_lblDSKt_pressed(S.ActiveTrack + 1, Qt::LeftButton);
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
    MainWindow* f = program.mainWindow;
    QObject::connect(f, &MainWindow::lblDSKtPressed, f, &on_lblDSKt_pressed);
    QObject::connect(f, &MainWindow::lblADDClicked, f, &on_lblADD_clicked);
    QObject::connect(f, &MainWindow::imgMIVPressed, f, &on_imgMIV_pressed);
    QObject::connect(f, &MainWindow::cmdAUTOPressed, f, &on_cmdAUTO_pressed);
    QObject::connect(f->tmrDISK, &QTimer::timeout, f, &on_tmrDISK_timeout);
}

}  // namespace mivola
