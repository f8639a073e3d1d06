#include "gui/app/Shutdown.h"

#include <QApplication>
#include <QFile>
#include <QSignalBlocker>
#include <QGuiApplication>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>

#include "gui/dialogs/ControlPanel.h"
#include "gui/disk/SaveDirectory.h"
#include "gui/playback/Player.h"
#include "gui/playback/Selection.h"
#include "gui/app/ClosingWindow.h"
#include "gui/app/Recovery.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/SplashWindow.h"
#include "platform/ErrTrap.h"
#include "media/MediaPlayer.h"
#include "gui/shell/Program.h"
#include "platform/Waits.h"

namespace mivola {

namespace {

const QString kForcedCaption = QStringLiteral("強制終了！");
constexpr int kCancelWindowMs = 2000;
constexpr int kForcedCloseMs = 1000;
constexpr int kSplashClosingHeight = 25;
// How often a request from outside looks again whether it can be taken.
constexpr int kOutsideRetryMs = 100;


// Writes pending directory changes; true when nothing is pending any more.
// With nobody to read a message, what could not be written is kept in the
// recovery file instead of waiting on a box.
bool writeBackPending(Program& p) {
    if (!p.disk().pending()) return true;
    const qsizetype before = p.unshownMessages().size();
    saveDirectory(p, OutsideChange::Tell);
    if (!p.disk().pending()) return true;
    if (p.unattended() && p.disk().isOpen() && keepUnwrittenChanges(p, p.unshownMessages().mid(before)))
        p.disk().clearPending();
    return !p.disk().pending();
}

// The last write-back before the program ends: an edit made while the
// windows were still usable is written, unless an earlier write-back of
// this close failed (it has said so once). What is still pending would be
// lost with the program: it is kept in the recovery file, which the next
// start names.
void lastWriteBack(Program& p, bool failedBefore) {
    if (!failedBefore) writeBackPending(p);
    if (!p.disk().pending() || !p.disk().isOpen()) return;
    QStringList reasons = p.unshownMessages();
    if (reasons.isEmpty()) reasons << QStringLiteral("終了時にディスクファイルへ書き込めませんでした。");
    if (keepUnwrittenChanges(p, reasons)) p.disk().clearPending();
}

// Quitting stops playback for good: AUTO no longer steps on and the disc
// timer no longer runs, so the stop is not taken for the end of a track
// that AUTO answers with the next one.
void stopPlayback(Program& p) {
    p.play().setAutoPlay(false);
    p.mainWindow->stopDiscTimer();
    if (p.play().playing()) {
        p.play().ending();
        p.player().player().stop();
        platform::processPendingEvents();
    }
    endPlayback(p);
}

// Stops the player, empties it and deletes the play file. The play file
// goes even when the player no longer holds it (after a failed opening),
// so nothing is left in the program folder for the next start to find.
void releasePlayerAndPlayFile(Program& p) { releasePlayer(p, KillFailure::Report); }

bool g_closing = false;  // a close is under way: further requests are refused
bool g_outsidePending = false;

}  // namespace

void runClosingSequence(Program& p) {
    MainWindow& f1 = *p.mainWindow;
    ClosingWindow& f8 = *p.closingWindow;
    platform::ErrTrap trap;

    trap.step([&] { f8.showClosing(); });
    std::int64_t deadline = platform::msNow() + kCancelWindowMs;
    trap.step([&] { stopPlayback(p); });
    bool writeBackFailed = false;
    trap.step([&] {
        // A write-back that failed has said so in a message box, which may
        // have outlasted the cancel window: the user gets the whole two
        // seconds after it to keep the program, and the changes, alive.
        writeBackFailed = !writeBackPending(p);
        if (writeBackFailed && !p.unattended())
            deadline = std::max(deadline, platform::msNow() + kCancelWindowMs);
    });
    while (platform::msNow() < deadline) {
        platform::waitMs(static_cast<int>(std::min<std::int64_t>(deadline - platform::msNow(), 20)));
        if (p.ui().updateCancelled) return;
    }
    if (p.ui().updateCancelled) return;

    trap.step([&] {
        f8.endCancelWindow();
        platform::processPendingEvents();
    });
    // The windows stayed usable during the cancel window: an edit made
    // there is written now, before the disk goes.
    trap.step([&] { lastWriteBack(p, writeBackFailed); });
    trap.step([&] {
        if (p.controlPanel != nullptr && p.controlPanel->isVisible()) p.controlPanel->hide();
        if (p.editPanel != nullptr && p.editPanel->isVisible()) p.editPanel->hide();
    });
    trap.step([&] { f1.stopDiscTimer(); });
    trap.step([&] { releasePlayerAndPlayFile(p); });
    trap.step([&] { p.splashWindow->setHeight(kSplashClosingHeight); });
    trap.step([&] { f1.setEnabled(false); });
    trap.step([&] { runClosingBlind(p); });
    trap.step([&] { f8.hide(); });
    trap.step([&] {
        f1.setHeight(geometry::CaptionHeight);
        platform::processPendingEvents();
        platform::waitMs(kBlindPauseMs);
    });
    trap.step([&] {
        p.splashWindow->hide();
        f1.hide();
    });
    if (trap.failed()) MsgBox(p, msg::closingFailed(trap.number(), trap.description()));
    platform::processPendingEvents();
}

void runForcedClose(Program& p) {
    MainWindow& f1 = *p.mainWindow;
    const std::int64_t start = platform::msNow();
    platform::ErrTrap trap;
    trap.step([&] { f1.setWindowTitle(kForcedCaption); });
    trap.step([&] { stopPlayback(p); });
    trap.step([&] { releasePlayerAndPlayFile(p); });
    bool writeBackFailed = false;
    trap.step([&] {
        // The write-back returns the caption to its plain form; the window
        // still says that it is being forced to end.
        writeBackFailed = !writeBackPending(p);
        f1.setWindowTitle(kForcedCaption);
    });
    // Nothing here stops the close; what failed has shown its own message.
    while (platform::msNow() < start + kForcedCloseMs)
        platform::waitMs(
            static_cast<int>(std::min<std::int64_t>(start + kForcedCloseMs - platform::msNow(), 50)));
    // An edit made during the wait is not left behind either.
    trap.step([&] {
        lastWriteBack(p, writeBackFailed);
        f1.setWindowTitle(kForcedCaption);
    });
}

bool queryUnload(Program& p, UnloadMode mode) {
    // A rewrite holds the main window disabled and lets pending events run:
    // a close box pressed meanwhile waits for the rewrite to end, as a
    // request from outside does, rather than closing inside it.
    if (!g_closing && !p.mainWindow->isEnabled()) {
        closeWhenFree(p);
        return true;
    }
    // A second request while one close runs (the quit button pressed again,
    // a signal during the cancel window) is refused; the first one decides.
    const platform::ReentryGuard guard(g_closing);
    if (!guard) return true;

    if (mode == UnloadMode::ControlMenu && p.mainWindow->isMinimized()) {
        runForcedClose(p);
        return false;
    }
    runClosingSequence(p);
    if (p.ui().updateCancelled) {
        p.ui().updateCancelled = false;
        return true;
    }
    return false;
}

void requestCloseFromOutside(Program& p) {
    if (p.ending()) return;
    // Nobody may be there to answer: no box waits from here on, and a
    // question on the screen is answered with Cancel, so its road ends as
    // the user's Cancel would before the program closes.
    p.beginUnattended();
    if (g_closing) {
        // The close under way ends the program anyway, unless a box that
        // came before the signal holds it.
        if (QWidget* modalWindow = QApplication::activeModalWidget()) modalWindow->close();
        return;
    }
    closeWhenFree(p);
}

void closeWhenFree(Program& p) {
    if (p.ending() || g_closing) return;
    g_outsidePending = true;
    if (QWidget* modalWindow = QApplication::activeModalWidget()) {
        // The user's own close waits for the user's answer.
        if (p.unattended()) modalWindow->close();
    } else if (p.mainWindow->isEnabled() && p.startedUp()) {
        g_outsidePending = false;
        p.mainWindow->close();
        return;
    }
    // A rewrite, a question or the opening sequence holds the window: try
    // again soon.
    QTimer::singleShot(kOutsideRetryMs, &p, [&p] {
        if (g_outsidePending) closeWhenFree(p);
    });
}

void endWithoutWindows(Program& p) {
    if (p.ended()) return;
    p.beginUnattended();
    // Nothing may be drawn any more: the caption does not follow the mark.
    const QSignalBlocker quiet(&p.disk());
    lastWriteBack(p, false);
    // The player is left alone here (the display may be gone); only the
    // files go.
    if (p.player().next().row != 0) QFile::remove(p.player().nextPlayFilePath());
    const QString playFile = p.player().playFilePath();
    if (p.player().playFileMade() && !playFile.isEmpty()) QFile::remove(playFile);
}

void installShutdown(Program& p) {
    if (p.closingWindow == nullptr)
        p.closingWindow = new ClosingWindow(p, p.mainWindow);
    p.queryUnload = [&p](UnloadMode mode) { return queryUnload(p, mode); };
    g_closing = false;
    g_outsidePending = false;
    // The desktop session ends: the program's own road, as the quit button
    // takes it. A cancel in the closing window asks the session to wait.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &p, [&p](QSessionManager& manager) {
        if (p.ending() || g_closing) return;
        p.mainWindow->closeByCode();
        if (!p.ending()) manager.cancel();
    });
}

}  // namespace mivola
