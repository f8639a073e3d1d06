#include "gui/shell/Program.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/SplashWindow.h"
#include "gui/shell/WorkingWindow.h"
#include "media/MediaPlayer.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Waits.h"

namespace mivola {

platform::Answer MsgBox(Program& p, const QString& text, platform::Icon icon, platform::Buttons buttons,
                        const QString& title) {
    if (p.unattended()) {
        // The questions a window closed on the program's behalf leaves
        // behind ("設定をキャンセルします！", "設定を破棄しますか？") give up
        // with OK; their Cancel would bring the window back, and the road
        // would never end.
        p.noteUnshown(text);
        switch (buttons) {
            case platform::Buttons::Ok:
            case platform::Buttons::OkCancel:
                return platform::Answer::Ok;
            case platform::Buttons::YesNo:
                return platform::Answer::No;
            case platform::Buttons::YesNoCancel:
                break;
        }
        return platform::Answer::Cancel;
    }
    return p.modal().message(text, title, icon, buttons);
}

Program::Program(std::unique_ptr<platform::Modal> modal) : modal_(std::move(modal)) {
    if (!modal_) modal_ = std::make_unique<platform::QtModal>();
    setObjectName(QStringLiteral("Program"));

    mediaPlayer_ = std::make_unique<media::MediaPlayer>();
    mediaPlayer_->setObjectName(QStringLiteral("ActMovi"));
    player_ = new PlayerOwner(*mediaPlayer_, disk_, single_, this);

    // The windows exist from here on, hidden; their Load events run in the
    // order the start sequence gives.
    mainWindow_ = std::make_unique<MainWindow>(*this);
    mainWindow = mainWindow_.get();
    splashWindow = new SplashWindow(*this, mainWindow);
    editPanel = new EditPanel(*this, mainWindow);
    workingWindow = new WorkingWindow(mainWindow);
    connect(mainWindow, &MainWindow::cmdEDITClicked, editPanel, &EditPanel::openBesideMainWindow);
}

Program::~Program() {
    // The owned windows go with the main window; the player outlives them.
    mainWindow_.reset();
    mainWindow = nullptr;
    splashWindow = nullptr;
    editPanel = nullptr;
    workingWindow = nullptr;
}

void Program::start(const QString& cmdLine, const QString& exeFolder) {
    // A second copy was refused before the Program was made.
    ui_.commandLine = cmdLine;
    ui_.commandLinePending = !cmdLine.isEmpty();

    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    ui_.windowLeft = screen.x() + geometry::windowLeft(screen.width());
    ui_.windowTop = screen.y() + geometry::windowTop(screen.height());
    ui_.currentHeight = geometry::ShortHeight;

    splashWindow->load();
    if (ended_) return;
    platform::processPendingEvents();

    player_->setAppFolder(platform::chooseAppFolder(exeFolder));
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

void setBusy(Program& p, bool busy, bool editPanelToo) {
    if (busy)
        platform::showHourglass();
    else
        platform::showDefaultPointer();
    p.mainWindow->setEnabled(!busy);
    if (editPanelToo) p.editPanel->setEnabled(!busy);
}

}  // namespace mivola
