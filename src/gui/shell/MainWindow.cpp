#include "gui/shell/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <vector>

#include "gui/art/Artwork.h"
#include "gui/shell/SplashWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/EditPanel.h"
#include "platform/Waits.h"

namespace mivola {

using platform::controlName;
using platform::ImageBox;
using platform::Label;
using platform::PictureButton;

namespace {
// The caption's flashed look: the same text between marks, so the title bar
// visibly changes while the program says nothing new.
QString flashedCaption(const QString& caption) { return QStringLiteral("◆ %1 ◆").arg(caption); }

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

Label* label(QWidget* parent, const QString& name, QRect place, const QColor& back, const QColor& fore,
             Qt::Alignment align) {
    auto* l = new Label(parent, name);
    l->setGeometry(place);
    l->setColours(back, fore);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}
}  // namespace

MainWindow::MainWindow(Program& program) : QWidget(nullptr), prog_(program) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(msg::kTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(platform::gothicFont(12));
    build();
    setHeight(geometry::CaptionHeight);
    // The AUTO and repeat buttons show the play modes, whoever changes them.
    connect(&prog_.play(), &PlayState::changed, this, &MainWindow::showPlayModes);
    // The caption carries the pending mark of the open disk.
    connect(&prog_.disk(), &OpenDisk::changed, this, [this] {
        if (prog_.disk().pending() == captionPending_) return;
        captionPending_ = prog_.disk().pending();
        setWindowTitle(captionPending_ ? msg::kDirtyTitle : msg::kTitle);
    });
    // The toggle under the disc shows or hides the list.
    connect(this, &MainWindow::imgDSKocClicked, this, [this](int i) {
        if (i % 2 == 0)
            hideDiskList(prog_);
        else
            showDiskList(prog_);
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::build() {
    imgFILE = new ImageBox(this, QStringLiteral("imgFILE"));
    imgFILE->setGeometry(16, 8, 38, 27);
    imgFILE->setTip(msg::kTipFile);
    imgFILE->setKeyboardOperable(true);

    lblADD = label(this, QStringLiteral("lblADD"), {64, 8, 225, 25}, Qt::black, QColor(255, 255, 0),
                   Qt::AlignHCenter);
    lblADD->setFont(platform::gothicFont(15, true));
    lblADD->setToolTip(msg::kTipActive);
    lblADD->setAcceptsDrops(true);

    cmdOPEN = button(this, "cmdOPEN", msg::kOpenButton, {296, 8, 145, 25});

    buildRows();
    buildPlayerControls();
    buildDiskLabels();

    Label1 = new Label(this, QStringLiteral("Label1"));
    Label1->setGeometry(24, 192, 193, 17);
    Label1->setText(msg::kListHeading);
    {
        QPalette pal = Label1->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        Label1->setPalette(pal);
    }

    Command1 = button(this, "Command1", QStringLiteral("Command1"), {464, 8, 73, 25});
    // Only the program moves the focus here; Tab passes by what no one sees.
    Command1->setFocusPolicy(Qt::NoFocus);

    picICON = new ImageBox(this, QStringLiteral("picICON"));
    picICON->setGeometry(472, 400, 33, 33);

    buildMenuAndTimers();

    connect(lblADD, &Label::click, this, &MainWindow::lblADDClicked);
    connect(lblADD, &Label::dropped, this, &MainWindow::lblADDDropped);
    connect(imgFILE, &ImageBox::mouseDown, this, &MainWindow::imgFILEPressed);
    connect(cmdOPEN, &QPushButton::clicked, this, &MainWindow::cmdOPENClicked);
    connect(cmdEDIT, &QPushButton::clicked, this, &MainWindow::cmdEDITClicked);
    connect(cmdEND, &QPushButton::clicked, this, &MainWindow::quit);

    takePictures();

    // Tab goes as the eye reads the window: the active file's line, the
    // player's controls, the disk's line, then down the list. Only the
    // controls that take the keys at the time are stopped at.
    std::vector<QWidget*> order = {imgFILE,     lblADD,      cmdOPEN,     imgMIV,      cmdEDIT,
                                   cmdEND,      cmdAUTO[0],  cmdAUTO[1],  cmdAUTO[2],  imgDSKoc[0],
                                   imgDSKoc[1], imgDSKoc[2], imgDSKoc[3], lblVOL[0],   imgICON};
    for (int r = 1; r <= 10; ++r) order.push_back(lblDSKt[r]);
    // setTabOrder passes over a control that takes no focus at the time: the
    // chain is laid while every control of it does.
    std::vector<QWidget*> focusless;
    for (QWidget* w : order)
        if (w->focusPolicy() == Qt::NoFocus) {
            focusless.push_back(w);
            w->setFocusPolicy(Qt::TabFocus);
        }
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    for (QWidget* w : focusless) w->setFocusPolicy(Qt::NoFocus);
    updateKeyboardStops();
}

void MainWindow::buildRows() {
    // Row 0 at top 40, rows 1 to 10 from 208 down, 16 apart.
    for (int r = 0; r <= 10; ++r) {
        const int top = r == 0 ? 40 : 208 + 16 * (r - 1);
        lblNUM[r] = label(this, controlName("lblNUM", r), {16, top, 25, 17}, Qt::black, kNumberText, Qt::AlignLeft);
        lblNUM[r]->setText(r == 0 ? QStringLiteral(" *") : QStringLiteral("%1").arg(r, 2));
        lblDSKt[r] = label(this, controlName("lblDSKt", r), {40, top, 177, 17}, kUnlitBack, kUnlitText,
                           Qt::AlignRight);
        lblDSKm[r] = label(this, controlName("lblDSKm", r), {216, top, 49, 17}, kUnlitBack, kUnlitText,
                           Qt::AlignHCenter);
        lblDSKa[r] = label(this, controlName("lblDSKa", r), {264, top, 177, 17}, kUnlitBack, kUnlitText,
                           Qt::AlignLeft);
        // A thin sunken edge in greys, so the cells read as a grid on the
        // black list without white outlines.
        for (Label* l : {lblNUM[r], lblDSKt[r], lblDSKm[r], lblDSKa[r]}) {
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setLineWidth(1);
            QPalette pal = l->palette();
            pal.setColor(QPalette::Light, QColor(112, 112, 120));
            pal.setColor(QPalette::Dark, QColor(40, 40, 44));
            pal.setColor(QPalette::Mid, QColor(72, 72, 80));
            l->setPalette(pal);
        }
        // A press anywhere on a row but its number acts as a press on its
        // title.
        for (Label* l : {lblDSKt[r], lblDSKm[r], lblDSKa[r]})
            connect(l, &Label::mouseDown, this, [this, r](Qt::MouseButton b) { emit lblDSKtPressed(r, b); });
    }
    lblDSKt[0]->setToolTip(msg::kTipActive);
}

void MainWindow::buildPlayerControls() {
    imgMIV = new ImageBox(this, QStringLiteral("imgMIV"));
    imgMIV->setGeometry(288, 72, 49, 46);
    imgMIV->setTip(msg::kTipPlayer);
    imgMIV->setKeyboardOperable(true);
    connect(imgMIV, &ImageBox::mouseDown, this, &MainWindow::imgMIVPressed);

    cmdEDIT = button(this, "cmdEDIT", msg::kEditButton, {352, 72, 89, 25});
    cmdEND = button(this, "cmdEND", msg::kEndButton, {352, 104, 89, 41});
    cmdEND->setFont(platform::gothicFont(13));

    // One place for three buttons: repeat lies above AUTO off, which lies
    // above AUTO on.
    for (int i : {1, 0, 2}) {
        cmdAUTO[i] = new PictureButton(this, controlName("cmdAUTO", i));
        cmdAUTO[i]->setGeometry(288, 120, 49, 17);
        cmdAUTO[i]->setTip(msg::kTipAuto[i]);
        connect(cmdAUTO[i], &PictureButton::mouseDown, this,
                [this, i](Qt::MouseButton b) { emit cmdAUTOPressed(i, b); });
    }
    cmdAUTO[2]->hide();
    showPlayModes();

    for (int i = 0; i < 4; ++i) {
        imgDSKoc[i] = new ImageBox(this, controlName("imgDSKoc", i));
        imgDSKoc[i]->setGeometry(296, 144, 44, 12);
        imgDSKoc[i]->setTip(i % 2 == 0 ? msg::kTipClose : msg::kTipOpen);
        imgDSKoc[i]->setKeyboardOperable(true);
        connect(imgDSKoc[i], &ImageBox::click, this, [this, i] { emit imgDSKocClicked(i); });
    }
}

void MainWindow::buildDiskLabels() {
    const QColor yellow(255, 255, 0), magenta(255, 0, 255);
    lblVOL[0] = label(this, controlName("lblVOL", 0), {16, 168, 209, 25}, Qt::black, yellow, Qt::AlignHCenter);
    lblVOL[0]->setFont(platform::gothicFont(15, true));
    lblVOL[0]->setToolTip(msg::kTipVolume);
    lblVOL[0]->setAcceptsDrops(true);
    lblVOL[1] = label(this, controlName("lblVOL", 1), {272, 168, 169, 17}, Qt::black, kNumberText,
                      Qt::AlignHCenter);
    lblVOL[2] = label(this, controlName("lblVOL", 2), {272, 184, 65, 17}, Qt::black, magenta, Qt::AlignHCenter);
    lblVOL[3] = label(this, controlName("lblVOL", 3), {336, 184, 105, 17}, Qt::black, magenta, Qt::AlignHCenter);
    for (int i = 1; i <= 3; ++i) lblVOL[i]->setFont(platform::gothicFont(13));
    for (int i = 0; i <= 3; ++i)
        connect(lblVOL[i], &Label::mouseDown, this, [this, i](Qt::MouseButton b) { emit lblVOLPressed(i, b); });
    connect(lblVOL[0], &Label::dropped, this, [this](const platform::DropData& d) { emit lblVOLDropped(0, d); });

    imgICON = new ImageBox(this, QStringLiteral("imgICON"));
    imgICON->setGeometry(232, 168, 32, 32);
    imgICON->setTip(msg::kTipFile);
    imgICON->setKeyboardOperable(true);
    connect(imgICON, &ImageBox::mouseDown, this, &MainWindow::imgICONPressed);
}

void MainWindow::buildMenuAndTimers() {
    tmrDISK = new QTimer(this);
    tmrDISK->setObjectName(QStringLiteral("tmrDISK"));
    tmrDISK->setInterval(200);
    connect(tmrDISK, &QTimer::timeout, this, &MainWindow::tmrDISKTimeout);
    tmrREG = new QTimer(this);
    tmrREG->setObjectName(QStringLiteral("tmrREG"));
    tmrREG->setInterval(500);
    connect(tmrREG, &QTimer::timeout, this, &MainWindow::tmrREGTimeout);

    mnuPOP_UP = new QMenu(QStringLiteral("POP-UP"), this);
    mnuPOP_UP->setObjectName(QStringLiteral("mnuPOP_UP"));
    mnuDISK_CLOSE = mnuPOP_UP->addAction(msg::kMenuDiskClose);
    mnuDISK_CLOSE->setObjectName(QStringLiteral("mnuDISK_CLOSE"));
    mnuPOP_UP->addSeparator();
    mnuICON_EDIT = mnuPOP_UP->addAction(msg::kMenuIconEdit);
    mnuICON_EDIT->setObjectName(QStringLiteral("mnuICON_EDIT"));
    mnuPOP_UP->addSeparator();
    mnuREFRESH = mnuPOP_UP->addAction(msg::kMenuRefresh);
    mnuREFRESH->setObjectName(QStringLiteral("mnuREFRESH"));
    connect(mnuDISK_CLOSE, &QAction::triggered, this, &MainWindow::mnuDISK_CLOSETriggered);
    connect(mnuICON_EDIT, &QAction::triggered, this, &MainWindow::mnuICON_EDITTriggered);
    connect(mnuREFRESH, &QAction::triggered, this, &MainWindow::mnuREFRESHTriggered);
}

void MainWindow::takePictures() {
    // The pictures last: they are drawn beside the start (art::drawAhead)
    // while the controls above are made.
    imgNO_DSK = art::noDiskIcon();
    imgUNDER = art::bottomStrip();
    for (int i = 0; i < 4; ++i) imgDISK[i] = art::discFrame(i);
    for (int i = 0; i < 9; ++i) imgP[i] = art::fileKind(i);
    for (int i = 0; i < 3; ++i) cmdAUTO[i]->setPicture(art::autoButton(i));
    for (int i = 0; i < 4; ++i) imgDSKoc[i]->setPicture(art::toggle(i));

    // The toggle as the start state names it (nothing open, list hidden).
    for (int i = 0; i < 4; ++i) imgDSKoc[i]->setVisible(i == 1);
}

void MainWindow::load() {
    const WindowState& ui = prog_.ui();
    hide();
    setHeight(geometry::CaptionHeight);
    move(ui.windowLeft, ui.windowTop);

    imgICON->setPicture(imgNO_DSK);
    imgMIV->setPicture(imgDISK[0]);
    imgFILE->setPicture(imgP[0]);

    // Small corrections of the design places.
    imgFILE->move(imgFILE->pos() + QPoint(0, -1));
    Label1->move(Label1->pos() + QPoint(0, 2));
    imgMIV->move(imgMIV->pos() + QPoint(6, -1));
    for (ImageBox* t : imgDSKoc) t->move(t->pos() + QPoint(1, 0));
    for (PictureButton* b : cmdAUTO) b->move(b->pos() + QPoint(6, 2));
    // The media player control (ActMovi) shows nothing of its own, so it has
    // no place in the window.

    for (int r = 1; r <= 10; ++r) lblDSKt[r]->setToolTip(msg::kTipRow);

    setEnabled(false);
    show();
    prog_.editPanel->load();
}

// ---- what other parts change ------------------------------------------------

Label* MainWindow::rowLabel(const std::array<Label*, 11>& column, int row) const {
    return column[static_cast<std::size_t>(std::clamp(row, 0, 10))];
}

QString MainWindow::rowTitle(int row) const { return rowLabel(lblDSKt, row)->text(); }
QString MainWindow::rowArtist(int row) const { return rowLabel(lblDSKa, row)->text(); }
void MainWindow::setRowTitle(int row, const QString& text) {
    rowLabel(lblDSKt, row)->setText(text);
    updateKeyboardStops();
}
void MainWindow::setRowTime(int row, const QString& text) { rowLabel(lblDSKm, row)->setText(text); }
void MainWindow::setRowArtist(int row, const QString& text) { rowLabel(lblDSKa, row)->setText(text); }

void MainWindow::clearRow(int row) {
    for (const auto* column : {&lblDSKt, &lblDSKm, &lblDSKa}) rowLabel(*column, row)->clear();
    updateKeyboardStops();
}

void MainWindow::exchangeRows(int a, int b) {
    for (const auto* column : {&lblDSKt, &lblDSKm, &lblDSKa}) {
        Label* la = rowLabel(*column, a);
        Label* lb = rowLabel(*column, b);
        const QString t = la->text();
        la->setText(lb->text());
        lb->setText(t);
    }
    updateKeyboardStops();
}

void MainWindow::paintRow(int row, bool lit) {
    for (const auto* column : {&lblDSKt, &lblDSKm, &lblDSKa})
        rowLabel(*column, row)->setColours(lit ? kLitBack : kUnlitBack, lit ? kLitText : kUnlitText);
}

QString MainWindow::diskLabel(DiskLabel which) const { return lblVOL[static_cast<std::size_t>(which)]->text(); }
void MainWindow::setDiskLabel(DiskLabel which, const QString& text) {
    lblVOL[static_cast<std::size_t>(which)]->setText(text);
    updateKeyboardStops();
}
void MainWindow::clearDiskLabels() {
    for (Label* l : lblVOL) l->clear();
    updateKeyboardStops();
}

QString MainWindow::singleName() const { return lblADD->text(); }
void MainWindow::setSingleName(const QString& text) {
    lblADD->setText(text);
    updateKeyboardStops();
}

void MainWindow::showFileKind(int picture) {
    imgFILE->setPicture(imgP[static_cast<std::size_t>(std::clamp(picture, 0, 8))]);
}

void MainWindow::showDiskIcon(const QPixmap& icon) { imgICON->setPicture(icon); }

void MainWindow::drawDiskIcon(const QPixmap& icon) {
    // The canvas lends its image to imgICON and is cleared.
    QPixmap canvas(picICON->size());
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, icon);
    }
    picICON->setPicture(canvas);
    imgICON->setPicture(picICON->picture());
    picICON->setPicture(QPixmap());
}

void MainWindow::showNoDiskIcon() { imgICON->setPicture(imgNO_DSK); }

void MainWindow::showListToggleFor(int index) {
    for (int i = 0; i < 4; ++i) imgDSKoc[i]->setVisible(i == index);
}

void MainWindow::setOpenEnabled(bool enabled) { cmdOPEN->setEnabled(enabled); }
void MainWindow::setEditEnabled(bool enabled) { cmdEDIT->setEnabled(enabled); }
void MainWindow::startDiscTimer() { tmrDISK->start(); }
void MainWindow::stopDiscTimer() { tmrDISK->stop(); }
bool MainWindow::discTimerRunning() const { return tmrDISK->isActive(); }

void MainWindow::turnDisc() {
    frameIndex_ = (frameIndex_ + 1) % 4;
    imgMIV->setPicture(imgDISK[static_cast<std::size_t>(frameIndex_)]);
}

void MainWindow::startRegistrationTimer() { tmrREG->start(); }
void MainWindow::stopRegistrationTimer() { tmrREG->stop(); }
void MainWindow::focusSink() { Command1->setFocus(); }

void MainWindow::popUpMenu(QPoint at) {
    // Every item is offered whenever the menu opens: closing the disk, and
    // registering and refreshing its icon.
    for (QAction* a : {mnuDISK_CLOSE, mnuICON_EDIT, mnuREFRESH}) a->setEnabled(true);
    prog_.modal().popup(*mnuPOP_UP, at);
}

QPoint MainWindow::diskMenuPlace() const {
    if (imgICON->hasFocus()) return imgICON->mapToGlobal(imgICON->rect().bottomLeft());
    return QCursor::pos();
}

void MainWindow::showPlayModes() {
    // AUTO on hides the AUTO button to show the release under it; repeat
    // lies above both.
    cmdAUTO[0]->setVisible(!prog_.play().autoPlay());
    cmdAUTO[2]->setVisible(prog_.play().repeat());
    // Of the three at one place only the one seen takes the keys: Tab would
    // otherwise stop on buttons hidden under it.
    const int seen = prog_.play().repeat() ? 2 : prog_.play().autoPlay() ? 1 : 0;
    for (int i = 0; i < 3; ++i) cmdAUTO[i]->setKeyboardOperable(i == seen);
}

void MainWindow::quit() {
    Command1->setFocus();
    closeByCode();
}

int MainWindow::outerWidth() const { return geometry::WindowWidth; }

void MainWindow::setHeight(int outerHeight) {
    outerHeight_ = std::max(outerHeight, geometry::CaptionHeight);
    setFixedSize(geometry::WindowWidth - platform::kFrameWidth, outerHeight_ - platform::kFrameHeight);
    updateKeyboardStops();
}

void MainWindow::updateKeyboardStops() {
    if (Command1 == nullptr) return;  // still being built
    // Tab stops only where the user sees something to act on: the short
    // window hides the disk's labels, its icon and the list below its edge,
    // and a label without a text (an empty row, no disk, no single file)
    // has nothing to press and no name to be read by.
    const auto inSight = [this](const QWidget* w) { return w->geometry().bottom() < height(); };
    const auto holdsText = [](const QLabel* l) { return !l->text().trimmed().isEmpty(); };
    lblADD->setKeyboardOperable(holdsText(lblADD));
    lblVOL[0]->setKeyboardOperable(holdsText(lblVOL[0]) && inSight(lblVOL[0]));
    imgICON->setKeyboardOperable(inSight(imgICON));
    for (int r = 1; r <= 10; ++r) lblDSKt[r]->setKeyboardOperable(holdsText(lblDSKt[r]) && inSight(lblDSKt[r]));
    // The focus does not stay where Tab no longer stops.
    if (QWidget* f = focusWidget(); f != nullptr && f != Command1 && !(f->focusPolicy() & Qt::TabFocus))
        Command1->setFocus();
}

int MainWindow::outerLeft() const { return pos().x(); }
int MainWindow::outerTop() const { return pos().y(); }

void MainWindow::flashCaption(bool invert) {
    if (!flashed_) normalCaption_ = windowTitle();
    flashed_ = invert ? !flashed_ : false;
    setWindowTitle(flashed_ ? flashedCaption(normalCaption_) : normalCaption_);
}

void MainWindow::closeByCode() {
    unloadByCode_ = true;
    close();
    unloadByCode_ = false;
}

void MainWindow::setBottomStripPainted(bool on) {
    underPainted_ = on;
    update();
}

void MainWindow::placeCrest() {
    if (prog_.splashWindow != nullptr) prog_.splashWindow->move(outerLeft(), outerTop() - geometry::CrestOffset);
}

void MainWindow::paintEvent(QPaintEvent*) {
    // Keeps the splash window above the top-left corner as a crest.
    placeCrest();
    if (!prog_.ui().listShown) underPainted_ = true;

    QPainter p(this);
    p.drawPixmap(0, 0, art::skin());
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(16, 64, 440, 64);    // Line2
    p.drawLine(16, 160, 440, 160);  // Line1
    if (underPainted_) p.drawPixmap(0, 161, imgUNDER);
}

void MainWindow::moveEvent(QMoveEvent* e) {
    // Moving a window does not repaint it everywhere; the crest follows the
    // window here too, so it never stays behind.
    placeCrest();
    takeOwnedWindowsAlong(e->pos() - e->oldPos());
    QWidget::moveEvent(e);
}

void MainWindow::takeOwnedWindowsAlong(QPoint by) {
    if (by.isNull()) return;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The crest has its own place; pop-up menus close on their own.
        if (!w->isWindow() || !w->isVisible() || w == prog_.splashWindow || w->windowType() == Qt::Popup)
            continue;
        w->move(w->pos() + by);
    }
}

void MainWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) {
        // Play-state polling and the disc's animation pause while the window
        // is minimised; a timer that was off stays off.
        const bool minimised = windowState().testFlag(Qt::WindowMinimized);
        const auto* sc = static_cast<QWindowStateChangeEvent*>(e);
        const bool wasMinimised = sc->oldState().testFlag(Qt::WindowMinimized);
        if (minimised && !wasMinimised) {
            // The crest belongs to the window: it goes with it and comes
            // back with it.
            if (prog_.splashWindow != nullptr && prog_.splashWindow->isVisible()) {
                crestHidden_ = true;
                prog_.splashWindow->hide();
            }
            if (tmrDISK->isActive()) {
                timerWasOn_ = true;
                tmrDISK->stop();
            }
        } else if (!minimised && wasMinimised) {
            if (crestHidden_) {
                crestHidden_ = false;
                placeCrest();
                // A window manager that minimised the crest along with its
                // owner left it minimised; shown so, it would take the main
                // window back down with it.
                prog_.splashWindow->setWindowState(prog_.splashWindow->windowState() & ~Qt::WindowMinimized);
                prog_.splashWindow->show();
            }
            if (timerWasOn_) {
                timerWasOn_ = false;
                tmrDISK->start();
            }
        }
    }
    QWidget::changeEvent(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (prog_.ending()) {
        e->accept();
        return;
    }
    const UnloadMode mode = unloadByCode_ ? UnloadMode::Code : UnloadMode::ControlMenu;
    unloadByCode_ = false;
    if (prog_.queryUnload && prog_.queryUnload(mode)) {
        e->ignore();
        return;
    }
    e->accept();
    prog_.unloadAllAndQuit();
}

// ---- procedures -----------------------------------------------------------

void unlightRow(Program& p, int row) {
    if (row < 0 || row > 10) return;
    p.mainWindow->paintRow(row, false);
    if (row > 0) {
        p.ui().rowLit = false;
        updateEditCommands(p);
    }
}

void lightRow(Program& p, int row) {
    if (row < 0 || row > 10) return;
    p.mainWindow->paintRow(row, true);
    if (row > 0) {
        p.ui().rowLit = true;
        updateEditCommands(p);
    }
    if (!p.disk().full() && p.disk().isOpen() && p.single().isOpen()) {
        p.ui().addReady = true;
        p.editPanel->setEnabled(EditCommand::Add, true);
    }
}

void showListToggle(Program& p) {
    p.mainWindow->showListToggleFor((p.disk().isOpen() ? 2 : 0) + (p.ui().listShown ? 0 : 1));
}

void hideDiskList(Program& p) {
    p.mainWindow->setHeight(geometry::ShortHeight);
    p.ui().currentHeight = geometry::ShortHeight;
    p.ui().listShown = false;
    showListToggle(p);
    p.editPanel->showListButtonText(false);
    paintBottomStrip(p);
}

void showDiskList(Program& p) {
    p.mainWindow->setBottomStripPainted(false);
    p.mainWindow->setHeight(geometry::TallHeight);
    p.ui().currentHeight = geometry::TallHeight;
    p.ui().listShown = true;
    showListToggle(p);
    p.editPanel->showListButtonText(true);
}

void paintBottomStrip(Program& p) {
    p.mainWindow->setBottomStripPainted(true);
    platform::processPendingEvents();
}

}  // namespace mivola
