// The program's entry.
#include <QApplication>
#include <cstdlib>

#include "gui/app/Subsystems.h"
#include "gui/app/Shutdown.h"
#include "gui/app/Startup.h"
#include "gui/art/Artwork.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "platform/Instance.h"
#include "platform/Memory.h"
#include "platform/Modal.h"
#include "platform/QuitSignals.h"
#include "platform/Session.h"

namespace {
// The running program while main() holds it. Qt ends the process with
// exit() when the display connection is lost; the handler below still gets
// to write what is pending and delete the play file.
mivola::Program* g_running = nullptr;
void endOnLostDisplay() {
    if (g_running != nullptr) mivola::endWithoutWindows(*g_running);
}
}  // namespace

int main(int argc, char** argv) {
    mivola::platform::useFewMemoryArenas();
    // In a Wayland session the windows go through XWayland where it is there,
    // since only there can the program place them against each other.
    mivola::platform::applyQtPlatformChoice();
    QApplication app(argc, argv);
    // Drawing the artwork is most of what the first window waits for; it
    // runs beside the rest of the start.
    const std::jthread pictures = mivola::art::drawAhead();
    QApplication::setApplicationName(QStringLiteral("mivola"));
    QApplication::setDesktopFileName(QStringLiteral("mivola"));
    // The closing sequence decides when the program ends, not the last
    // window.
    QApplication::setQuitOnLastWindowClosed(false);
    mivola::platform::installJapaneseTexts(app);
    QApplication::setFont(mivola::platform::gothicFont(12));

    auto modal = std::make_unique<mivola::platform::QtModal>();
    mivola::platform::InstanceLock lock;
    if (mivola::refuseSecondCopy(lock, *modal)) return 0;

    // The one path argument, as given (a path with blanks arrives whole).
    const QStringList args = QCoreApplication::arguments().mid(1);
    mivola::Program program(std::move(modal));
    mivola::installSubsystems(program);
    g_running = &program;
    struct Forget {
        ~Forget() { g_running = nullptr; }
    } forget;
    std::atexit(endOnLostDisplay);
    // A desktop ending the session sends SIGTERM, a closed terminal SIGHUP:
    // the close box's road, so pending changes are written and the play
    // file goes.
    mivola::platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &mivola::platform::QuitSignals::received, &program,
                     [&program] { mivola::requestCloseFromOutside(program); });
    program.start(args.join(QLatin1Char(' ')), QCoreApplication::applicationDirPath());
    if (program.ended()) return 0;
    return QApplication::exec();
}
