// Choosing what plays: row presses, the single file's row, the disc image and
// the AUTO and repeat buttons, and the 200 ms tick that notices the end of
// playback and steps AUTO on. The sequences run on the real player with
// short generated tracks.
#include "gui/playback/Selection.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "PlayerHarness.h"
#include "gui/art/Artwork.h"
#include "gui/dialogs/ControlPanel.h"
#include "gui/files/OpenFiles.h"

using namespace mivola;
using namespace mivola::test;

namespace {
const QString kRefused = QStringLiteral("再生中は選択できません！　　　　");
}

class Selection : public PlayerShellTest {
protected:
    void openDisk(const std::vector<Track>& t) {
        disk = t;
        ASSERT_NO_FATAL_FAILURE(openDiskAndWait(writeDisk(QStringLiteral("a.dsk"), t)));
        // Each file that starts to play is noted by its active track once:
        // the player's first Timer event after an opening.
        QObject::connect(&prog->player().player(), &media::MediaPlayer::openComplete, prog.get(),
                         [this] { ++opens; });
        QObject::connect(&prog->player().player(), &media::MediaPlayer::timer, prog.get(), [this] {
            if (startedOpen == opens) return;
            startedOpen = opens;
            starts.push_back(prog->disk().activeRow());
        });
    }
    void openThreeTracks() {
        openDisk({track("One", 0.3, 300), track("Two", 0.3, 400), track("Three", 0.3, 500)});
    }

    // Presses on the window's controls, for the tests of what each press
    // and button reaches; the other tests call the verbs.
    void row(int r, Qt::MouseButton b = Qt::LeftButton) { press(label(f1(), "lblDSKt", r), b); }
    void autoButton(int i, Qt::MouseButton b) { press(pictureButton(f1(), "cmdAUTO", i), b); }
    void disc(Qt::MouseButton b) { press(image(f1(), "imgMIV"), b); }
    // One turn of tmrDISK.
    void tick() { emit prog->mainWindow->tmrDISKTimeout(); }

    bool idle() { return !prog->play().playing() && !timer(f1(), "tmrDISK")->isActive(); }
    bool waitIdle(int timeoutMs = 10000) {
        return waitUntil([&] { return idle() && !prog->play().autoPlay(); }, timeoutMs);
    }
    bool shownAuto(int i) { return !pictureButton(f1(), "cmdAUTO", i)->isHidden(); }

    std::vector<Track> disk;
    int opens = 0;
    int startedOpen = -1;  // no start noted yet
    std::vector<int> starts;
};

TEST_F(Selection, ALeftPressSelectsTheRowsTrackAndHandsItToThePlayer) {
    // No disk open: nothing.
    row(1);
    EXPECT_EQ(prog->disk().activeRow(), 0);

    openThreeTracks();
    press(label(f1(), "lblDSKa", 2), Qt::LeftButton);  // the artist cell acts as the title
    EXPECT_EQ(prog->disk().activeRow(), 2);
    EXPECT_TRUE(lit(2));
    EXPECT_FALSE(lit(1));
    EXPECT_EQ(playFile(), disk[1].bytes);
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_FALSE(prog->ui().addReady);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_TRUE(prog->ui().rowLit);
    EXPECT_TRUE(button(f3(), "cmdUP")->isEnabled() && button(f3(), "cmdDOWN")->isEnabled() &&
                button(f3(), "cmdDELETE")->isEnabled());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_TRUE(f3().isEnabled());
    ASSERT_TRUE(waitForPlayer());

    // The active row again, and rows beyond the disk's tracks: nothing, not
    // even a new copy of the play file.
    QFile::remove(prog->player().playFilePath());
    for (int r : {2, 4, 10}) {
        row(r);
        EXPECT_EQ(prog->disk().activeRow(), 2) << r;
    }
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

// ▼ pressed again and again while a move selects its track: the presses
// that come during the selection change nothing, so the lit row, the rows'
// texts, the order in memory and the play file always agree.
TEST_F(Selection, PressesDuringAMovesSelectionLeaveTheLitRowAndThePlayFileTogether) {
    openThreeTracks();
    QPushButton* down = button(f3(), "cmdDOWN");
    ASSERT_TRUE(down->isEnabled());
    int pressesTaken = 0;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, prog.get(), [&] {
        if (!down->isEnabled()) return;
        ++pressesTaken;
        down->click();
    });
    presser.start();
    down->click();
    presser.stop();

    EXPECT_EQ(pressesTaken, 0) << "the panel was enabled during the move's selection";
    EXPECT_EQ(prog->disk().activeRow(), 2);
    EXPECT_TRUE(lit(2));
    EXPECT_FALSE(lit(1));
    for (int r = 1; r <= 3; ++r) {
        const int slot = prog->disk().slotOfRow(r);
        ASSERT_NE(slot, 0) << r;
        EXPECT_EQ(label(f1(), "lblDSKt", r)->text(),
                  QString::fromStdString(prog->disk().entry(slot).title()) + QStringLiteral("  "))
            << r;
    }
    EXPECT_EQ(prog->disk().slotOfRow(2), 1) << "track One moved down once";
    EXPECT_EQ(playFile(), disk[0].bytes);
    EXPECT_TRUE(f3().isEnabled());
    ASSERT_TRUE(waitForPlayer());
}

TEST_F(Selection, AFailedSelectionKeepsTheOldTrackAndLeavesThePlayerEmpty) {
    openThreeTracks();
    QFile::remove(prog->disk().path());
    oks(2);
    selectRow(*prog, 3);
    EXPECT_EQ(modal->messageTexts(),
              (QStringList{QStringLiteral("ディスクファイルが見つかりません！　　　　"),
                           QStringLiteral("Change_Fileトラブルのため")}));
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(3));
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    EXPECT_TRUE(prog->player().player().fileName().isEmpty());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_TRUE(f1().isEnabled() && f3().isEnabled());

    // The disc does nothing with an empty player, whatever the button.
    disc(Qt::LeftButton);
    disc(Qt::RightButton);
    EXPECT_EQ(prog->player().player().state(), media::MediaPlayer::State::Empty);
    EXPECT_EQ(prog->controlPanel, nullptr);
}

TEST_F(Selection, WhilePlayingEveryRowPressIsRefused) {
    openThreeTracks();
    prog->play().started();
    oks(3);
    selectRow(*prog, 2);
    editRowTexts(*prog, 1);
    editRowTexts(*prog, 3);
    // Three refusals and no input dialog.
    ASSERT_EQ(modal->prompts().size(), 3u);
    for (const auto& p : modal->prompts()) {
        EXPECT_EQ(p.kind, platform::ScriptedModal::Kind::Message);
        EXPECT_EQ(p.text, kRefused);
        EXPECT_EQ(p.icon, platform::Icon::Exclamation);
        EXPECT_EQ(p.title, QStringLiteral("ミヴォラ"));
    }
    EXPECT_EQ(prog->disk().activeRow(), 1);
    prog->play().stopped();
}

TEST_F(Selection, TheOtherButtonEditsOnlyTheActiveRow) {
    openThreeTracks();
    // The input dialog offers the texts of the track it edits; each is left
    // as by its close box.
    QStringList edited;
    for (int i = 0; i < 2; ++i)
        modal->handle([&](QDialog& d) { edited << control<QLineEdit>(d, QStringLiteral("txtADD"))->text(); });
    row(2, Qt::RightButton);
    row(1, Qt::RightButton);
    row(1, Qt::MiddleButton);
    EXPECT_EQ(edited, (QStringList{QStringLiteral("One"), QStringLiteral("One")}));
    EXPECT_EQ(prog->disk().activeRow(), 1);
}

TEST_F(Selection, TheSingleFilesRowSelectsTheSingleFile) {
    openThreeTracks();
    // The single file opened beside the disk, as the open button opens it.
    modal->choose(write(QStringLiteral("s.wav"), track("Single").bytes));
    openCommand(*prog);
    ASSERT_TRUE(waitUntil([&] { return prog->single().isOpen(); }, 5000));
    ASSERT_EQ(modal->prompts().size(), 1u) << "the open dialog alone";
    modal->clear();
    selectRow(*prog, 2);
    ASSERT_TRUE(waitForPlayer());

    click(label(f1(), "lblADD"));
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(2));
    EXPECT_FALSE(playFileExists());
    EXPECT_EQ(prog->player().player().fileName(), prog->single().path());
    EXPECT_NE(prog->player().source(), PlayerSource::Nothing);
    EXPECT_TRUE(prog->ui().addReady);
    EXPECT_TRUE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_FALSE(prog->ui().rowLit);
    EXPECT_FALSE(button(f3(), "cmdDELETE")->isEnabled() || button(f3(), "cmdUP")->isEnabled());
    EXPECT_TRUE(f1().isEnabled());
    ASSERT_TRUE(waitForPlayer());

    // Already active: nothing. A full disk does not make adding ready.
    click(label(f1(), "lblADD"));
    EXPECT_TRUE(modal->prompts().empty());
    selectRow(*prog, 1);
    ASSERT_TRUE(waitForPlayer());
    prog->disk().setTrackCount(OpenDisk::kMaxTracks);  // the disk counts as full
    row(0);                                            // the single file's row in the list acts the same
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_FALSE(prog->ui().addReady);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    ASSERT_TRUE(waitForPlayer());

    // No path to hand over: the single file open without one.
    selectRow(*prog, 1);
    ASSERT_TRUE(waitForPlayer());
    prog->single().setProbePath(QString(), QStringLiteral("s.wav"));
    prog->single().beginOpening();
    prog->single().markOpened(1);
    oks(1);
    click(label(f1(), "lblADD"));
    EXPECT_EQ(modal->messageTexts(), QStringList{QStringLiteral("トラブル！ ActFname ")});
    EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::None);
}

TEST_F(Selection, AutoButtonsSwitchModesAndRepeatStartsAFileAtItsStart) {
    // Nothing in the player: the other button asks nothing.
    autoButton(0, Qt::RightButton);
    EXPECT_TRUE(modal->prompts().empty());

    // Left presses switch AUTO only.
    autoButton(0, Qt::LeftButton);
    EXPECT_TRUE(prog->play().autoPlay());
    EXPECT_FALSE(shownAuto(0));
    autoButton(1, Qt::LeftButton);
    EXPECT_FALSE(prog->play().autoPlay());
    EXPECT_TRUE(shownAuto(0));

    openThreeTracks();
    modal->answer(platform::Answer::Cancel);
    autoButton(0, Qt::RightButton);
    ASSERT_EQ(modal->prompts().size(), 1u);
    EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("リピート再生にします。　よろしいですか？　　　"));
    EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::Question);
    EXPECT_EQ(modal->prompts()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_FALSE(prog->play().repeat());
    EXPECT_NE(prog->player().player().state(), media::MediaPlayer::State::Running);

    modal->answer(platform::Answer::Ok);
    autoButton(0, Qt::RightButton);
    EXPECT_TRUE(prog->play().repeat());
    EXPECT_TRUE(shownAuto(2));
    EXPECT_EQ(prog->player().player().state(), media::MediaPlayer::State::Running);

    // The other button releases with a message, the left one silently.
    modal->answer(platform::Answer::Ok);
    autoButton(2, Qt::RightButton);
    EXPECT_EQ(modal->prompts().back().text, QStringLiteral("通常再生に戻します。　　　　"));
    EXPECT_EQ(modal->prompts().back().icon, platform::Icon::Information);
    EXPECT_FALSE(prog->play().repeat());
    EXPECT_FALSE(shownAuto(2));
    // Turned on again while the file plays (or has just played out).
    modal->answer(platform::Answer::Ok);
    autoButton(1, Qt::RightButton);
    ASSERT_TRUE(prog->play().repeat());
    const auto asked = modal->prompts().size();
    autoButton(2, Qt::LeftButton);
    EXPECT_FALSE(prog->play().repeat());
    EXPECT_FALSE(shownAuto(2));
    EXPECT_EQ(modal->prompts().size(), asked);

    // The disc's other button opens the control panel.
    disc(Qt::RightButton);
    ASSERT_NE(prog->controlPanel, nullptr);
    EXPECT_TRUE(prog->controlPanel->isVisible());
}

TEST_F(Selection, TheTickCountsDownTurnsTheDiscAndEndsPlaybackAtTheStart) {
    openThreeTracks();
    prog->play().holdEndCheck(3);
    for (int n = 1; n <= 3; ++n) {
        tick();
        EXPECT_EQ(prog->play().heldTicks(), 3 - n);
        EXPECT_EQ(image(f1(), "imgMIV")->picture().toImage(), art::discFrame(n).toImage()) << n;
    }
    // Playing, and the player stands at the start: playback has ended. The
    // track commands come back for a disk track only; with the single file
    // active no track row is lit.
    for (int active : {1, 0}) {
        SCOPED_TRACE(active);
        prog->disk().setActiveRow(active);
        prog->play().started();
        prog->ui().rowLit = false;
        updateEditCommands(*prog);
        f1().startDiscTimer();
        f1().setOpenEnabled(false);
        tick();
        EXPECT_TRUE(idle());
        EXPECT_TRUE(button(f1(), "cmdOPEN")->isEnabled());
        EXPECT_EQ(prog->ui().rowLit, active > 0);
        EXPECT_EQ(button(f3(), "cmdDELETE")->isEnabled(), active > 0);
    }
    EXPECT_EQ(image(f1(), "imgMIV")->picture().toImage(), art::discFrame(1).toImage());
}

// AUTO plays from the active track to the last one and switches itself off.
TEST_F(Selection, AutoPlaysOnFromTheActiveTrackToTheLastAndSwitchesOff) {
    struct Case {
        int from;
        std::vector<int> played;
    } cases[] = {{1, {1, 2, 3}}, {3, {3}}};
    openThreeTracks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        selectRow(*prog, c.from);
        ASSERT_TRUE(waitForPlayer());
        starts.clear();
        startedOpen = -1;
        setAutoPlay(*prog, true);
        playOrStop(*prog);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(starts, c.played);
        EXPECT_EQ(prog->disk().activeRow(), 3);
        EXPECT_TRUE(lit(3));
        EXPECT_TRUE(shownAuto(0));
        EXPECT_TRUE(button(f1(), "cmdOPEN")->isEnabled());
        EXPECT_TRUE(prog->ui().rowLit);
        EXPECT_TRUE(button(f3(), "cmdDELETE")->isEnabled());
        EXPECT_FALSE(button(f3(), "cmdDOWN")->isEnabled());
    }
}

TEST_F(Selection, AStopPressDuringAutoMovesOnToTheNextTrack) {
    // The first track is far longer than the wait: only the stop ends it.
    openDisk({track("Long", 30, 300), track("Two", 0.3, 400), track("Three", 0.3, 500)});
    setAutoPlay(*prog, true);
    playOrStop(*prog);
    ASSERT_TRUE(waitUntil([&] { return prog->play().playing(); }, 5000));
    playOrStop(*prog);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(starts, (std::vector<int>{1, 2, 3}));
}

TEST_F(Selection, RepeatReplaysTheFileUntilReleased) {
    openThreeTracks();
    int ends = 0;
    QObject::connect(&prog->player().player(), &media::MediaPlayer::stateChange, prog.get(), [&] { ++ends; });

    // Released by its button: the file plays to its end once more and rests.
    modal->answer(platform::Answer::Ok);
    askRepeat(*prog);
    ASSERT_TRUE(waitUntil([&] { return ends >= 3; }, 10000));
    EXPECT_TRUE(prog->play().playing());
    EXPECT_TRUE(timer(f1(), "tmrDISK")->isActive());
    setRepeat(*prog, false);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(button(f1(), "cmdOPEN")->isEnabled());
    EXPECT_TRUE(prog->ui().rowLit);
    EXPECT_EQ(prog->player().player().state(), media::MediaPlayer::State::Ready);

    // Released by a stop press, which also stops the file.
    modal->answer(platform::Answer::Ok);
    askRepeat(*prog);
    const int before = ends;
    ASSERT_TRUE(waitUntil([&] { return ends > before && prog->play().playing(); }, 10000));
    playOrStop(*prog);
    EXPECT_FALSE(prog->play().repeat());
    EXPECT_FALSE(shownAuto(2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(starts, (std::vector<int>{1}));
}

TEST_F(Selection, AnAutoStepThatCannotCopyTheNextTrackEndsPlayback) {
    openDisk({track("One", 1.0, 300), track("Two", 0.3, 400)});
    setAutoPlay(*prog, true);
    playOrStop(*prog);
    ASSERT_TRUE(waitUntil([&] { return prog->play().playing(); }, 5000));
    QFile::remove(prog->disk().path());
    oks(2);
    ASSERT_TRUE(waitUntil([&] { return idle(); }, 10000));
    EXPECT_EQ(modal->messageTexts(),
              (QStringList{QStringLiteral("ディスクファイルが見つかりません！　　　　"),
                           QStringLiteral("Change_Fileトラブルのため")}));
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    EXPECT_TRUE(button(f1(), "cmdOPEN")->isEnabled());
    EXPECT_TRUE(prog->ui().rowLit);
    EXPECT_TRUE(button(f3(), "cmdDELETE")->isEnabled());
}

// A file that ends before the player's first timer tick holds nothing to
// play (here a WAVE file whose data chunk is empty). Each way of starting it
// stops as a failed start does: back to Idle with the disc standing and the
// open button back; repeat does not restart it and AUTO does not step on.
class EarlyEnd : public Selection {
protected:
    static Track emptyTrack() {
        Track t = track("Empty", 0.3, 300);
        fx::Tone none;
        none.seconds = 0;
        none.sampleRate = 8000;
        none.channels = 1;
        none.bits = 8;
        t.bytes = fx::wave(none);
        t.seconds = 0;
        return t;
    }

    // Starts the disk's active track by `start` and checks that playback
    // stops with row `activeAfter` active, having started `started`.
    void expectStopped(const std::function<void()>& start, int activeAfter, const std::vector<int>& started) {
        int ends = 0;
        const auto counted = QObject::connect(&prog->player().player(), &media::MediaPlayer::stateChange,
                                              prog.get(), [&] { ++ends; });
        start();
        ASSERT_TRUE(
            waitUntil([&] { return prog->disk().activeRow() == activeAfter && ends > 0 && idle(); }, 10000));
        // Long enough for a runaway to show itself in the count of ends.
        const int endsAtStop = ends;
        waitUntil([] { return false; }, 1000);
        EXPECT_EQ(ends, endsAtStop) << "the file was started again";
        EXPECT_EQ(prog->play().phase(), PlayPhase::Idle);
        EXPECT_TRUE(idle());
        EXPECT_TRUE(button(f1(), "cmdOPEN")->isEnabled());
        EXPECT_NE(prog->player().player().state(), media::MediaPlayer::State::Running);
        EXPECT_EQ(prog->disk().activeRow(), activeAfter);
        EXPECT_TRUE(lit(activeAfter));
        EXPECT_EQ(starts, started);

        // Still usable: the disc tries once more and stops again.
        const int before = ends;
        playOrStop(*prog);
        ASSERT_TRUE(waitUntil([&] { return ends > before && idle(); }, 5000));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(ends, before + 1);
        EXPECT_EQ(prog->play().phase(), PlayPhase::Idle);
        QObject::disconnect(counted);
    }
};

TEST_F(EarlyEnd, RepeatSwitchedOnAtTheStartStops) {
    openDisk({emptyTrack(), track("Two", 0.3, 400)});
    expectStopped(
        [&] {
            modal->answer(platform::Answer::Ok);
            askRepeat(*prog);
        },
        1, {});
    EXPECT_TRUE(prog->play().repeat());  // a failed start leaves the mode as it was
}

TEST_F(EarlyEnd, TheDiscPressedInRepeatModeStops) {
    openDisk({emptyTrack()});
    prog->play().setRepeat(true);
    expectStopped([&] { playOrStop(*prog); }, 1, {});
}

TEST_F(EarlyEnd, AutoDoesNotStepOnPastIt) {
    openDisk({track("One", 0.3, 300), emptyTrack(), track("Three", 0.3, 500)});
    setAutoPlay(*prog, true);
    expectStopped([&] { playOrStop(*prog); }, 2, {1});
}

// AUTO without a gap: the next track waits in the second play file and the
// player starts it as the one before ends. The player takes the next file
// about a second ahead of the end (for tracks at 8000 Hz a few seconds, and
// a file that short is read whole while it opens), so these tracks are of
// CD quality and two seconds or more, as real ones are.
class Gapless : public Selection {
protected:
    static Track cdTrack(const std::string& title, double seconds, int pitch) {
        Track t = track(title, seconds, pitch);
        fx::Tone tone;
        tone.frequency = pitch;
        tone.seconds = seconds;
        t.bytes = fx::wave(tone);
        return t;
    }

    void SetUp() override {
        Selection::SetUp();
        QObject::connect(&prog->player().player(), &media::MediaPlayer::nextStarted, prog.get(), [this] {
            // After the program's own handler: what the user sees then.
            Seen s;
            s.row = prog->disk().activeRow();
            for (int r = 1; r <= 3; ++r) s.lit.push_back(lit(r));
            s.playFile = playFile();
            s.playing = prog->play().playing();
            s.openEnabled = button(f1(), "cmdOPEN")->isEnabled();
            s.deleteEnabled = button(f3(), "cmdDELETE")->isEnabled();
            seen.push_back(s);
        });
    }
    bool nextPrepared() {
        return prog->player().next().row != 0 && QFileInfo::exists(prog->player().nextPlayFilePath()) &&
               !prog->player().player().nextFileName().isEmpty();
    }
    bool nextGone() {
        return prog->player().next().row == 0 && !QFileInfo::exists(prog->player().nextPlayFilePath()) &&
               prog->player().player().nextFileName().isEmpty();
    }

    struct Seen {
        int row = 0;
        std::vector<bool> lit;
        fx::Bytes playFile;
        bool playing = false, openEnabled = true, deleteEnabled = true;
    };
    std::vector<Seen> seen;
};

TEST_F(Gapless, AutoStartsEachNextTrackAsThePreviousEndsAndTheWindowFollows) {
    openDisk({cdTrack("One", 2.0, 300), cdTrack("Two", 2.0, 400), cdTrack("Three", 0.5, 500)});
    const QString firstName = prog->player().playFilePath();
    setAutoPlay(*prog, true);
    playOrStop(*prog);
    ASSERT_TRUE(waitUntil([&] { return nextPrepared(); }, 5000));
    EXPECT_EQ(prog->player().next().row, 2);
    EXPECT_EQ(fx::readFile(prog->player().nextPlayFilePath().toStdString()), disk[1].bytes);
    ASSERT_TRUE(waitIdle(15000));

    // Two joins, each without an opening: the player opened only track 1.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(opens, 0);  // counted from after the disk's own opening
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const int row = static_cast<int>(i) + 2;
        EXPECT_EQ(seen[i].row, row);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(seen[i].lit[static_cast<std::size_t>(r - 1)], r == row) << r;
        EXPECT_EQ(seen[i].playFile, disk[static_cast<std::size_t>(row - 1)].bytes);  // 書出 writes this one
        EXPECT_TRUE(seen[i].playing);
        EXPECT_FALSE(seen[i].openEnabled);
        EXPECT_FALSE(seen[i].deleteEnabled);
    }
    // The last track ends as AUTO's last track does; nothing was prepared
    // after it, and one play file is left, holding it.
    EXPECT_EQ(prog->disk().activeRow(), 3);
    EXPECT_TRUE(lit(3));
    EXPECT_TRUE(shownAuto(0));
    EXPECT_TRUE(button(f1(), "cmdOPEN")->isEnabled());
    EXPECT_TRUE(button(f3(), "cmdDELETE")->isEnabled());
    EXPECT_TRUE(nextGone());
    EXPECT_EQ(playFile(), disk[2].bytes);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_EQ(prog->player().playFilePath(), firstName);  // the names took turns

    // Releasing the player deletes the play file as ever.
    releasePlayer(*prog);
    EXPECT_FALSE(playFileExists());
}

TEST_F(Gapless, WhatChangesTheNextTrackDropsItAndTheOldRoadsApply) {
    openDisk({cdTrack("One", 2.5, 300), track("Two", 0.3, 400), track("Three", 0.3, 500)});

    // A stop press: the prepared track goes, AUTO steps on by opening the
    // next tracks as before.
    setAutoPlay(*prog, true);
    playOrStop(*prog);
    ASSERT_TRUE(waitUntil([&] { return nextPrepared(); }, 5000));
    playOrStop(*prog);
    EXPECT_TRUE(nextGone());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(starts, (std::vector<int>{1, 2, 3}));

    // Repeat switched on, AUTO switched off: each drops it; AUTO switched on
    // again while the track plays prepares it again.
    selectRow(*prog, 1);
    ASSERT_TRUE(waitForPlayer());
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        setAutoPlay(*prog, true);
        if (!prog->play().playing()) playOrStop(*prog);
        ASSERT_TRUE(waitUntil([&] { return nextPrepared(); }, 5000));
        if (repeat) {
            setRepeat(*prog, true);
            EXPECT_TRUE(nextGone());
            setRepeat(*prog, false);
        } else {
            setAutoPlay(*prog, false);
            EXPECT_TRUE(nextGone());
        }
    }
    setAutoPlay(*prog, true);
    EXPECT_TRUE(waitUntil([&] { return nextPrepared(); }, 2000));
    setAutoPlay(*prog, false);
    // Without AUTO the track ends alone.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(nextGone());
}
