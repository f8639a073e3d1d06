// The main window's skin and the strip under its list.
#include <QLinearGradient>
#include <QPainterPath>

#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art::detail {
namespace {

// An unlit LED meter: segments of twenty-four bars; the taller the bar, the
// fainter its top, like a meter at rest. Frequency ticks under it.
void drawRestingMeter(QPainter& p, const QRect& screen) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const int bars = 24, segW = 8, gap = 3;
    const int left = screen.left() + (screen.width() - (bars * (segW + gap) - gap)) / 2;
    for (int b = 0; b < bars; ++b) {
        for (int s = 0; s < 12; ++s) {
            const int y = screen.bottom() - 9 - s * 5;
            QColor c = s < 8 ? QColor(120, 0, 120) : (s < 11 ? QColor(140, 40, 150) : QColor(150, 60, 80));
            c.setAlpha(s == 0 ? 120 : 52);
            p.fillRect(QRect(left + b * (segW + gap), y, segW, 3), c);
        }
    }
    for (int b = 0; b < bars; b += 4)
        p.fillRect(QRect(left + b * (segW + gap) + segW / 2, screen.bottom() - 4, 1, 2),
                   QColor(150, 80, 160, 90));
    p.setRenderHint(QPainter::Antialiasing, true);
}

// The player's screen: an unlit level meter behind the player control's
// place, dim so that it never suggests that something plays.
void drawPlayerScreen(QPainter& p, const QRect& screen) {
    recess(p, screen.adjusted(-3, -3, 3, 3), 5);
    QLinearGradient g(screen.topLeft(), screen.bottomLeft());
    g.setColorAt(0, QColor(18, 8, 22));
    g.setColorAt(1, QColor(6, 2, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(gradientBrush(p, g, QRectF(screen)));
    p.drawRoundedRect(QRectF(screen), 3, 3);
    drawRestingMeter(p, screen);
    // Glass reflection across the upper part.
    QLinearGradient glass(screen.topLeft(), QPointF(screen.left(), screen.top() + 30));
    glass.setColorAt(0, QColor(255, 255, 255, 26));
    glass.setColorAt(1, QColor(255, 255, 255, 0));
    const QRectF glassArea(screen.adjusted(1, 1, -1, -50));
    p.setBrush(gradientBrush(p, glass, glassArea));
    p.drawRoundedRect(glassArea, 2, 2);
    p.setFont(latinFont(8));
    p.setPen(withAlpha(kPink, 110));
    p.drawText(QRect(screen.left() + 6, screen.top() + 3, 120, 10), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("DISK PLAYER"));
    p.drawText(QRect(screen.right() - 126, screen.top() + 3, 120, 10), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("STEREO"));
}

// The silver tab carrying the list's heading label (its text is black, so
// the tab is light), rounded on top and square where it meets the list.
void drawListTab(QPainter& p, const QRectF& tab) {
    QPainterPath shape;
    shape.addRoundedRect(tab, 4, 4);
    shape.addRect(QRectF(tab.left(), tab.center().y(), tab.width(), tab.height() / 2));
    shape.setFillRule(Qt::WindingFill);
    QLinearGradient g(tab.topLeft(), tab.bottomLeft());
    g.setColorAt(0, QColor(236, 236, 244));
    g.setColorAt(0.5, QColor(200, 200, 212));
    g.setColorAt(1, QColor(160, 160, 176));
    p.setPen(Qt::NoPen);
    const QPainterPath outline = shape.simplified();
    p.setBrush(gradientBrush(p, g, outline.boundingRect()));
    p.drawPath(outline);
    p.fillRect(QRectF(tab.left() + 3, tab.top(), tab.width() - 6, 1), QColor(255, 255, 255, 180));
    p.fillRect(QRectF(tab.left(), tab.bottom() - 1, tab.width(), 1), withAlpha(kMagenta, 200));
}

// Foot of the tall window. The window's sizes count its frame, so the
// client shows 457 x 386 of the skin: the foot sits just above y 386.
void drawFoot(QPainter& p) {
    p.fillRect(QRect(16, 373, 425, 1), withAlpha(kMagenta, 110));
    p.fillRect(QRect(16, 374, 425, 1), QColor(0, 0, 0, 90));
    p.setFont(latinFont(8));
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(QRect(16, 375, 425, 11), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Mivola  DISK PLAYER"));
    p.setPen(QColor(150, 150, 170, 140));
    p.drawText(QRect(15, 374, 425, 11), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Mivola  DISK PLAYER"));
}

}  // namespace

// The skin frames the main window's controls at their places: wells under the
// label rows, a screen where the player control sits, a console for the disc.
QImage drawSkin() {
    const int W = 463, H = 410;
    QImage img = canvas(W, H, kDeckBottom);
    QPainter p;
    begin(p, img);

    // Two decks: the player above the separator at y 160, the disk below.
    brushedDeck(p, QRect(0, 0, W, 161), kDeckTop, kDeckBottom);
    brushedDeck(p, QRect(0, 161, W, H - 161), QColor(44, 44, 56), QColor(22, 22, 30));

    // Upper deck: the active-file bar (kind picture, name, open button).
    recess(p, QRect(11, 4, 436, 34), 5);
    // Row 0, the active file's title, time and artist.
    recess(p, QRect(13, 38, 431, 22), 3);
    // Magenta hairline under the active row, running into the separator.
    p.fillRect(QRect(16, 62, 425, 1), withAlpha(kMagenta, 90));

    drawPlayerScreen(p, QRect(16, 72, 266, 80));

    // The disc's console: disc, AUTO button and the toggle sit on one raised
    // plate, with room for the few pixels they are nudged at load.
    plate(p, QRectF(283, 67, 60, 93), 6, QColor(70, 70, 84), QColor(34, 34, 42), false);
    recess(p, QRect(286, 70, 54, 50), 5);
    recess(p, QRect(293, 141, 50, 17), 3);

    // The command column.
    recess(p, QRect(348, 68, 97, 81), 5, QColor(24, 24, 32));

    // Lower deck: disk title, type icon, file name, time and size.
    recess(p, QRect(11, 164, 436, 30), 5);
    recess(p, QRect(229, 165, 38, 38), 4, QColor(30, 30, 38));

    // The list: a well holding the ten rows, under its heading's tab.
    recess(p, QRect(12, 204, 433, 168), 4);
    drawListTab(p, QRectF(14, 193, 215, 16));

    drawFoot(p);
    return img;
}

QImage drawBottomStrip() {
    const int W = 457, H = 6;
    QImage img = canvas(W, H, kDeckBottom);
    QPainter p;
    begin(p, img);
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(196, 196, 210));
    g.setColorAt(0.45, QColor(120, 120, 136));
    g.setColorAt(1, QColor(40, 40, 50));
    p.setPen(Qt::NoPen);
    p.setBrush(gradientBrush(p, g, QRectF(0, 0, W, H)));
    p.drawRoundedRect(QRectF(0, 0, W, H), 3, 3);
    // A lit magenta seam along the middle, fading towards both ends.
    QLinearGradient seam(0, 0, W, 0);
    seam.setColorAt(0, withAlpha(kMagenta, 0));
    seam.setColorAt(0.15, withAlpha(kMagenta, 220));
    seam.setColorAt(0.85, withAlpha(kMagenta, 220));
    seam.setColorAt(1, withAlpha(kMagenta, 0));
    const QRectF seamArea(4, 2, W - 8, 1);
    p.fillRect(seamArea, gradientBrush(p, seam, seamArea));
    p.fillRect(QRectF(2, 0, W - 4, 1), QColor(255, 255, 255, 120));
    return img;
}

}  // namespace mivola::art::detail
