#pragma once
// What every picture of the artwork is painted with: the palette, canvases
// at the screens' pixel ratio, the fonts, and the bevelled shapes the skin,
// the buttons and the badges are built from. Inside gui/art only; the
// windows take finished pictures from Artwork.h.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGradient>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>

namespace mivola::art::detail {

// ---- palette ---------------------------------------------------------------

inline const QColor kMagenta(255, 0, 255);
inline const QColor kPink(255, 128, 255);
inline const QColor kDeckTop(52, 52, 64);
inline const QColor kDeckBottom(28, 28, 36);
inline const QColor kWell(14, 14, 20);  // the floor of recessed areas

QColor withAlpha(QColor c, int a);
QColor mix(const QColor& a, const QColor& b, double t);

// ---- canvases and fonts ----------------------------------------------------

// Pictures are drawn for the screens' device pixel ratio (2 on a HiDPI screen
// or at QT_SCALE_FACTOR=2), so they stay sharp where a picture of 1:1 would
// be enlarged; every size and coordinate in the drawings stays in window
// pixels. The screens are asked once, on first use, which must be on the GUI
// thread.
qreal ratio();

QImage canvas(int w, int h, QColor fill = Qt::transparent);

// Small texts are hinted fully so that strokes land on whole pixels and stay
// sharp at 1:1.
QFont latinFont(int px, bool bold = true);
QFont gothicFont(int px, bool bold = false);

// Starts painting on a canvas with every smoothing the pictures rely on.
void begin(QPainter& p, QImage& img);

// Text with a one-pixel drop shadow: keeps light lettering legible on the
// glossy, mid-toned faces of badges and buttons.
void shadowText(QPainter& p, const QRectF& r, int flags, const QString& text, QColor fg,
                QColor shadow = QColor(0, 0, 0, 170));

// ---- gradients -------------------------------------------------------------

// A linear, radial (with its focal point) or conical gradient in the
// painter's coordinates, padded at its ends, as a brush of pixels drawn here
// for `area` (in the painter's coordinates; it must cover what is filled or
// stroked with the brush, which repeats beyond it), aligned to the device's
// pixels. The raster engine would keep a colour table for each of the last
// 60 gradients it painted for the rest of the run; the art paints about that
// many, once, so it draws them itself. The stops are blended in
// premultiplied colour, as the raster engine blends them.
QBrush gradientBrush(const QPainter& p, const QGradient& g, const QRectF& area);

// ---- bevels ----------------------------------------------------------------

// Outline of a rounded rectangle lit from above: light along the top, dark
// along the bottom. Raised faces use (light, dark), recesses the reverse.
void bevelOutline(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom);

// A sunken well: darker floor, shadow on the upper edge, light on the lower.
void recess(QPainter& p, const QRect& r, double radius, QColor floor = kWell);

// A raised plate with a soft vertical gradient and a glossy upper half.
void plate(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom, bool gloss = true);

// Faint horizontal brushing over a vertical gradient: the metal of the decks.
void brushedDeck(QPainter& p, const QRect& r, QColor top, QColor bottom);

// A panel's face: the brushed deck filling the whole picture, which every
// window background starts from.
QImage deckCanvas(int w, int h);

}  // namespace mivola::art::detail
