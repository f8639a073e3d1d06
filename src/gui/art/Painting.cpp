// Everything here paints with QPainter and nothing else, without randomness,
// so every run and every screenshot shows the same pixels.
#include "gui/art/Painting.h"

#include <QConicalGradient>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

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

// ---- gradients -------------------------------------------------------------

namespace {

struct Stop {
    double at;
    std::array<double, 4> rgba;  // premultiplied, 0..65535
};

std::vector<Stop> premultipliedStops(const QGradient& g) {
    std::vector<Stop> stops;
    for (const QGradientStop& s : g.stops()) {
        const QRgba64 c = s.second.rgba64().premultiplied();
        stops.push_back({s.first, {double(c.red()), double(c.green()), double(c.blue()), double(c.alpha())}});
    }
    return stops;
}

// The colour at t, padded: before the first stop the first colour, after
// the last the last one.
QRgba64 colourAt(const std::vector<Stop>& stops, double t) {
    if (stops.empty()) return QRgba64::fromRgba64(0);
    auto pack = [](const std::array<double, 4>& v) {
        auto c = [](double x) { return static_cast<quint16>(std::clamp(x + 0.5, 0.0, 65535.0)); };
        const quint16 a = c(v[3]);
        return QRgba64::fromRgba64(std::min(c(v[0]), a), std::min(c(v[1]), a), std::min(c(v[2]), a), a);
    };
    if (!(t > stops.front().at)) return pack(stops.front().rgba);
    if (t >= stops.back().at) return pack(stops.back().rgba);
    size_t i = 1;
    while (stops[i].at < t) ++i;
    const Stop& a = stops[i - 1];
    const Stop& b = stops[i];
    const double span = b.at - a.at;
    const double f = span > 0 ? (t - a.at) / span : 1.0;
    std::array<double, 4> v{};
    for (size_t k = 0; k < 4; ++k) v[k] = a.rgba[k] + (b.rgba[k] - a.rgba[k]) * f;
    return pack(v);
}

// Where a point of the painter's coordinates lies along the gradient (0 at
// its start, 1 at its end, before padding).
double positionOf(const QGradient& g, QPointF pt) {
    switch (g.type()) {
        case QGradient::LinearGradient: {
            const auto& l = static_cast<const QLinearGradient&>(g);
            const QPointF d = l.finalStop() - l.start();
            const double len2 = d.x() * d.x() + d.y() * d.y();
            if (len2 <= 0) return 0;
            const QPointF v = pt - l.start();
            return (v.x() * d.x() + v.y() * d.y()) / len2;
        }
        case QGradient::RadialGradient: {
            // The circle through pt of the family whose centre runs from the
            // focal point (radius 0) to the centre (the full radius): t of
            // |pt - f - t e| = t r, with e = centre - focal point.
            const auto& r = static_cast<const QRadialGradient&>(g);
            const double radius = r.radius();
            if (radius <= 0) return 1;
            const QPointF f = r.focalPoint();
            const QPointF e = r.center() - f;
            const QPointF d = pt - f;
            const double a = e.x() * e.x() + e.y() * e.y() - radius * radius;
            const double b = d.x() * e.x() + d.y() * e.y();
            const double dd = d.x() * d.x() + d.y() * d.y();
            if (std::abs(a) < 1e-9) return b > 0 ? dd / (2 * b) : 1;
            return (b - std::sqrt(std::max(0.0, b * b - a * dd))) / a;
        }
        case QGradient::ConicalGradient: {
            // Counter-clockwise from the start angle, once round.
            const auto& c = static_cast<const QConicalGradient&>(g);
            const QPointF d = pt - c.center();
            const double deg = std::atan2(-d.y(), d.x()) * 180.0 / std::numbers::pi - c.angle();
            const double t = deg / 360.0;
            return t - std::floor(t);
        }
        default:
            return 0;
    }
}

// The painter's own gradients look their colours up in a table of 1024
// steps from 0 to 1, at t * 1023 rounded; taking t to the same step keeps
// the pictures as they were to the last bit in most places.
double onTableStep(double t) {
    if (!(t > 0)) return t;
    if (t >= 1) return t;
    return std::floor(t * 1023 + 0.5) / 1023;
}

}  // namespace

QBrush gradientBrush(const QPainter& p, const QGradient& g, const QRectF& area) {
    // Other modes and spreads the art does not use: the painter's own.
    if (g.coordinateMode() != QGradient::LogicalMode ||
        (g.type() != QGradient::ConicalGradient && g.spread() != QGradient::PadSpread))
        return QBrush(g);
    const QTransform toDevice = p.combinedTransform();
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    if (!invertible) return QBrush(g);
    // A pixel of margin all round for the antialiased edge.
    const QRect dev = toDevice.mapRect(area).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Sixteen bits a channel, so that the painter blends it as finely as it
    // blends a gradient of its own.
    QImage tex(std::max(1, dev.width()), std::max(1, dev.height()), QImage::Format_RGBA64_Premultiplied);
    const std::vector<Stop> stops = premultipliedStops(g);
    for (int y = 0; y < tex.height(); ++y) {
        auto* line = reinterpret_cast<QRgba64*>(tex.scanLine(y));
        for (int x = 0; x < tex.width(); ++x) {
            const QPointF at = toLogical.map(QPointF(dev.x() + x + 0.5, dev.y() + y + 0.5));
            line[x] = colourAt(stops, onTableStep(positionOf(g, at)));
        }
    }
    QBrush brush(tex);
    // Texel (0, 0) lands on the device pixel dev.topLeft(), whatever the
    // painter's transformation.
    brush.setTransform(QTransform::fromTranslate(dev.x(), dev.y()) * toLogical);
    return brush;
}

// ---- bevels ----------------------------------------------------------------

void bevelOutline(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(gradientBrush(p, g, r), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void recess(QPainter& p, const QRect& r, double radius, QColor floor) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, floor.darker(130));
    g.setColorAt(1, floor.lighter(125));
    p.setPen(Qt::NoPen);
    p.setBrush(gradientBrush(p, g, QRectF(r)));
    p.drawRoundedRect(QRectF(r), radius, radius);
    bevelOutline(p, QRectF(r), radius, QColor(0, 0, 0, 200), QColor(255, 255, 255, 46));
}

void plate(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom, bool gloss) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(gradientBrush(p, g, r));
    p.drawRoundedRect(r, radius, radius);
    if (gloss) {
        QLinearGradient s(r.topLeft(), QPointF(r.left(), r.center().y()));
        s.setColorAt(0, QColor(255, 255, 255, 90));
        s.setColorAt(1, QColor(255, 255, 255, 18));
        QRectF upper(r.left() + 1, r.top() + 1, r.width() - 2, r.height() / 2 - 1);
        p.setBrush(gradientBrush(p, s, upper));
        p.drawRoundedRect(upper, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }
    bevelOutline(p, r, radius, top.lighter(170), bottom.darker(190));
}

void brushedDeck(QPainter& p, const QRect& r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, gradientBrush(p, g, QRectF(r)));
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
