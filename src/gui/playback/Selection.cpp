#include "gui/playback/Selection.h"

#include <QPushButton>
#include <QTimer>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/dialogs/ControlPanel.h"
#include "gui/shell/EditPanel.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"
#include "gui/playback/Player.h"

namespace mivola {

using platform::Buttons;
using platform::Icon;

namespace {
const QString kNoSingleFile = QStringLiteral("トラブル！ ActFname ");
const QString kAskRepeat = QStringLiteral("リピート再生にします。　よろしいですか？　　　");
const QString kBackToNormal = QStringLiteral("通常再生に戻します。　　　　");

// A selection hands the new file to the player and lets pending events run;
// a press arriving meanwhile waits for no second selection to start inside
// the first.
bool selecting = false;

bool startingOrRunning(const media::MediaPlayer& player) {
    using State = media::MediaPlayer::State;
    return player.state() == State::Opening || player.state() == State::Running;
}
}  // namespace

// The track commands come back only for a disk track's lit row; with the
// single file active no track row is lit, so they stay off.
void endPlayback(Program& p) {
    SharedState& S = p.state;
    S.play.stopped();
    p.mainWindow->tmrDISK->stop();
    p.mainWindow->cmdOPEN->setEnabled(true);
    S.ui.rowLit = S.disk.activeRow > 0;
    if (S.disk.activeRow > 0) updateEditCommands(p);
}

void on_lblDSKt_pressed(Program& p, int index, Qt::MouseButton button) {
    if (index == 0) {
        on_lblADD_clicked(p);
        return;
    }
    const platform::ReentryGuard guard(selecting);
    if (!guard) return;
    SharedState& S = p.state;
    if (S.editState() != EditState::Disk && S.editState() != EditState::Both) return;
    if (index < 1 || index > 10 || index > S.disk.trackCount) return;
    if (S.play.playing()) {
        MsgBox(p, msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return;
    }

    if (button != Qt::LeftButton) {
        if (S.disk.activeRow == index && p.editTrackLabel) p.editTrackLabel(index);
        return;
    }
    if (S.disk.activeRow == index) return;

    setBusy(p, true, true);
    const std::int16_t old = S.disk.activeRow;
    S.disk.activeRow = static_cast<std::int16_t>(index);
    if (!switchActiveFile(p)) {
        // The player stays empty; the old row stays lit and active.
        S.disk.activeRow = old;
        setBusy(p, false, true);
        return;
    }
    unlightRow(p, old);
    lightRow(p, index);
    // A disk track is active now: the single file cannot be added from here.
    S.ui.addReady = false;
    S.ui.rowLit = true;
    p.editPanel->cmdADD->setEnabled(false);
    updateEditCommands(p);
    setBusy(p, false, true);
    S.player.source = PlayerSource::PlayFile;
    p.ActMovi->setFileName(S.player.playFilePath);
    platform::processPendingEvents();
}

void on_lblADD_clicked(Program& p) {
    const platform::ReentryGuard guard(selecting);
    if (!guard) return;
    SharedState& S = p.state;
    if (S.editState() != EditState::Both || S.disk.activeRow <= 0) return;
    if (S.play.playing()) {
        MsgBox(p, msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return;
    }

    setBusy(p, true, false);
    const std::int16_t old = S.disk.activeRow;
    S.disk.activeRow = 0;
    if (!switchActiveFile(p)) {
        S.disk.activeRow = old;
        setBusy(p, false, false);
        return;
    }
    unlightRow(p, old);
    lightRow(p, 0);
    if (!S.disk.full) {
        S.ui.addReady = true;
        p.editPanel->cmdADD->setEnabled(true);
    }
    S.ui.rowLit = false;
    updateEditCommands(p);
    setBusy(p, false, false);

    if (!S.single.path.isEmpty()) {
        S.player.source = PlayerSource::SingleFile;
        p.ActMovi->setFileName(S.single.path);
        platform::processPendingEvents();
    } else {
        MsgBox(p, kNoSingleFile);
    }
}

void on_imgMIV_pressed(Program& p, Qt::MouseButton button) {
    SharedState& S = p.state;
    if (S.player.source == PlayerSource::Nothing) return;
    if (button != Qt::LeftButton) {
        showControlPanel(p);
        return;
    }
    if (S.play.playing()) {
        // A stop press ends repeat too, or the end of the file would start
        // it again.
        if (S.player.repeat) {
            S.player.repeat = false;
            p.mainWindow->cmdAUTO[2]->hide();
        }
        S.play.ending();
        p.ActMovi->stop();
    } else {
        if (S.player.autoPlay) S.play.holdEndCheck(3);
        S.play.requestStart();
        p.ActMovi->run();
    }
}

void on_cmdAUTO_pressed(Program& p, int index, Qt::MouseButton button) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;
    f.Command1->setFocus();

    if (button == Qt::LeftButton) {
        switch (index) {
            case 0:
                S.player.autoPlay = true;
                f.cmdAUTO[0]->hide();
                break;
            case 1:
                S.player.autoPlay = false;
                f.cmdAUTO[0]->show();
                break;
            case 2:
                S.player.repeat = false;
                f.cmdAUTO[2]->hide();
                break;
            default:
                break;
        }
        return;
    }

    if (!S.player.repeat) {
        if (S.player.source == PlayerSource::Nothing) return;
        if (MsgBox(p, kAskRepeat, Icon::Question, Buttons::OkCancel) != platform::Answer::Ok) return;
        turnRepeatOn(p);
    } else {
        MsgBox(p, kBackToNormal, Icon::Information);
        S.player.repeat = false;
        f.cmdAUTO[2]->hide();
    }
}

void turnRepeatOn(Program& p) {
    SharedState& S = p.state;
    if (S.player.repeat || S.player.source == PlayerSource::Nothing) return;
    S.player.repeat = true;
    p.mainWindow->cmdAUTO[2]->show();
    // A file standing at its start begins at once; one that plays goes on
    // and repeats from its end.
    if (p.ActMovi->positionSeconds() == 0) {
        S.play.requestStart();
        p.ActMovi->run();
    }
}

void on_tmrDISK_timeout(Program& p) {
    // Stepping AUTO on selects the next row, which lets pending events run;
    // a tick arriving meanwhile must not step again.
    static bool inTick = false;
    const platform::ReentryGuard guard(inTick);
    if (!guard) return;
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;

    if (S.play.takeHeldTick()) {
        // The file just started may still read position 0.
    } else if (S.play.playing() && p.ActMovi->positionSeconds() == 0) {
        if (S.disk.activeRow > 0 && S.player.autoPlay) {
            if (S.disk.activeRow >= S.disk.trackCount) {
                // The last track has played: AUTO switches itself off.
                S.player.autoPlay = false;
                f.cmdAUTO[0]->show();
                endPlayback(p);
                return;
            }
            S.play.stepToNext();
            S.play.holdEndCheck(3);
            on_lblDSKt_pressed(p, S.disk.activeRow + 1, Qt::LeftButton);
        } else if (!S.player.repeat) {
            endPlayback(p);
        }
        // In repeat mode the player's end event has already started the file
        // again.
    } else if (!S.play.playing() && !startingOrRunning(*p.ActMovi)) {
        // The timer runs without playback only while AUTO steps to the next
        // track. When that track never reached the player (its copy failed,
        // the player could not open it) or was not started (AUTO was turned
        // off meanwhile), nothing will play: the disc stops turning and the
        // open button comes back rather than waiting for a start that never
        // comes.
        endPlayback(p);
        return;
    }

    f.frameIndex = (f.frameIndex + 1) % 4;
    f.imgMIV->setPicture(f.imgDISK[static_cast<std::size_t>(f.frameIndex)]);
}

void installSelection(Program& p) {
    MainWindow* f = p.mainWindow;
    QObject::connect(f, &MainWindow::lblDSKtPressed, f, &on_lblDSKt_pressed);
    QObject::connect(f, &MainWindow::lblADDClicked, f, &on_lblADD_clicked);
    QObject::connect(f, &MainWindow::imgMIVPressed, f, &on_imgMIV_pressed);
    QObject::connect(f, &MainWindow::cmdAUTOPressed, f, &on_cmdAUTO_pressed);
    QObject::connect(f->tmrDISK, &QTimer::timeout, f, &on_tmrDISK_timeout);
}

}  // namespace mivola
