#include "gui/app/Shutdown.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>

#include "gui/dialogs/ControlPanel.h"
#include "gui/disk/SaveDirectory.h"
#include "gui/playback/Player.h"
#include "gui/app/ClosingWindow.h"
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
bool writeBackPending(Program& p) {
    if (!p.disk().pending()) return true;
    saveDirectory(p, OutsideChange::Tell);
    return !p.disk().pending();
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
    trap.step([&] {
        if (p.play().playing()) {
            p.play().ending();
            p.player().player().stop();
            platform::processPendingEvents();
        }
    });
    trap.step([&] {
        // A write-back that failed has said so in a message box, which may
        // have outlasted the cancel window: the user gets the whole two
        // seconds after it to keep the program, and the changes, alive.
        if (!writeBackPending(p)) deadline = std::max(deadline, platform::msNow() + kCancelWindowMs);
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
    trap.step([&] { f1.stopDiscTimer(); });
    trap.step([&] { releasePlayerAndPlayFile(p); });
    trap.step([&] {
        // The write-back returns the caption to its plain form; the window
        // still says that it is being forced to end.
        writeBackPending(p);
        f1.setWindowTitle(kForcedCaption);
    });
    // Nothing here stops the close; what failed has shown its own message.
    while (platform::msNow() < start + kForcedCloseMs)
        platform::waitMs(
            static_cast<int>(std::min<std::int64_t>(start + kForcedCloseMs - platform::msNow(), 50)));
}

bool queryUnload(Program& p, UnloadMode mode) {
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
    if (g_closing) return;  // the close under way ends the program anyway
    g_outsidePending = true;
    // A question on the screen is answered with Cancel: its road then ends
    // as the user's Cancel would, before the program closes.
    if (QWidget* modalWindow = QApplication::activeModalWidget()) {
        modalWindow->close();
    } else if (p.mainWindow->isEnabled() && p.startedUp()) {
        g_outsidePending = false;
        p.mainWindow->close();
        return;
    }
    // A rewrite or the opening sequence holds the window: try again soon.
    QTimer::singleShot(kOutsideRetryMs, &p, [&p] {
        if (g_outsidePending) requestCloseFromOutside(p);
    });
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
