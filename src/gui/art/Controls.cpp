// The small controls' pictures: the list toggle, the AUTO button's three
// states, and the control panel's arrows and level markers.
#include <QLinearGradient>
#include <QPolygonF>

#include "gui/art/Artwork.h"
#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art::detail {
namespace {

// A hollow triangle drawn pixel by pixel (▽ when down, △ when up), width
// 2 x half + 1: at 12 pixels of height an anti-aliased outline would blur.
void pixelTriangle(QPainter& p, int left, int top, int half, bool down, QColor c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (int row = 0; row <= half; ++row) {
        const int y = down ? top + row : top + half - row;
        if (row == 0) {
            p.fillRect(QRect(left, y, 2 * half + 1, 1), c);
        } else {
            p.fillRect(QRect(left + row, y, 1, 1), c);
            p.fillRect(QRect(left + 2 * half - row, y, 1, 1), c);
        }
    }
    p.restore();
}

}  // namespace

QImage drawToggle(int i) {
    const bool open = i >= 2;      // a disk is open: red
    const bool down = i % 2 == 1;  // list hidden: ▽ (open the list)
    QImage img = canvas(44, 12, kWell);
    QPainter p;
    begin(p, img);
    const QColor face = open ? QColor(70, 12, 18) : QColor(48, 48, 58);
    plate(p, QRectF(0, 0, 44, 12), 2.5, face.lighter(140), face.darker(150), false);
    const QColor ink = open ? QColor(255, 48, 48) : QColor(170, 170, 184);
    p.setFont(latinFont(9));
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(QRect(4, 1, 28, 11), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DISK"));
    p.setPen(ink);
    p.drawText(QRect(3, 0, 28, 11), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DISK"));
    pixelTriangle(p, 32, 3, 4, down, ink);
    return img;
}

QImage drawAutoButton(int i) {
    QImage img = canvas(49, 17, kWell);
    QPainter p;
    begin(p, img);
    const QRectF face(0, 0, 49, 17);
    const QColor yellow(255, 236, 0);
    switch (i) {
        case 1:  // AUTO on
            plate(p, face, 3, QColor(236, 48, 40), QColor(120, 0, 8));
            p.setFont(latinFont(10));
            shadowText(p, face.adjusted(0, 0, 0, -1), Qt::AlignCenter, QStringLiteral("AUTO"), yellow);
            break;
        case 2:  // repeat on
            plate(p, face, 3, QColor(48, 104, 240), QColor(0, 20, 120));
            p.setFont(gothicFont(11, true));
            shadowText(p, face.adjusted(0, 0, 0, -1), Qt::AlignCenter, QStringLiteral("リピート"), yellow);
            break;
        default:  // AUTO off
            plate(p, face, 3, QColor(84, 84, 96), QColor(36, 36, 44));
            p.setFont(latinFont(10));
            shadowText(p, face.adjusted(0, 0, 0, -1), Qt::AlignCenter, QStringLiteral("AUTO"),
                       QColor(168, 168, 180));
            break;
    }
    return img;
}

QImage drawArrow(int direction, bool enabled) {
    QImage img = canvas(16, 16);
    QPainter p;
    begin(p, img);
    const bool right = direction == 1;
    QPolygonF tri;
    if (right)
        tri << QPointF(5, 3) << QPointF(12.5, 8) << QPointF(5, 13);
    else
        tri << QPointF(11, 3) << QPointF(3.5, 8) << QPointF(11, 13);
    QLinearGradient g(0, 3, 0, 13);
    if (enabled) {
        g.setColorAt(0, QColor(255, 150, 255));
        g.setColorAt(1, QColor(200, 0, 200));
    } else {
        g.setColorAt(0, QColor(168, 168, 176));
        g.setColorAt(1, QColor(128, 128, 136));
    }
    p.setPen(QPen(enabled ? QColor(70, 0, 80) : QColor(96, 96, 104), 1, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(gradientBrush(p, g, tri.boundingRect()));
    p.drawPolygon(tri);
    return img;
}

QImage drawMarker(int kind) {
    QImage img = canvas(kMarkerWidth, kMarkerHeight);
    QPainter p;
    begin(p, img);
    const QRectF body(0, 0, kMarkerWidth, kMarkerHeight);
    plate(p, body, 3, QColor(236, 236, 246), QColor(120, 120, 138));
    // Grip: a magenta bar in the middle; at an end the bar turns into an
    // arrowhead pointing at the end that has been reached.
    const double cx = kMarkerWidth / 2.0, cy = kMarkerHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kMagenta);
    if (kind == MarkerBetween) {
        p.drawRect(QRectF(cx - 1.5, 4, 3, kMarkerHeight - 8));
    } else {
        const double d = kind == MarkerHighest ? 1 : -1;
        QPolygonF head;
        head << QPointF(cx + d * 3.5, cy) << QPointF(cx - d * 2.5, cy - 5.5)
             << QPointF(cx - d * 2.5, cy + 5.5);
        p.drawPolygon(head);
    }
    return img;
}

}  // namespace mivola::art::detail
