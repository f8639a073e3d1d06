// Everything here paints with QPainter and nothing else, without randomness,
// so every run and every screenshot shows the same pixels.
#include "gui/art/Painting.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <algorithm>
#include <cmath>

namespace mivola::art::detail {

// ---- palette ---------------------------------------------------------------

QColor withAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// ---- canvases and fonts ----------------------------------------------------

qreal ratio() {
    static const qreal r = qApp != nullptr ? std::max<qreal>(1.0, qApp->devicePixelRatio()) : 1.0;
    return r;
}

QImage canvas(int w, int h, QColor fill) {
    const qreal r = ratio();
    QImage img(static_cast<int>(std::ceil(w * r)), static_cast<int>(std::ceil(h * r)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(r);
    img.fill(fill);
    return img;
}

QFont latinFont(int px, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont gothicFont(int px, bool bold) {
    QFont f(QStringLiteral("IPAPGothic"));
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(px);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void begin(QPainter& p, QImage& img) {
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

void shadowText(QPainter& p, const QRectF& r, int flags, const QString& text, QColor fg, QColor shadow) {
    p.setPen(shadow);
    p.drawText(r.translated(1, 1), flags, text);
    p.setPen(fg);
    p.drawText(r, flags, text);
}

// ---- bevels ----------------------------------------------------------------

void bevelOutline(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QBrush(g), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void recess(QPainter& p, const QRect& r, double radius, QColor floor) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, floor.darker(130));
    g.setColorAt(1, floor.lighter(125));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r), radius, radius);
    bevelOutline(p, QRectF(r), radius, QColor(0, 0, 0, 200), QColor(255, 255, 255, 46));
}

void plate(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom, bool gloss) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    if (gloss) {
        QLinearGradient s(r.topLeft(), QPointF(r.left(), r.center().y()));
        s.setColorAt(0, QColor(255, 255, 255, 90));
        s.setColorAt(1, QColor(255, 255, 255, 18));
        p.setBrush(s);
        QRectF upper(r.left() + 1, r.top() + 1, r.width() - 2, r.height() / 2 - 1);
        p.drawRoundedRect(upper, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }
    bevelOutline(p, r, radius, top.lighter(170), bottom.darker(190));
}

void brushedDeck(QPainter& p, const QRect& r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // A fixed, irregular-looking pattern of lighter and darker lines,
        // derived from the row number only.
        int k = (y * 7 + (y / 3) * 5) % 11;
        if (k < 3)
            p.fillRect(QRect(r.left(), y, r.width(), 1), QColor(255, 255, 255, 5 + k * 2));
        else if (k > 8)
            p.fillRect(QRect(r.left(), y, r.width(), 1), QColor(0, 0, 0, 16));
    }
    // Edge light on top and left, like a plate cut from one sheet.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(255, 255, 255, 40));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), QColor(255, 255, 255, 22));
}

QImage deckCanvas(int w, int h) {
    QImage img = canvas(w, h, kDeckBottom);
    QPainter p;
    begin(p, img);
    brushedDeck(p, QRect(0, 0, w, h), kDeckTop, kDeckBottom);
    p.end();
    return img;
}

}  // namespace mivola::art::detail
