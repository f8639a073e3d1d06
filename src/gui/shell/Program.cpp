#include "gui/shell/Program.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include "gui/shell/MainWindow.h"
#include "gui/shell/SplashWindow.h"
#include "gui/shell/WorkingWindow.h"
#include "gui/shell/EditPanel.h"
#include "platform/Instance.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"

namespace mivola {

namespace {
Program* g_program = nullptr;
}

Program& P() {
    Q_ASSERT(g_program != nullptr);
    return *g_program;
}

platform::Answer MsgBox(const QString& text, platform::Icon icon, platform::Buttons buttons,
                        const QString& title) {
    return P().modal().message(text, title, icon, buttons);
}

bool refuseSecondCopy(platform::InstanceLock& lock, platform::Modal& modal) {
    if (lock.tryLock()) return false;
    modal.message(msg::kAlreadyRunning, msg::kTitle, platform::Icon::Critical, platform::Buttons::Ok);
    return true;
}

Program::Program(std::unique_ptr<platform::Modal> modal) : modal_(std::move(modal)) {
    Q_ASSERT(g_program == nullptr);
    if (!modal_) modal_ = std::make_unique<platform::QtModal>();
    g_program = this;
    setObjectName(QStringLiteral("Program"));

    ActMovi = new media::MediaPlayer(this);
    ActMovi->setObjectName(QStringLiteral("ActMovi"));

    // The windows exist from here on, hidden; their Load events run in the
    // order the start sequence gives.
    mainWindow_ = std::make_unique<MainWindow>(*this);
    mainWindow = mainWindow_.get();
    splashWindow = new SplashWindow(*this, mainWindow);
    editPanel = new EditPanel(*this, mainWindow);
    workingWindow = new WorkingWindow(mainWindow);
    connect(mainWindow->cmdEDIT, &QPushButton::clicked, editPanel, &EditPanel::on_cmdEDIT_clicked);

}

Program::~Program() {
    // The owned windows go with the main window.
    mainWindow_.reset();
    mainWindow = nullptr;
    splashWindow = nullptr;
    editPanel = nullptr;
    workingWindow = nullptr;
    g_program = nullptr;
}

void Program::start(const QString& cmdLine, const QString& exeFolder) {
    // A second copy was refused before the Program was made.
    state.ui.commandLine = cmdLine;
    state.ui.commandLinePending = !cmdLine.isEmpty();

    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    state.ui.windowLeft = screen.x() + geometry::windowLeft(screen.width());
    state.ui.windowTop = screen.y() + geometry::windowTop(screen.height());
    state.ui.currentHeight = geometry::ShortHeight;

    splashWindow->load();
    if (ended_) return;
    platform::processPendingEvents();

    state.player.appFolder = platform::chooseAppFolder(exeFolder);
    state.player.playFilePath = state.player.appFolder + QStringLiteral("dsk.pfn");
}

void Program::unloadAllAndQuit() {
    ending_ = true;
    // The owned windows first (control panel, edit panel, splash, closing
    // window), then the main window itself.
    for (QWidget* w : mainWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow()) w->close();
    mainWindow->close();
    platform::showDefaultPointer();
    ended_ = true;
    QCoreApplication::exit(0);
}

void Program::endProgram() {
    ending_ = true;
    splashWindow->close();
    ended_ = true;
    QCoreApplication::exit(0);
}

void Program::finishStartUp() {
    startedUp_ = true;
    emit startUpFinished();
}

void clearSlots(int slot, int mode) {
    SharedState& S = P().state;
    auto clear = [&](int i) {
        if (i < 0 || i > 10) return;
        S.tracks[static_cast<std::size_t>(i)] = disk::TrackEntry{};
        S.tags[static_cast<std::size_t>(i)] = disk::Id3Tag::cleared();
    };
    switch (mode) {
        case 0:
            clear(0);
            break;
        case 1:
            for (int i = 1; i <= 10; ++i) clear(i);
            break;
        case 2:
            clear(slot);
            break;
        default:
            break;
    }
}

void setBusy(bool busy, bool editPanelToo) {
    Program& p = P();
    if (busy)
        platform::showHourglass();
    else
        platform::showDefaultPointer();
    p.mainWindow->setEnabled(!busy);
    if (editPanelToo) p.editPanel->setEnabled(!busy);
}

}  // namespace mivola
