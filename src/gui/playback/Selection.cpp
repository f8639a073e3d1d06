#include "gui/playback/Selection.h"

#include "gui/dialogs/ControlPanel.h"
#include "gui/dialogs/LabelEdits.h"
#include "gui/playback/Player.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"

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

// What a press on a track row asks before it does anything: a disk in the
// list, a row it holds, nothing playing.
bool rowPressAllowed(Program& p, int row) {
    if (p.editState() != EditState::Disk && p.editState() != EditState::Both) return false;
    if (row < 1 || row > 10 || row > p.disk().trackCount()) return false;
    if (p.play().playing()) {
        MsgBox(p, msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return false;
    }
    return true;
}

// Makes `row` the active one (0: the single file) and has the player's file
// ready for it; on failure the old row stays active and the player empty.
bool makeActive(Program& p, int row, bool editPanelToo) {
    setBusy(p, true, editPanelToo);
    const int old = p.disk().activeRow();
    p.disk().setActiveRow(row);
    if (!switchActiveFile(p)) {
        p.disk().setActiveRow(old);
        setBusy(p, false, editPanelToo);
        return false;
    }
    unlightRow(p, old);
    lightRow(p, row);
    return true;
}

// One tick of tmrDISK.
void onDiscTick(Program& p) {
    // Stepping AUTO on selects the next row, which lets pending events run;
    // a tick arriving meanwhile must not step again.
    static bool inTick = false;
    const platform::ReentryGuard guard(inTick);
    if (!guard) return;
    PlayState& play = p.play();
    const media::MediaPlayer& player = p.player().player();

    if (play.takeHeldTick()) {
        // The file just started may still read position 0.
    } else if (play.playing() && player.positionSeconds() == 0) {
        if (p.disk().activeRow() > 0 && play.autoPlay()) {
            if (p.disk().activeRow() >= p.disk().trackCount()) {
                // The last track has played: AUTO switches itself off.
                play.setAutoPlay(false);
                endPlayback(p);
                return;
            }
            play.stepToNext();
            play.holdEndCheck(3);
            selectRow(p, p.disk().activeRow() + 1);
        } else if (!play.repeat()) {
            endPlayback(p);
        }
        // In repeat mode the player's end event has already started the file
        // again.
    } else if (!play.playing() && !startingOrRunning(player)) {
        // The timer runs without playback only while AUTO steps to the next
        // track. When that track never reached the player (its copy failed,
        // the player could not open it) or was not started (AUTO was turned
        // off meanwhile), nothing will play: the disc stops turning and the
        // open button comes back rather than waiting for a start that never
        // comes.
        endPlayback(p);
        return;
    }
    p.mainWindow->turnDisc();
}

}  // namespace

// The track commands come back only for a disk track's lit row; with the
// single file active no track row is lit, so they stay off.
void endPlayback(Program& p) {
    p.play().stopped();
    p.mainWindow->stopDiscTimer();
    p.mainWindow->setOpenEnabled(true);
    p.ui().rowLit = p.disk().activeRow() > 0;
    if (p.disk().activeRow() > 0) updateEditCommands(p);
}

bool selectionUnderWay() { return selecting; }

void selectRow(Program& p, int row) {
    if (row == 0) {
        selectSingleFile(p);
        return;
    }
    const platform::ReentryGuard guard(selecting);
    if (!guard) return;
    if (!rowPressAllowed(p, row) || p.disk().activeRow() == row) return;
    if (!makeActive(p, row, true)) return;
    // A disk track is active now: the single file cannot be added from here.
    p.ui().addReady = false;
    p.ui().rowLit = true;
    p.editPanel->setEnabled(EditCommand::Add, false);
    updateEditCommands(p);
    // The windows come back once the player has the file: a press taken
    // during the hand-over's turn of events would find the lit row and the
    // play file about to change under it.
    p.player().handBack();
    setBusy(p, false, true);
}

void editRowTexts(Program& p, int row) {
    if (row == 0) {
        selectSingleFile(p);
        return;
    }
    const platform::ReentryGuard guard(selecting);
    if (!guard) return;
    if (!rowPressAllowed(p, row)) return;
    if (p.disk().activeRow() == row) editTrackTexts(p, row);
}

void selectSingleFile(Program& p) {
    const platform::ReentryGuard guard(selecting);
    if (!guard) return;
    if (p.editState() != EditState::Both || p.disk().activeRow() <= 0) return;
    if (p.play().playing()) {
        MsgBox(p, msg::kNoSelectWhilePlaying, Icon::Exclamation);
        return;
    }
    if (!makeActive(p, 0, false)) return;
    if (!p.disk().full()) {
        p.ui().addReady = true;
        p.editPanel->setEnabled(EditCommand::Add, true);
    }
    p.ui().rowLit = false;
    updateEditCommands(p);
    setBusy(p, false, false);

    if (p.single().path().isEmpty()) {
        MsgBox(p, kNoSingleFile);
        return;
    }
    p.player().handBack();
}

void startPlaying(Program& p) {
    if (!p.player().holdsFile() || p.play().playing()) return;
    if (p.play().autoPlay()) p.play().holdEndCheck(3);
    p.play().requestStart();
    p.player().player().run();
}

void stopPlaying(Program& p) {
    if (!p.player().holdsFile() || !p.play().playing()) return;
    // A stop press ends repeat too, or the end of the file would start it
    // again.
    p.play().setRepeat(false);
    // The player drops a prepared next track as it stops, before the phase
    // change takes the track's copy away.
    p.player().player().stop();
    p.play().ending();
}

void playOrStop(Program& p) {
    if (p.play().playing())
        stopPlaying(p);
    else
        startPlaying(p);
}

void setAutoPlay(Program& p, bool on) { p.play().setAutoPlay(on); }

void setRepeat(Program& p, bool on) {
    if (!on) {
        p.play().setRepeat(false);
        return;
    }
    if (p.play().repeat() || !p.player().holdsFile()) return;
    p.play().setRepeat(true);
    // A file standing at its start begins at once; one that plays goes on
    // and repeats from its end.
    if (p.player().player().positionSeconds() == 0) {
        p.play().requestStart();
        p.player().player().run();
    }
}

void askRepeat(Program& p) {
    if (!p.play().repeat()) {
        if (!p.player().holdsFile()) return;
        if (MsgBox(p, kAskRepeat, Icon::Question, Buttons::OkCancel) != platform::Answer::Ok) return;
        setRepeat(p, true);
    } else {
        MsgBox(p, kBackToNormal, Icon::Information);
        setRepeat(p, false);
    }
}

void installSelection(Program& p) {
    MainWindow* f = p.mainWindow;
    QObject::connect(f, &MainWindow::lblDSKtPressed, f, [&p](int row, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            selectRow(p, row);
        else
            editRowTexts(p, row);
    });
    QObject::connect(f, &MainWindow::lblADDClicked, f, [&p] { selectSingleFile(p); });
    QObject::connect(f, &MainWindow::imgMIVPressed, f, [&p](Qt::MouseButton button) {
        if (!p.player().holdsFile()) return;
        if (button == Qt::LeftButton)
            playOrStop(p);
        else
            showControlPanel(p);
    });
    QObject::connect(f, &MainWindow::cmdAUTOPressed, f, [&p, f](int index, Qt::MouseButton button) {
        f->focusSink();
        if (button != Qt::LeftButton) {
            askRepeat(p);
        } else if (index == 0 || index == 1) {
            setAutoPlay(p, index == 0);
        } else {
            setRepeat(p, false);
        }
    });
    QObject::connect(f, &MainWindow::tmrDISKTimeout, f, [&p] { onDiscTick(p); });
}

}  // namespace mivola
