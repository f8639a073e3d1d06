#include "gui/app/Startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "gui/app/Recovery.h"
#include "gui/files/OpenFiles.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/SplashWindow.h"
#include "platform/ErrTrap.h"
#include "platform/Instance.h"
#include "platform/Memory.h"
#include "platform/Session.h"
#include "platform/Waits.h"

namespace mivola {

bool refuseSecondCopy(platform::InstanceLock& lock, platform::Modal& modal) {
    if (lock.tryLock()) return false;
    modal.message(msg::kAlreadyRunning, msg::kTitle, platform::Icon::Critical, platform::Buttons::Ok);
    return true;
}

namespace {
// A play file of an earlier run: any directory entry at that path, a
// dangling link included.
bool entryExists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
}  // namespace

void runOpeningSequence(Program& p) {
    WindowState& ui = p.ui();
    platform::ErrTrap trap;

    trap.step([] {
        if (!animationSkipped()) platform::waitMs(kBlindPauseMs);
    });
    trap.step([&] { runOpeningBlind(p); });
    trap.step([&] { hideDiskList(p); });
    trap.step([&] {
        platform::processPendingEvents();
        p.mainWindow->setEnabled(true);
        p.splashWindow->setHeight(kCrestHeight);
        // Where the compositor places every window itself (native Wayland)
        // the crest could not stay above the main window and would float
        // over whatever lies where it was put; it ends with the splash.
        if (!platform::windowsCanBePlaced()) p.splashWindow->hide();
        p.mainWindow->focusSink();
    });
    if (trap.failed())
        MsgBox(p, msg::openingFailed(trap.number(), trap.description()), platform::Icon::None,
               platform::Buttons::Ok);
    platform::processPendingEvents();

    // Removes the link itself, never what it points to.
    for (const QString& playFile : p.player().playFilePaths()) {
        if (!playFile.isEmpty() && entryExists(playFile)) {
            if (::unlink(QFile::encodeName(playFile).constData()) == 0)
                platform::processPendingEvents();
            else
                MsgBox(p, msg::kLeftoverPlayFile, platform::Icon::Exclamation, platform::Buttons::Ok);
        }
    }
    p.player().setPlayFileMade(false);
    reportKeptChanges(p);

    if (ui.commandLinePending) {
        if (QFileInfo(ui.commandLine).isFile()) {
            openCommandLine(p, ui.commandLine);
        } else {
            MsgBox(p, msg::kFileNotFound + ui.commandLine, platform::Icon::Exclamation, platform::Buttons::Ok);
        }
        ui.commandLinePending = false;
        ui.commandLine.clear();
    }
    p.finishStartUp();
    // The windows are built and their pictures drawn: what the start-up
    // freed goes back.
    platform::releaseFreeMemorySoon();
}

void installStartup(Program& p) {
    QObject::connect(p.splashWindow, &SplashWindow::flashingDone, &p, [&p] { runOpeningSequence(p); });
}

}  // namespace mivola
