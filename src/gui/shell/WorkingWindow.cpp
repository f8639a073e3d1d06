/*
 * A fixed 300 by 64 frameless tool window that paints one picture, shows itself centred on its
 * owner's frame, and can be dragged: a press records where the pointer sits inside the window, and
 * each later move with only the left button held shifts the window by how far the pointer has
 * strayed from that spot.
 */
#include "gui/shell/WorkingWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/art/Artwork.h"
#include "platform/Controls.h"
#include "platform/Waits.h"

namespace mivola {

WorkingWindow::WorkingWindow(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("WorkingWindow"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(300, 64);
}

void WorkingWindow::showWorking() {
    if (QWidget* owner = parentWidget()) move(platform::centredOn(owner->frameGeometry(), width(), height()));
    show();
    raise();
    // Handles the events already queued so the window gets drawn before the caller goes on with
    // its work.
    platform::processPendingEvents();
}

void WorkingWindow::hideWorking() { hide(); }

void WorkingWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, art::workingPicture());
}

void WorkingWindow::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    dragX = at.x();
    dragY = at.y();
    e->accept();
}

void WorkingWindow::mouseMoveEvent(QMouseEvent* e) {
    // Only the left button alone drags, so the point under the pointer
    // follows the pointer.
    if (e->buttons() == Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        move(pos() + QPoint(at.x() - dragX, at.y() - dragY));
    }
    e->accept();
}

}  // namespace mivola
