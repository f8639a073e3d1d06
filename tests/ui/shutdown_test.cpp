// Ending the program: the closing window and its two-second cancel, the
// short road of a minimised window, the directory written back on every
// road, the play file deleted, and a signal from outside taking the close
// box's road once the program can take it.
#include "gui/app/Shutdown.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <csignal>

#include "PlayerHarness.h"
#include "core/disk/DiskRead.h"
#include "gui/app/ClosingWindow.h"
#include "gui/app/Recovery.h"
#include "gui/files/OpenFiles.h"
#include "gui/playback/Selection.h"
#include "platform/QuitSignals.h"

using namespace mivola;
using namespace mivola::test;

namespace {

class Shutdown : public PlayerShellTest {
protected:
    // Opens a disk of three long tracks (they play on through the closing).
    QString openDisk() {
        std::vector<Track> t;
        for (int i = 1; i <= 3; ++i) t.push_back(track("Track " + std::to_string(i), 8.0, 300 + 50 * i));
        const QString disk = writeDisk(QStringLiteral("close.dsk"), t);
        openCommandLine(*prog, disk);
        EXPECT_TRUE(waitForPlayer());
        EXPECT_TRUE(playFileExists());
        return disk;
    }
    void play() {
        startPlaying(*prog);
        ASSERT_TRUE(waitUntil([&] { return prog->play().playing(); }, 5000));
    }
    // A volume title changed in memory, as the input dialog leaves it.
    void retitle(const std::string& title) { prog->disk().setVolumeTitle(title); }
    static std::string titleIn(const QString& disk) {
        const disk::OpenResult r = disk::openDisk(disk.toStdString());
        EXPECT_TRUE(r.ok());
        return r.header.volumeTitle();
    }
    // A new run of the program in the same folder, as the next start.
    void startAgain() {
        prog.reset();
        auto m = std::make_unique<platform::ScriptedModal>();
        modal = m.get();
        prog = std::make_unique<Program>(std::move(m));
        installSubsystems(*prog);
        prog->player().setAppFolder(dir.path() + QStringLiteral("/"));
        loadAndOpen();
    }
    // What the closing window looks like at `ms` into the close, and what
    // the player does then.
    ClosingWindow& f8() { return *prog->closingWindow; }
    QPushButton* cancelButton() { return button(f8(), "Command1"); }
    QLabel* updatingNote() { return control<QLabel>(f8(), QStringLiteral("Label3")); }
    struct Seen {
        bool shown = false, cancelShown = false, noteShown = false, running = false;
        QRect cancelPlace, notePlace;
        QString caption;
    };
    void lookAt(int ms, Seen& seen, bool thenCancel = false) {
        QTimer::singleShot(ms, prog.get(), [this, &seen, thenCancel] {
            seen.shown = f8().isVisible();
            seen.cancelShown = cancelButton()->isVisible();
            seen.noteShown = updatingNote()->isVisible();
            seen.cancelPlace = cancelButton()->geometry();
            seen.notePlace = updatingNote()->geometry();
            seen.running = prog->player().player().state() == media::MediaPlayer::State::Running;
            seen.caption = f1().windowTitle();
            if (thenCancel) cancelButton()->click();
        });
    }
};

TEST_F(Shutdown, TheQuitButtonStopsPlaybackShowsTheClosingWindowAndRollsTheWindowUp) {
    const QString disk = openDisk();
    const auto before = disktest::readFile(disk.toStdString());
    play();
    Seen seen;
    lookAt(800, seen);
    button(f1(), "cmdEND")->click();

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.cancelShown);
    EXPECT_FALSE(seen.noteShown) << "nothing is pending: only the button";
    EXPECT_EQ(seen.cancelPlace, QRect(200, 28, 81, 25));
    EXPECT_FALSE(seen.running) << "playback stops at once";
    EXPECT_EQ(cancelButton()->text(), QStringLiteral("キャンセル"));

    EXPECT_TRUE(prog->ended());
    EXPECT_FALSE(f1().isVisible());
    EXPECT_FALSE(prog->closingWindow->isVisible());
    EXPECT_FALSE(prog->splashWindow->isVisible());
    EXPECT_EQ(f1().outerHeight(), geometry::CaptionHeight);
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(prog->player().player().fileName().isEmpty());
    EXPECT_EQ(disktest::readFile(disk.toStdString()), before) << "nothing pending, nothing written";
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Shutdown, CancelWithinTwoSecondsKeepsTheProgramWithPendingChangesWritten) {
    const QString disk = openDisk();
    retitle("新しい題");
    play();
    Seen seen;
    lookAt(500, seen, true);
    button(f1(), "cmdEND")->click();

    EXPECT_TRUE(seen.noteShown);
    EXPECT_EQ(seen.notePlace, QRect(80, 36, 121, 17));
    EXPECT_EQ(updatingNote()->text(), QStringLiteral("只今、設定を更新中！"));
    EXPECT_FALSE(seen.running);
    EXPECT_FALSE(prog->ending());
    EXPECT_TRUE(f1().isVisible());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_FALSE(prog->closingWindow->isVisible());
    EXPECT_FALSE(prog->ui().updateCancelled) << "the close consumed the cancel";
    EXPECT_EQ(titleIn(disk), "新しい題");
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), msg::kTitle);
    EXPECT_TRUE(waitUntil([&] { return !prog->play().playing(); }, 3000)) << "the player stays stopped";
    EXPECT_TRUE(playFileExists()) << "the disk is still open and playable";

    // The next close is not cancelled by the one before.
    button(f1(), "cmdEND")->click();
    EXPECT_TRUE(prog->ended());
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Shutdown, TheMinimisedWindowClosedFromItsBoxTakesTheShortRoad) {
    const QString disk = openDisk();
    retitle("短い道");
    f1().showMinimized();
    Seen seen;
    lookAt(300, seen);
    // An edit made during the second's wait is written too.
    QTimer::singleShot(500, prog.get(), [this] { retitle("待つ間の題"); });
    f1().close();

    EXPECT_FALSE(seen.shown) << "no closing window";
    EXPECT_EQ(seen.caption, QStringLiteral("強制終了！"));
    EXPECT_TRUE(prog->ended());
    EXPECT_EQ(titleIn(disk), "待つ間の題");
    EXPECT_FALSE(playFileExists());
    EXPECT_FALSE(prog->closingWindow->isVisible());
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Shutdown, AWriteBackThatFailsSaysSoKeepsTheMarkAndLeavesTimeToCancel) {
    const QString disk = openDisk();
    retitle("失う題");
    // The file is damaged behind the program's back.
    auto bytes = disktest::readFile(disk.toStdString());
    bytes[0] = 'X';
    ASSERT_TRUE(fx::writeFile(disk.toStdString(), bytes));
    // The user takes longer over the message than the two seconds; the
    // cancel a second after the answer still keeps the program.
    modal->answer(platform::Answer::Ok);
    modal->onPrompt = [this](const platform::ScriptedModal::Prompt&) {
        platform::waitMs(2500);
        QTimer::singleShot(1000, prog.get(), [this] { cancelButton()->click(); });
    };
    button(f1(), "cmdEND")->click();

    ASSERT_EQ(modal->prompts().size(), 1u);
    EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("IDTAG ディスクファイル 不正！　　　　"));
    EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::Critical);
    EXPECT_FALSE(prog->ending());
    EXPECT_TRUE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), msg::kDirtyTitle);
    EXPECT_EQ(disktest::readFile(disk.toStdString()), bytes);
    modal->onPrompt = nullptr;
}

// The close box of a window that is not minimised takes the quit button's
// road: the closing window, the cancel chance, the roll-up.
TEST_F(Shutdown, TheCloseBoxOfAShownWindowTakesTheNormalRoad) {
    const QString disk = openDisk();
    retitle("閉じる箱");
    Seen seen;
    lookAt(500, seen);
    f1().close();

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.cancelShown);
    EXPECT_TRUE(seen.noteShown);
    EXPECT_NE(seen.caption, QStringLiteral("強制終了！"));
    EXPECT_TRUE(prog->ended());
    EXPECT_EQ(f1().outerHeight(), geometry::CaptionHeight) << "rolled up";
    EXPECT_EQ(titleIn(disk), "閉じる箱");
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

// A write-back that fails when the user does not cancel says so once; what
// it could not write is kept in the recovery file rather than lost with the
// program, on the normal road and on the short one.
TEST_F(Shutdown, AWriteBackThatFailsAtTheEndSaysSoOnceAndKeepsTheChanges) {
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "the short road" : "the normal road");
        if (prog->ended()) startAgain();
        const QString disk = openDisk();
        retitle("失わない題");
        auto bytes = disktest::readFile(disk.toStdString());
        bytes[0] = 'X';
        ASSERT_TRUE(fx::writeFile(disk.toStdString(), bytes));
        oks(1);
        if (minimised) {
            f1().showMinimized();
            f1().close();
        } else {
            button(f1(), "cmdEND")->click();
        }

        EXPECT_TRUE(prog->ended());
        EXPECT_EQ(modal->messageTexts(), QStringList{QStringLiteral("IDTAG ディスクファイル 不正！　　　　")});
        EXPECT_EQ(disktest::readFile(disk.toStdString()), bytes);
        QFile kept(recoveryFilePath(*prog));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(kept.readAll()).contains(QStringLiteral("「失わない題」")));
        kept.close();
        QFile::remove(recoveryFilePath(*prog));
    }
}

// After a failed opening the player holds nothing, but the play file of the
// track before it is still there: ending removes it all the same.
TEST_F(Shutdown, AnEndDeletesThePlayFileThePlayerNoLongerHolds) {
    openDisk();
    prog->player().letGo();
    ASSERT_TRUE(playFileExists());
    f1().showMinimized();
    f1().close();
    EXPECT_TRUE(prog->ended());
    EXPECT_FALSE(playFileExists());
}

TEST_F(Shutdown, ASignalTakesTheCloseBoxRoadOnceNoRewriteHoldsTheWindow) {
    const QString disk = openDisk();
    retitle("合図");
    platform::QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.installed());
    int received = 0;
    QObject::connect(&quitSignals, &platform::QuitSignals::received, prog.get(), [this, &received] {
        ++received;
        requestCloseFromOutside(*prog);
    });
    prog->finishStartUp();

    // A rewrite holds the window: the request, once taken, waits for it.
    setBusy(*prog, true);
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return received == 1; }, 5000));
    EXPECT_FALSE(prog->ending());
    EXPECT_EQ(titleIn(disk), "VOL");
    setBusy(*prog, false);

    EXPECT_TRUE(waitUntil([&] { return prog->ended(); }, 8000));
    EXPECT_EQ(titleIn(disk), "合図");
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Shutdown, QuittingDuringAutoStopsForGoodAndCancelLeavesThePlayerStopped) {
    const QString disk = openDisk();
    const auto firstTrack = playFile();
    setAutoPlay(*prog, true);
    play();
    Seen seen;
    lookAt(500, seen, true);
    button(f1(), "cmdEND")->click();

    EXPECT_FALSE(seen.running);
    EXPECT_FALSE(prog->ending());
    EXPECT_EQ(prog->disk().activeRow(), 1) << "the stop was taken for the end of track 1";
    EXPECT_EQ(playFile(), firstTrack);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(2));
    EXPECT_FALSE(prog->play().autoPlay());
    EXPECT_EQ(prog->play().phase(), PlayPhase::Idle);
    EXPECT_FALSE(f1().discTimerRunning());
    EXPECT_NE(prog->player().player().state(), media::MediaPlayer::State::Running);
    EXPECT_TRUE(modal->prompts().empty());
}

// The windows stay usable for the two seconds in which the user may still
// cancel: an edit made then reaches the disk like the ones before.
TEST_F(Shutdown, AnEditMadeInTheCancelWindowIsWrittenToo) {
    const QString disk = openDisk();
    retitle("前の題");
    QTimer::singleShot(600, prog.get(), [this] { retitle("窓の中の題"); });
    button(f1(), "cmdEND")->click();

    EXPECT_TRUE(prog->ended());
    EXPECT_EQ(titleIn(disk), "窓の中の題");
    EXPECT_TRUE(modal->prompts().empty());
}

// A delete or a merge lets pending events run with the main window
// disabled: the close box pressed then waits for it instead of closing the
// program (and deleting the play file) in the middle of the rewrite.
TEST_F(Shutdown, TheCloseBoxWaitsForARewriteThatHoldsTheWindow) {
    const QString disk = openDisk();
    retitle("後で書く");
    prog->finishStartUp();
    setBusy(*prog, true);
    f1().close();

    EXPECT_FALSE(prog->ending());
    EXPECT_FALSE(prog->closingWindow->isVisible());
    EXPECT_TRUE(playFileExists());
    EXPECT_EQ(titleIn(disk), "VOL");
    setBusy(*prog, false);

    EXPECT_TRUE(waitUntil([&] { return prog->ended(); }, 8000));
    EXPECT_EQ(titleIn(disk), "後で書く");
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

// A signal ends the program even when nobody can answer: a write-back that
// fails shows no box that would wait for ever; the changes go to the
// recovery file beside the play file, which the next start names. SIGHUP
// (the terminal closed) takes the same road as SIGTERM.
TEST_F(Shutdown, ASignalThatMeetsAFailingWriteBackEndsAndKeepsTheChanges) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const QString disk = openDisk();
        retitle("残す題");
        auto bytes = disktest::readFile(disk.toStdString());
        bytes[0] = 'X';
        ASSERT_TRUE(fx::writeFile(disk.toStdString(), bytes));

        platform::QuitSignals quitSignals;
        QObject::connect(&quitSignals, &platform::QuitSignals::received, prog.get(),
                         [this] { requestCloseFromOutside(*prog); });
        prog->finishStartUp();
        ::raise(signalNumber);

        ASSERT_TRUE(waitUntil([&] { return prog->ended(); }, 10000));
        EXPECT_TRUE(modal->prompts().empty()) << "no box waited for an answer";
        EXPECT_EQ(disktest::readFile(disk.toStdString()), bytes);
        EXPECT_FALSE(playFileExists());

        QFile kept(recoveryFilePath(*prog));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(kept.readAll());
        kept.close();
        EXPECT_TRUE(text.contains(disk)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("「残す題」"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("IDTAG ディスクファイル 不正！"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("スロット 2：順番 2"))) << text.toStdString();

        // The next start names the file once, under a name of its own.
        startAgain();
        modal->answer(platform::Answer::Ok);
        reportKeptChanges(*prog);
        ASSERT_EQ(modal->prompts().size(), 1u);
        const QString notice = modal->prompts()[0].text;
        EXPECT_TRUE(notice.startsWith(QStringLiteral("前回の終了時に、ディスクファイルへ書き込めなかった変更があります。")));
        EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::Exclamation);
        const QString named = notice.section(QLatin1Char('\n'), -1);
        EXPECT_TRUE(QFileInfo::exists(named)) << named.toStdString();
        EXPECT_FALSE(QFileInfo::exists(recoveryFilePath(*prog)));
        reportKeptChanges(*prog);
        EXPECT_EQ(modal->prompts().size(), 1u) << "named once";
        QFile::remove(named);
        modal->clear();
    }
}

// The display connection is lost: Qt ends the process, and what is pending
// is written and the play file deleted on the way out, without a window.
TEST_F(Shutdown, EndingWithoutWindowsWritesWhatIsPendingAndDeletesThePlayFile) {
    const QString disk = openDisk();
    retitle("画面なし");
    endWithoutWindows(*prog);
    EXPECT_EQ(titleIn(disk), "画面なし");
    EXPECT_FALSE(playFileExists());
    EXPECT_TRUE(modal->prompts().empty());
}

}  // namespace
