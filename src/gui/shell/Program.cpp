#include "gui/shell/Program.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include "gui/shell/Form1.h"
#include "gui/shell/Form2.h"
#include "gui/shell/Form7.h"
#include "gui/disk/Form3.h"
#include "platform/Instance.h"
#include "platform/MediaPlayer.h"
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

    ActMovi = new platform::MediaPlayer(this);
    ActMovi->setObjectName(QStringLiteral("ActMovi"));

    // The windows exist from here on, hidden; their Load events run in the
    // order the start sequence gives.
    mainWindow_ = std::make_unique<Form1>(*this);
    form1 = mainWindow_.get();
    form2 = new Form2(*this, form1);
    form3 = new Form3(*this, form1);
    form7 = new Form7(form1);
    connect(form1->cmdEDIT, &QPushButton::clicked, form3, &Form3::cmdEDIT_Click);

    installSubsystems(*this);
}

Program::~Program() {
    // The owned windows go with the main window.
    mainWindow_.reset();
    form1 = nullptr;
    form2 = nullptr;
    form3 = nullptr;
    form7 = nullptr;
    g_program = nullptr;
}

void Program::ENTRY(const QString& cmdLine, const QString& exeFolder) {
    // A second copy was refused before the Program was made.
    S.CmdLine = cmdLine;
    S.CmdLinePending = !cmdLine.isEmpty();

    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    S.WindowLeft = screen.x() + geometry::windowLeft(screen.width());
    S.WindowTop = screen.y() + geometry::windowTop(screen.height());
    S.CurrentHeight = geometry::ShortHeight;

    form2->Load();
    if (ended_) return;
    platform::DoEvents();

    S.AppFolder = platform::chooseAppFolder(exeFolder);
    S.PlayFilePath = S.AppFolder + QStringLiteral("dsk.pfn");
}

void Program::UNLOAD_ALL() {
    ending_ = true;
    // The owned windows first (control panel, edit panel, splash, closing
    // window), then the main window itself.
    for (QWidget* w : form1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow()) w->close();
    form1->close();
    platform::showDefaultPointer();
    ended_ = true;
    QCoreApplication::exit(0);
}

void Program::END_ALL() {
    ending_ = true;
    form2->close();
    ended_ = true;
    QCoreApplication::exit(0);
}

void Program::finishStartUp() {
    startedUp_ = true;
    emit startUpFinished();
}

void setBusy(bool busy, bool editPanelToo) {
    Program& p = P();
    if (busy)
        platform::showHourglass();
    else
        platform::showDefaultPointer();
    p.form1->setEnabled(!busy);
    if (editPanelToo) p.form3->setEnabled(!busy);
}

}  // namespace mivola
