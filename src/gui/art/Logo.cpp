// The name logo, and the logo laid on the working and closing windows.
//
// The logo must have hard edges: the splash window is cut to the runs of its
// non-key pixels, so a pixel blended half-way towards the key colour would
// show as a pink fringe against the desktop. The lettering is therefore
// rendered once as a coverage mask and thresholded; every pixel is then
// painted either exactly the key colour or an opaque logo colour: a dark
// outline one pixel wide round a glassy light-to-magenta body.
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <vector>

#include "gui/art/Artwork.h"
#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art::detail {
namespace {

constexpr int kWidth = 113, kHeight = 25;

// The lettering as a shape in the picture's pixels, fitted into the picture
// less one pixel of outline all round.
QPainterPath lettering() {
    const int W = kWidth, H = kHeight;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(100);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    QPainterPath upright;
    upright.addText(0, 0, f, QStringLiteral("Mivola"));
    // Slanted by a shear of our own rather than an oblique face, which not
    // every system has: the shape, and so the splash window's outline, then
    // depends on the plain bold face only.
    const QPainterPath text = QTransform().shear(-0.2, 0).map(upright);
    // Thicken the strokes so the body keeps some width inside its outline.
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath path = text.united(stroker.createStroke(text)).simplified();
    const QRectF box = path.boundingRect();
    const QRectF target(1, 1, W - 2.0, H - 2.0);
    const double s = std::min(target.width() / box.width(), target.height() / box.height());
    QTransform t;
    t.translate(target.center().x(), target.center().y());
    t.scale(s, s);
    t.translate(-box.center().x(), -box.center().y());
    return t.map(path);
}

// The pixels the lettering covers at least half of, row by row. Coverage at
// four times the size, averaged per pixel, gives a fairer threshold than a
// single sample at the pixel centre.
std::vector<bool> coveredPixels(const QPainterPath& path) {
    const int W = kWidth, H = kHeight;
    const int k = 4;
    QImage big(W * k, H * k, QImage::Format_Grayscale8);
    big.fill(0);
    {
        QPainter bp(&big);
        bp.setRenderHint(QPainter::Antialiasing);
        bp.scale(k, k);
        bp.setPen(Qt::NoPen);
        bp.setBrush(Qt::white);
        bp.drawPath(path);
    }
    std::vector<bool> body(static_cast<size_t>(W * H), false);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sum = 0;
            for (int dy = 0; dy < k; ++dy) {
                const uchar* line = big.constScanLine(y * k + dy);
                for (int dx = 0; dx < k; ++dx) sum += line[x * k + dx];
            }
            body[static_cast<size_t>(y * W + x)] = sum >= 128 * k * k;
        }
    return body;
}

}  // namespace

QImage drawLogo() {
    const int W = kWidth, H = kHeight;
    const std::vector<bool> body = coveredPixels(lettering());
    auto inBody = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < W && y < H && body[static_cast<size_t>(y * W + x)];
    };

    QImage img(W, H, QImage::Format_RGB32);
    img.fill(kKeyColour);
    const QColor outline(48, 0, 56);
    // Glass: a pale upper half over a deeper lower half, split at the middle.
    const int split = H / 2;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (inBody(x, y)) {
                QColor c = y < split ? mix(QColor(255, 255, 255), QColor(255, 196, 255),
                                           static_cast<double>(y) / split)
                                     : mix(QColor(250, 96, 240), QColor(186, 20, 176),
                                           static_cast<double>(y - split) / (H - 1 - split));
                if (c.rgb() == kKeyColour) c = QColor(254, 0, 255);
                img.setPixel(x, y, c.rgb());
                continue;
            }
            // Outside the body: a pixel touching it (eight neighbours) is
            // outline, so the edge is one colour all round.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inBody(x + dx, y + dy)) {
                        img.setPixel(x, y, outline.rgb());
                        dy = dx = 2;
                    }
        }
    return img;
}

void drawLogoOn(QPainter& p, QPoint at) {
    QImage l = logo().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < l.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(l.scanLine(y));
        for (int x = 0; x < l.width(); ++x)
            if (line[x] == kKeyColour) line[x] = 0;
    }
    p.drawImage(at, logoForRatio(l, ratio()));
}

}  // namespace mivola::art::detail
