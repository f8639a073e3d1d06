#include "gui/shell/EditPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "gui/art/Artwork.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"

namespace mivola {

namespace {
constexpr int kPanelWidth = 134;
constexpr int kPanelHeight = 210;

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect place, bool enabled) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setEnabled(enabled);
    return b;
}
}  // namespace

EditPanel::EditPanel(Program& program, QWidget* owner) : QWidget(owner), prog_(program) {
    setObjectName(QStringLiteral("EditPanel"));
    setWindowTitle(msg::kPanelCaption);
    // A fixed tool window: caption and close box only, no taskbar entry.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(platform::gothicFont(12));

    cmdNEW = button(this, "cmdNEW", msg::kNewDisk, {8, 8, 113, 25}, true);
    cmdADD = button(this, "cmdADD", msg::kAddToDisk, {8, 32, 113, 25}, false);
    cmdDISK = button(this, "cmdDISK", msg::kShowList, {8, 64, 113, 25}, true);
    cmdUP = button(this, "cmdUP", msg::kMoveUp, {8, 88, 73, 25}, false);
    cmdWRITE = button(this, "cmdWRITE", msg::kWriteOut, {80, 88, 41, 25}, false);
    cmdDOWN = button(this, "cmdDOWN", msg::kMoveDown, {8, 112, 73, 25}, false);
    cmdDELETE = button(this, "cmdDELETE", msg::kDelete, {80, 112, 41, 25}, false);
    cmdCLOSE = button(this, "cmdCLOSE", msg::kClosePanel, {8, 144, 113, 33}, true);
    Command1 = button(this, "Command1", QStringLiteral("Command1"), {140, 8, 73, 25}, true);
    cmdINFO = button(this, "cmdINFO", msg::kFileInfo, {140, 40, 89, 25}, false);
    lblOUT = new QLabel(this);
    lblOUT->setObjectName(QStringLiteral("lblOUT"));
    lblOUT->setGeometry(140, 72, 113, 17);
    lblOUT->hide();

    connect(cmdCLOSE, &QPushButton::clicked, this, &EditPanel::on_cmdCLOSE_clicked);
    connect(cmdDISK, &QPushButton::clicked, this, &EditPanel::on_cmdDISK_clicked);

    setFixedSize(kPanelWidth - platform::kFrameWidth, kPanelHeight - platform::kFrameHeight);
}

int EditPanel::outerWidth() const { return width() + platform::kFrameWidth; }
int EditPanel::outerHeight() const { return height() + platform::kFrameHeight; }

void EditPanel::load() {
    const SharedState& S = prog_.state;
    setFixedSize(kPanelWidth - platform::kFrameWidth, kPanelHeight - platform::kFrameHeight);
    if (S.ui.listShown) cmdDISK->setText(msg::kHideList);
    if (!S.disk.full && S.ui.addReady) cmdADD->setEnabled(true);
    if (S.disk.activeRow > 0) updateEditCommands();
}

void EditPanel::on_cmdEDIT_clicked() {
    MainWindow& f = *prog_.mainWindow;
    f.Command1->setFocus();
    // Against the main window's right edge as the window system draws it,
    // wherever the main window has been moved.
    const QRect main = f.frameGeometry();
    move(main.x() + main.width(), main.y());
    show();
    f.cmdEDIT->setEnabled(false);
}

void EditPanel::on_cmdCLOSE_clicked() {
    Command1->setFocus();
    prog_.mainWindow->cmdEDIT->setEnabled(true);
    hide();
}

void EditPanel::on_cmdDISK_clicked() {
    Command1->setFocus();
    if (prog_.state.ui.listShown)
        hideDiskList();
    else
        showDiskList();
}

void EditPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, art::editPanelBackground());
}

void EditPanel::closeEvent(QCloseEvent* e) {
    // The close box hides the panel; it unloads only when the program ends.
    if (prog_.ending()) {
        e->accept();
        return;
    }
    e->ignore();
    on_cmdCLOSE_clicked();
}

void updateEditCommands() {
    const SharedState& S = P().state;
    EditPanel& f = *P().editPanel;
    const bool lit = S.ui.rowLit;
    f.cmdDELETE->setEnabled(lit);
    f.cmdWRITE->setEnabled(lit);
    f.cmdUP->setEnabled(lit && S.disk.activeRow != 1);
    f.cmdDOWN->setEnabled(lit && S.disk.activeRow != S.disk.trackCount);
}

}  // namespace mivola
