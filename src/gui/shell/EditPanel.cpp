/*
 * Builds the edit panel as a fixed-size tool window and passes its track buttons' clicks on as
 * signals, while the close and list-toggle clicks are handled here. Both local handlers first move
 * the focus to the unseen Command1. load() sets the buttons from Program's state, and
 * updateEditCommands derives the four track commands from the lit row. Closing only hides the
 * panel and turns the main window's edit button back on; the close is accepted only once the
 * program is ending.
 */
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
// Outer size including the window frame; the client area is this minus platform::kFrameWidth and
// kFrameHeight.
constexpr int kPanelWidth = 134;
constexpr int kPanelHeight = 210;

// Creates a named child button at a fixed place; as a Qt child it is owned and deleted by parent.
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
    // At x 140 this lies right of the client area, which is less than 134 wide, so it is never
    // seen but can still hold the focus.
    Command1 = button(this, "Command1", QStringLiteral("Command1"), {140, 8, 73, 25}, true);
    // Only the program moves the focus here; Tab passes by what no one sees.
    Command1->setFocusPolicy(Qt::NoFocus);
    // Also placed past the right edge; it is never enabled in this file.
    cmdINFO = button(this, "cmdINFO", msg::kFileInfo, {140, 40, 89, 25}, false);
    lblOUT = new QLabel(this);
    lblOUT->setObjectName(QStringLiteral("lblOUT"));
    lblOUT->setGeometry(140, 72, 113, 17);
    lblOUT->hide();

    connect(cmdCLOSE, &QPushButton::clicked, this, &EditPanel::on_cmdCLOSE_clicked);
    connect(cmdDISK, &QPushButton::clicked, this, &EditPanel::on_cmdDISK_clicked);
    // The track commands are forwarded as signals unchanged; whoever connects to them does the
    // work.
    connect(cmdNEW, &QPushButton::clicked, this, &EditPanel::cmdNEWClicked);
    connect(cmdADD, &QPushButton::clicked, this, &EditPanel::cmdADDClicked);
    connect(cmdUP, &QPushButton::clicked, this, &EditPanel::cmdUPClicked);
    connect(cmdDOWN, &QPushButton::clicked, this, &EditPanel::cmdDOWNClicked);
    connect(cmdWRITE, &QPushButton::clicked, this, &EditPanel::cmdWRITEClicked);
    connect(cmdDELETE, &QPushButton::clicked, this, &EditPanel::cmdDELETEClicked);

    // The client size: for example, the outer width 134 less platform::kFrameWidth.
    setFixedSize(kPanelWidth - platform::kFrameWidth, kPanelHeight - platform::kFrameHeight);
}

int EditPanel::outerWidth() const { return width() + platform::kFrameWidth; }
int EditPanel::outerHeight() const { return height() + platform::kFrameHeight; }

void EditPanel::load() {
    setFixedSize(kPanelWidth - platform::kFrameWidth, kPanelHeight - platform::kFrameHeight);
    if (prog_.ui().listShown) cmdDISK->setText(msg::kHideList);
    // Add is enabled only when the disk has room and a single file is ready; otherwise it stays
    // disabled as built.
    if (!prog_.disk().full() && prog_.ui().addReady) cmdADD->setEnabled(true);
    // Rows start at 1, so with no active row the track commands keep their disabled start state.
    if (prog_.disk().activeRow() > 0) updateEditCommands(prog_);
}

void EditPanel::openBesideMainWindow() {
    MainWindow& f = *prog_.mainWindow;
    // The focus leaves cmdEDIT, which is disabled at the end of this method.
    f.focusSink();
    // Against the main window's right edge as the window system draws it,
    // wherever the main window has been moved.
    const QRect main = f.frameGeometry();
    // frameGeometry includes the frame, so x plus width is the outer right edge; for example, a
    // main window at x 100 with an outer width of 460 puts the panel at x 560.
    move(main.x() + main.width(), main.y());
    show();
    // Shown, the panel comes to the front and takes the keys, as the
    // control panel does: a keyboard user who opened it with Space on
    // "  編集  ≫" goes on in it, not behind it in the main window.
    raise();
    activateWindow();
    // Stays off while the panel is open; on_cmdCLOSE_clicked turns it back on.
    f.setEditEnabled(false);
}

void EditPanel::on_cmdCLOSE_clicked() {
    Command1->setFocus();
    prog_.mainWindow->setEditEnabled(true);
    hide();
}

void EditPanel::on_cmdDISK_clicked() {
    Command1->setFocus();
    // Toggles by the current listShown; each branch updates this panel's cmdDISK text as well.
    if (prog_.ui().listShown)
        hideDiskList(prog_);
    else
        showDiskList(prog_);
}

// The final return of cmdINFO is reached only by a value the switch does not name.
QPushButton* EditPanel::commandButton(EditCommand command) const {
    switch (command) {
        case EditCommand::New:
            return cmdNEW;
        case EditCommand::Add:
            return cmdADD;
        case EditCommand::Up:
            return cmdUP;
        case EditCommand::WriteOut:
            return cmdWRITE;
        case EditCommand::Down:
            return cmdDOWN;
        case EditCommand::Delete:
            return cmdDELETE;
    }
    return cmdINFO;
}

// Keyed by EditCommand, beside QWidget's own setEnabled and isEnabled, which the header's using
// lines keep callable.
void EditPanel::setEnabled(EditCommand command, bool enabled) { commandButton(command)->setEnabled(enabled); }
bool EditPanel::isEnabled(EditCommand command) const { return commandButton(command)->isEnabled(); }
void EditPanel::showListButtonText(bool listShown) { cmdDISK->setText(listShown ? msg::kHideList : msg::kShowList); }
void EditPanel::focusSink() { Command1->setFocus(); }
void EditPanel::setScratchText(const QString& text) { lblOUT->setText(text); }

void EditPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is drawn at the origin; the child buttons paint over it.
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

// Needs Program::editPanel to be set.
void updateEditCommands(Program& p) {
    EditPanel& f = *p.editPanel;
    const bool lit = p.ui().rowLit;
    const int row = p.disk().activeRow();
    f.setEnabled(EditCommand::Delete, lit);
    f.setEnabled(EditCommand::WriteOut, lit);
    // For row 1, Up is off; for a row equal to trackCount (for example, 5 of 5), Down is off; when
    // the row is not lit, all four are off.
    f.setEnabled(EditCommand::Up, lit && row != 1);
    f.setEnabled(EditCommand::Down, lit && row != p.disk().trackCount());
}

}  // namespace mivola
