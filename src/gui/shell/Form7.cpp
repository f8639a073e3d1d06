/*
 * A frameless 300×64 tool window that shows the working picture, centred over its owner and
 * draggable with the left button.
 */
#include "gui/shell/Form7.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/shell/Artwork.h"
#include "platform/Waits.h"

namespace mivola {

Form7::Form7(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Form7"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(300, 64);
}

void Form7::showWorking() {
    if (QWidget* owner = parentWidget()) {
        const QRect f = owner->frameGeometry();
        // Centres on the owner's outer frame; an owner at x 100 that is 500 wide gives x 100 +
        // (500 − 300) / 2 = 200.
        move(f.x() + (f.width() - width()) / 2, f.y() + (f.height() - height()) / 2);
    }
    show();
    raise();
    // Lets pending events run so the window is drawn before the caller's busy work goes on.
    platform::DoEvents();
}

void Form7::hideWorking() { hide(); }

void Form7::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, art::workingPicture());
}

void Form7::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // Keeps the press point in window coordinates as the drag's anchor.
    DragX = at.x();
    DragY = at.y();
    e->accept();
}

void Form7::mouseMoveEvent(QMouseEvent* e) {
    // Only the left button alone drags, so the point under the pointer
    // follows the pointer.
    if (e->buttons() == Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        // Moves by the pointer's offset from the anchor, which puts the anchor back under the
        // pointer.
        move(pos() + QPoint(at.x() - DragX, at.y() - DragY));
    }
    e->accept();
}

}  // namespace mivola
