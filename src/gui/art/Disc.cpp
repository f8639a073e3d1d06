// The disc: the spinning frames on the main window's console and the dimmed,
// crossed-out disc of the no-disk icon.
#include <QConicalGradient>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art::detail {
namespace {

// The square a circle fills.
QRectF around(QPointF c, double r) {
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

// The body under everything else: a drop shadow to the lower right and a
// silvery face, grey when dimmed.
void drawBody(QPainter& p, QPointF c, double r, bool dim) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, dim ? 60 : 120));
    p.drawEllipse(c + QPointF(0.8, 1.3), r + 0.4, r + 0.4);

    QRadialGradient base(c - QPointF(r * 0.3, r * 0.35), r * 1.4);
    if (dim) {
        base.setColorAt(0, QColor(120, 120, 130));
        base.setColorAt(1, QColor(70, 70, 80));
    } else {
        base.setColorAt(0, QColor(246, 246, 252));
        base.setColorAt(0.55, QColor(196, 198, 212));
        base.setColorAt(1, QColor(130, 130, 148));
    }
    p.setBrush(gradientBrush(p, base, around(c, r)));
    p.drawEllipse(c, r, r);
}

// The light on the data side: a rainbow sheen and two glints that turn with
// the disc, and the room's gloss, which does not.
void drawSheen(QPainter& p, QPointF c, double r, double angle) {
    p.setPen(Qt::NoPen);
    // Rainbow sheen, repeated twice around.
    QConicalGradient sheen(c, angle);
    const std::array<QColor, 6> band = {QColor(255, 60, 255, 120), QColor(90, 110, 255, 110),
                                        QColor(70, 230, 255, 100), QColor(170, 255, 120, 80),
                                        QColor(255, 200, 80, 90),  QColor(255, 90, 190, 110)};
    for (int half = 0; half < 2; ++half)
        for (size_t i = 0; i < band.size(); ++i)
            sheen.setColorAt(half * 0.5 + static_cast<double>(i) / (2.0 * band.size()), band[i]);
    sheen.setColorAt(1.0, band[0]);
    p.setBrush(gradientBrush(p, sheen, around(c, r)));
    p.drawEllipse(c, r - 0.5, r - 0.5);

    // Two narrow glints opposite each other.
    QConicalGradient glint(c, angle + 60);
    for (double at : {0.0, 0.5}) {
        glint.setColorAt(at, QColor(255, 255, 255, 0));
        glint.setColorAt(at + 0.06, QColor(255, 255, 255, 235));
        glint.setColorAt(at + 0.12, QColor(255, 255, 255, 0));
    }
    glint.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(gradientBrush(p, glint, around(c, r)));
    p.drawEllipse(c, r - 1, r - 1);

    // Fixed room light on the upper left.
    QRadialGradient gloss(c - QPointF(r * 0.45, r * 0.5), r * 0.9);
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gradientBrush(p, gloss, around(c, r)));
    p.drawEllipse(c, r, r);
}

// Label: black with a magenta print that turns with the disc.
void drawLabel(QPainter& p, QPointF c, double r, double angle, bool dim) {
    const double rl = r * 0.52;
    QRadialGradient label(c - QPointF(rl * 0.3, rl * 0.4), rl * 1.3);
    label.setColorAt(0, dim ? QColor(70, 70, 78) : QColor(46, 40, 54));
    label.setColorAt(1, dim ? QColor(40, 40, 46) : QColor(10, 8, 14));
    p.setPen(QPen(dim ? QColor(100, 100, 110) : QColor(30, 30, 36), 1));
    p.setBrush(gradientBrush(p, label, around(c, rl)));
    p.drawEllipse(c, rl, rl);
    const QColor print = dim ? QColor(130, 120, 132) : kMagenta;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(print, std::max(1.5, r * 0.11), Qt::SolidLine, Qt::RoundCap));
    const double ra = rl * 0.72;
    const QRectF arcBox(c.x() - ra, c.y() - ra, 2 * ra, 2 * ra);
    for (double start : {angle, angle + 180.0})
        p.drawArc(arcBox, static_cast<int>(std::lround(start * 16)), 100 * 16);
    if (!dim) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPink);
        for (double a : {angle + 140.0, angle + 320.0}) {
            const double rad = a * std::numbers::pi / 180.0;
            p.drawEllipse(c + QPointF(std::cos(rad) * ra, -std::sin(rad) * ra), r * 0.07, r * 0.07);
        }
    }
}

// A glossy disc. The iridescent sheen and the label's print both have two-fold
// symmetry, so four frames turned by 45 degrees each close the loop (the next
// frame would equal the first): at the player's 200 ms steps the disc reads as
// turning steadily one way.
void drawDisc(QPainter& p, QPointF c, double r, double angle, bool dim = false) {
    p.save();
    drawBody(p, c, r, dim);
    if (!dim) drawSheen(p, c, r, angle);

    // Rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(dim ? QColor(150, 150, 160) : QColor(90, 90, 108), 1));
    p.drawEllipse(c, r - 0.5, r - 0.5);

    drawLabel(p, c, r, angle, dim);

    // Clear hub and the centre hole.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 210, 225, dim ? 70 : 150));
    p.drawEllipse(c, r * 0.24, r * 0.24);
    p.setBrush(QColor(24, 24, 30));
    p.drawEllipse(c, r * 0.11, r * 0.11);
    p.restore();
}

}  // namespace

QImage drawDiscFrame(int i) {
    QImage img = canvas(49, 46, kWell);
    QPainter p;
    begin(p, img);
    recess(p, QRect(0, 0, 49, 46), 6, QColor(20, 16, 26));
    // Clockwise, 45 degrees a frame.
    drawDisc(p, QPointF(24.5, 23), 20.5, 30.0 - 45.0 * i);
    return img;
}

QImage drawNoDiskIcon() {
    QImage img = canvas(32, 32);
    QPainter p;
    begin(p, img);
    drawDisc(p, QPointF(15.5, 15.5), 13.5, 90, true);
    // A slash across: no disk open.
    p.setPen(QPen(QColor(200, 60, 90, 210), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 26), QPointF(26, 6));
    return img;
}

}  // namespace mivola::art::detail
