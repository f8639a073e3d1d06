/*
 * A fixed 300×64 frameless tool window that paints the closing picture and holds a cancel button
 * and a red note that starts hidden. The constructor puts both controls at their design places.
 * load moves them down for each showing; showClosing loads, centres, shows and lets events run;
 * endCancelWindow hides both once the cancel period ends. Pressing the button sets the shared
 * updateCancelled flag and hides the window.
 */
#include "gui/app/ClosingWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "gui/art/Artwork.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "platform/Waits.h"

namespace mivola {

namespace {
const QString kCancel = QStringLiteral("キャンセル");
const QString kUpdating = QStringLiteral("只今、設定を更新中！");
constexpr int kWidth = 300;
constexpr int kHeight = 64;
const QRect kCancelPlace(200, 24, 81, 25);
const QRect kUpdatingPlace(80, 32, 121, 17);
constexpr int kLoadShift = 4;
}  // namespace

ClosingWindow::ClosingWindow(Program& program, QWidget* owner) : QWidget(owner), prog_(program) {
    setObjectName(QStringLiteral("ClosingWindow"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(msg::kTitle);
    setFixedSize(kWidth, kHeight);

    Command1 = new QPushButton(kCancel, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(platform::gothicFont(12));
    Command1->setGeometry(kCancelPlace);

    Label3 = new QLabel(kUpdating, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(platform::gothicFont(12));
    Label3->setAlignment(Qt::AlignCenter);
    QPalette pal = Label3->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label3->setPalette(pal);
    Label3->setGeometry(kUpdatingPlace);
    Label3->hide();

    connect(Command1, &QPushButton::clicked, this, &ClosingWindow::on_Command1_clicked);
}

void ClosingWindow::load() {
    // The shift is applied to the constant design places, not to the current geometry, so repeated
    // loads never move the controls further.
    Command1->setGeometry(kCancelPlace.translated(0, kLoadShift));
    Command1->show();
    if (prog_.disk().pending()) {
        Label3->setGeometry(kUpdatingPlace.translated(0, kLoadShift));
        Label3->show();
    } else {
        Label3->setGeometry(kUpdatingPlace);
        Label3->hide();
    }
}

void ClosingWindow::showClosing() {
    load();
    if (QWidget* owner = parentWidget()) move(platform::centredOn(owner->frameGeometry(), width(), height()));
    show();
    raise();
    // Pending events run so that the window paints before the caller's closing steps go on.
    platform::processPendingEvents();
}

void ClosingWindow::endCancelWindow() {
    Label3->hide();
    Command1->hide();
}

void ClosingWindow::on_Command1_clicked() {
    // runClosingSequence polls this flag during its wait and stops the close when it is set.
    prog_.ui().updateCancelled = true;
    hide();
}

void ClosingWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, art::closingPicture());
}

}  // namespace mivola
