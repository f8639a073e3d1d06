// Choosing what plays: row presses, the single file's row, the disc image and
// the AUTO and repeat buttons, and the 200 ms tick that notices the end of
// playback and steps AUTO on. The sequences run on the real player with
// short generated tracks.
#include "gui/playback/Selection.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "PlayerHarness.h"
#include "gui/dialogs/ControlPanel.h"
#include "gui/disk/DiskOpen.h"

using namespace mivola;
using namespace mivola::test;

namespace {
const QString kRefused = QStringLiteral("再生中は選択できません！　　　　");
}

class Selection : public PlayerShellTest {
protected:
    void openDisk(const std::vector<Track>& t) {
        disk = t;
        S().disk.path = writeDisk(QStringLiteral("a.dsk"), t);
        S().disk.name = QStringLiteral("a.dsk");
        S().disk.openedExt = QStringLiteral(".dsk");
        loadDisk();
        ASSERT_TRUE(S().disk.open);
        ASSERT_TRUE(waitForPlayer());
        // Each file that starts to play is noted by its active track once:
        // the player's first Timer event after an opening.
        QObject::connect(prog->ActMovi, &media::MediaPlayer::openComplete, prog.get(),
                         [this] { ++opens; });
        QObject::connect(prog->ActMovi, &media::MediaPlayer::timer, prog.get(), [this] {
            if (startedOpen == opens) return;
            startedOpen = opens;
            starts.push_back(S().disk.activeRow);
        });
    }
    void openThreeTracks() {
        openDisk({track("One", 0.3, 300), track("Two", 0.3, 400), track("Three", 0.3, 500)});
    }

    void row(int r, Qt::MouseButton b = Qt::LeftButton) {
        press(f1().lblDSKt[static_cast<std::size_t>(r)], b);
    }
    void autoButton(int i, Qt::MouseButton b) { press(f1().cmdAUTO[static_cast<std::size_t>(i)], b); }
    void disc(Qt::MouseButton b) { press(f1().imgMIV, b); }

    bool idle() { return !S().play.playing() && !f1().tmrDISK->isActive(); }
    bool waitIdle(int timeoutMs = 10000) {
        return waitUntil([&] { return idle() && !S().player.autoPlay; }, timeoutMs);
    }
    bool shownAuto(int i) { return !f1().cmdAUTO[static_cast<std::size_t>(i)]->isHidden(); }

    std::vector<Track> disk;
    int opens = 0;
    int startedOpen = -1;  // no start noted yet
    std::vector<int> starts;
};

TEST_F(Selection, ALeftPressSelectsTheRowsTrackAndHandsItToThePlayer) {
    // No disk open: nothing.
    row(1);
    EXPECT_EQ(S().disk.activeRow, 0);

    openThreeTracks();
    press(f1().lblDSKa[2], Qt::LeftButton);  // the artist cell acts as the title
    EXPECT_EQ(S().disk.activeRow, 2);
    EXPECT_TRUE(lit(2));
    EXPECT_FALSE(lit(1));
    EXPECT_EQ(playFile(), disk[1].bytes);
    EXPECT_EQ(S().player.source, PlayerSource::PlayFile);
    EXPECT_EQ(prog->ActMovi->fileName(), S().player.playFilePath);
    EXPECT_FALSE(S().ui.addReady);
    EXPECT_FALSE(f3().cmdADD->isEnabled());
    EXPECT_TRUE(S().ui.rowLit);
    EXPECT_TRUE(f3().cmdUP->isEnabled() && f3().cmdDOWN->isEnabled() && f3().cmdDELETE->isEnabled());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_TRUE(f3().isEnabled());
    ASSERT_TRUE(waitForPlayer());

    // The active row again, and rows beyond the disk's tracks: nothing, not
    // even a new copy of the play file.
    QFile::remove(S().player.playFilePath);
    for (int r : {2, 4, 10}) {
        row(r);
        EXPECT_EQ(S().disk.activeRow, 2) << r;
    }
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Selection, AFailedSelectionKeepsTheOldTrackAndLeavesThePlayerEmpty) {
    openThreeTracks();
    QFile::remove(S().disk.path);
    oks(2);
    row(3);
    EXPECT_EQ(modal->messageTexts(),
              (QStringList{QStringLiteral("ディスクファイルが見つかりません！　　　　"),
                           QStringLiteral("Change_Fileトラブルのため")}));
    EXPECT_EQ(S().disk.activeRow, 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(3));
    EXPECT_EQ(S().player.source, PlayerSource::Nothing);
    EXPECT_TRUE(prog->ActMovi->fileName().isEmpty());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_TRUE(f1().isEnabled() && f3().isEnabled());

    // The disc does nothing with an empty player, whatever the button.
    disc(Qt::LeftButton);
    disc(Qt::RightButton);
    EXPECT_EQ(prog->ActMovi->state(), media::MediaPlayer::State::Empty);
    EXPECT_EQ(prog->controlPanel, nullptr);
}

TEST_F(Selection, WhilePlayingEveryRowPressIsRefused) {
    openThreeTracks();
    int edits = 0;
    prog->editTrackLabel = [&](int) { ++edits; };
    S().play.started();
    oks(3);
    row(2);
    row(1, Qt::RightButton);
    row(3, Qt::RightButton);
    ASSERT_EQ(modal->prompts().size(), 3u);
    for (const auto& p : modal->prompts()) {
        EXPECT_EQ(p.text, kRefused);
        EXPECT_EQ(p.icon, platform::Icon::Exclamation);
        EXPECT_EQ(p.title, QStringLiteral("ミヴォラ"));
    }
    EXPECT_EQ(S().disk.activeRow, 1);
    EXPECT_EQ(edits, 0);
    S().play.stopped();
}

TEST_F(Selection, TheOtherButtonEditsOnlyTheActiveRow) {
    openThreeTracks();
    std::vector<int> edited;
    prog->editTrackLabel = [&](int r) { edited.push_back(r); };
    row(2, Qt::RightButton);
    row(1, Qt::RightButton);
    row(1, Qt::MiddleButton);
    EXPECT_EQ(edited, (std::vector<int>{1, 1}));
    EXPECT_EQ(S().disk.activeRow, 1);
}

TEST_F(Selection, TheSingleFilesRowSelectsTheSingleFile) {
    openThreeTracks();
    S().single.path = write(QStringLiteral("s.wav"), track("Single").bytes);
    S().single.name = QStringLiteral("s.wav");
    S().single.open = true;
    row(2);
    ASSERT_TRUE(waitForPlayer());

    click(f1().lblADD);
    EXPECT_EQ(S().disk.activeRow, 0);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(2));
    EXPECT_FALSE(playFileExists());
    EXPECT_EQ(prog->ActMovi->fileName(), S().single.path);
    EXPECT_NE(S().player.source, PlayerSource::Nothing);
    EXPECT_TRUE(S().ui.addReady);
    EXPECT_TRUE(f3().cmdADD->isEnabled());
    EXPECT_FALSE(S().ui.rowLit);
    EXPECT_FALSE(f3().cmdDELETE->isEnabled() || f3().cmdUP->isEnabled());
    EXPECT_TRUE(f1().isEnabled());
    ASSERT_TRUE(waitForPlayer());

    // Already active: nothing. A full disk does not make adding ready.
    click(f1().lblADD);
    EXPECT_TRUE(modal->prompts().empty());
    row(1);
    ASSERT_TRUE(waitForPlayer());
    S().disk.full = true;
    row(0);  // the single file's row in the list acts the same
    EXPECT_EQ(S().disk.activeRow, 0);
    EXPECT_FALSE(S().ui.addReady);
    EXPECT_FALSE(f3().cmdADD->isEnabled());
    ASSERT_TRUE(waitForPlayer());

    // No path to hand over.
    row(1);
    ASSERT_TRUE(waitForPlayer());
    S().single.path.clear();
    oks(1);
    click(f1().lblADD);
    EXPECT_EQ(modal->messageTexts(), QStringList{QStringLiteral("トラブル！ ActFname ")});
    EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::None);
}

TEST_F(Selection, AutoButtonsSwitchModesAndRepeatStartsAFileAtItsStart) {
    // Nothing in the player: the other button asks nothing.
    autoButton(0, Qt::RightButton);
    EXPECT_TRUE(modal->prompts().empty());

    // Left presses switch AUTO only.
    autoButton(0, Qt::LeftButton);
    EXPECT_TRUE(S().player.autoPlay);
    EXPECT_FALSE(shownAuto(0));
    autoButton(1, Qt::LeftButton);
    EXPECT_FALSE(S().player.autoPlay);
    EXPECT_TRUE(shownAuto(0));

    openThreeTracks();
    modal->answer(platform::Answer::Cancel);
    autoButton(0, Qt::RightButton);
    ASSERT_EQ(modal->prompts().size(), 1u);
    EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("リピート再生にします。　よろしいですか？　　　"));
    EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::Question);
    EXPECT_EQ(modal->prompts()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_FALSE(S().player.repeat);
    EXPECT_NE(prog->ActMovi->state(), media::MediaPlayer::State::Running);

    modal->answer(platform::Answer::Ok);
    autoButton(0, Qt::RightButton);
    EXPECT_TRUE(S().player.repeat);
    EXPECT_TRUE(shownAuto(2));
    EXPECT_EQ(prog->ActMovi->state(), media::MediaPlayer::State::Running);

    // The other button releases with a message, the left one silently.
    modal->answer(platform::Answer::Ok);
    autoButton(2, Qt::RightButton);
    EXPECT_EQ(modal->prompts().back().text, QStringLiteral("通常再生に戻します。　　　　"));
    EXPECT_EQ(modal->prompts().back().icon, platform::Icon::Information);
    EXPECT_FALSE(S().player.repeat);
    EXPECT_FALSE(shownAuto(2));
    // Turned on again while the file plays (or has just played out).
    modal->answer(platform::Answer::Ok);
    autoButton(1, Qt::RightButton);
    ASSERT_TRUE(S().player.repeat);
    const auto asked = modal->prompts().size();
    autoButton(2, Qt::LeftButton);
    EXPECT_FALSE(S().player.repeat);
    EXPECT_FALSE(shownAuto(2));
    EXPECT_EQ(modal->prompts().size(), asked);

    // The disc's other button opens the control panel.
    disc(Qt::RightButton);
    ASSERT_NE(prog->controlPanel, nullptr);
    EXPECT_TRUE(prog->controlPanel->isVisible());
}

TEST_F(Selection, TheTickCountsDownTurnsTheDiscAndEndsPlaybackAtTheStart) {
    openThreeTracks();
    S().play.holdEndCheck(3);
    for (int n = 1; n <= 3; ++n) {
        on_tmrDISK_timeout();
        EXPECT_EQ(S().play.heldTicks(), 3 - n);
        EXPECT_EQ(f1().imgMIV->picture().toImage(), f1().imgDISK[static_cast<std::size_t>(n)].toImage()) << n;
    }
    // Playing, and the player stands at the start: playback has ended. The
    // track commands come back for a disk track only; with the single file
    // active no track row is lit.
    for (int active : {1, 0}) {
        SCOPED_TRACE(active);
        S().disk.activeRow = static_cast<std::int16_t>(active);
        S().play.started();
        S().ui.rowLit = false;
        updateEditCommands();
        f1().tmrDISK->start();
        f1().cmdOPEN->setEnabled(false);
        on_tmrDISK_timeout();
        EXPECT_TRUE(idle());
        EXPECT_TRUE(f1().cmdOPEN->isEnabled());
        EXPECT_EQ(S().ui.rowLit, active > 0);
        EXPECT_EQ(f3().cmdDELETE->isEnabled(), active > 0);
    }
    EXPECT_EQ(f1().imgMIV->picture().toImage(), f1().imgDISK[1].toImage());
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
        row(c.from);
        ASSERT_TRUE(waitForPlayer());
        starts.clear();
        startedOpen = -1;
        autoButton(0, Qt::LeftButton);
        disc(Qt::LeftButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(starts, c.played);
        EXPECT_EQ(S().disk.activeRow, 3);
        EXPECT_TRUE(lit(3));
        EXPECT_TRUE(shownAuto(0));
        EXPECT_TRUE(f1().cmdOPEN->isEnabled());
        EXPECT_TRUE(S().ui.rowLit);
        EXPECT_TRUE(f3().cmdDELETE->isEnabled());
        EXPECT_FALSE(f3().cmdDOWN->isEnabled());
    }
}

TEST_F(Selection, AStopPressDuringAutoMovesOnToTheNextTrack) {
    // The first track is far longer than the wait: only the stop ends it.
    openDisk({track("Long", 30, 300), track("Two", 0.3, 400), track("Three", 0.3, 500)});
    autoButton(0, Qt::LeftButton);
    disc(Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return S().play.playing(); }, 5000));
    disc(Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(starts, (std::vector<int>{1, 2, 3}));
}

TEST_F(Selection, RepeatReplaysTheFileUntilReleased) {
    openThreeTracks();
    int ends = 0;
    QObject::connect(prog->ActMovi, &media::MediaPlayer::stateChange, prog.get(), [&] { ++ends; });

    // Released by its button: the file plays to its end once more and rests.
    modal->answer(platform::Answer::Ok);
    autoButton(0, Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return ends >= 3; }, 10000));
    EXPECT_TRUE(S().play.playing());
    EXPECT_TRUE(f1().tmrDISK->isActive());
    autoButton(2, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(f1().cmdOPEN->isEnabled());
    EXPECT_TRUE(S().ui.rowLit);
    EXPECT_EQ(prog->ActMovi->state(), media::MediaPlayer::State::Ready);

    // Released by a stop press, which also stops the file.
    modal->answer(platform::Answer::Ok);
    autoButton(0, Qt::RightButton);
    const int before = ends;
    ASSERT_TRUE(waitUntil([&] { return ends > before && S().play.playing(); }, 10000));
    disc(Qt::LeftButton);
    EXPECT_FALSE(S().player.repeat);
    EXPECT_FALSE(shownAuto(2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(starts, (std::vector<int>{1}));
}

TEST_F(Selection, AnAutoStepThatCannotCopyTheNextTrackEndsPlayback) {
    openDisk({track("One", 1.0, 300), track("Two", 0.3, 400)});
    autoButton(0, Qt::LeftButton);
    disc(Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return S().play.playing(); }, 5000));
    QFile::remove(S().disk.path);
    oks(2);
    ASSERT_TRUE(waitUntil([&] { return idle(); }, 10000));
    EXPECT_EQ(modal->messageTexts(),
              (QStringList{QStringLiteral("ディスクファイルが見つかりません！　　　　"),
                           QStringLiteral("Change_Fileトラブルのため")}));
    EXPECT_EQ(S().disk.activeRow, 1);
    EXPECT_TRUE(lit(1));
    EXPECT_EQ(S().player.source, PlayerSource::Nothing);
    EXPECT_TRUE(f1().cmdOPEN->isEnabled());
    EXPECT_TRUE(S().ui.rowLit);
    EXPECT_TRUE(f3().cmdDELETE->isEnabled());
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
        const auto counted =
            QObject::connect(prog->ActMovi, &media::MediaPlayer::stateChange, prog.get(), [&] { ++ends; });
        start();
        ASSERT_TRUE(waitUntil([&] { return S().disk.activeRow == activeAfter && ends > 0 && idle(); }, 10000));
        // Long enough for a runaway to show itself in the count of ends.
        const int endsAtStop = ends;
        waitUntil([] { return false; }, 1000);
        EXPECT_EQ(ends, endsAtStop) << "the file was started again";
        EXPECT_EQ(S().play.phase(), PlayPhase::Idle);
        EXPECT_TRUE(idle());
        EXPECT_TRUE(f1().cmdOPEN->isEnabled());
        EXPECT_NE(prog->ActMovi->state(), media::MediaPlayer::State::Running);
        EXPECT_EQ(S().disk.activeRow, activeAfter);
        EXPECT_TRUE(lit(activeAfter));
        EXPECT_EQ(starts, started);

        // Still usable: the disc tries once more and stops again.
        const int before = ends;
        disc(Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return ends > before && idle(); }, 5000));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(ends, before + 1);
        EXPECT_EQ(S().play.phase(), PlayPhase::Idle);
        QObject::disconnect(counted);
    }
};

TEST_F(EarlyEnd, RepeatSwitchedOnAtTheStartStops) {
    openDisk({emptyTrack(), track("Two", 0.3, 400)});
    expectStopped(
        [&] {
            modal->answer(platform::Answer::Ok);
            autoButton(0, Qt::RightButton);
        },
        1, {});
    EXPECT_TRUE(S().player.repeat);  // a failed start leaves the mode as it was
}

TEST_F(EarlyEnd, TheDiscPressedInRepeatModeStops) {
    openDisk({emptyTrack()});
    S().player.repeat = true;
    expectStopped([&] { disc(Qt::LeftButton); }, 1, {});
}

TEST_F(EarlyEnd, AutoDoesNotStepOnPastIt) {
    openDisk({track("One", 0.3, 300), emptyTrack(), track("Three", 0.3, 500)});
    autoButton(0, Qt::LeftButton);
    expectStopped([&] { disc(Qt::LeftButton); }, 2, {1});
}
