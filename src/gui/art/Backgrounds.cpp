// The backgrounds of the windows besides the main one: the working and
// closing windows, the edit panel, the file information window, the input
// dialog and the control panel, all on the brushed deck: the panels sink
// wells where their controls sit, the two small windows carry the logo.
#include <QCoreApplication>
#include <QLinearGradient>
#include <array>

#include "gui/art/Artwork.h"
#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art::detail {
namespace {

// A panel's name, faint at the right end of its foot, as on a maker's plate.
void drawFootName(QPainter& p, const QRect& r, const QString& name) {
    p.setFont(latinFont(9));
    p.setPen(QColor(150, 150, 170, 150));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, name);
}

}  // namespace

// ---- the working window ------------------------------------------------------

QImage drawWorkingPicture() {
    const int W = 300, H = 64;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    bevelOutline(p, QRectF(0, 0, W, H), 0, QColor(200, 200, 220), QColor(0, 0, 0));
    drawLogoOn(p, QPoint(10, 8));
    // A row of lit and unlit cells under the logo: work in progress.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 11; ++i)
        p.fillRect(QRect(12 + i * 10, 42, 7, 7), i < 6 ? QColor(255, 0, 255) : QColor(90, 30, 96));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(QRect(134, 8, 1, 48), QColor(0, 0, 0, 150));
    p.fillRect(QRect(135, 8, 1, 48), QColor(255, 255, 255, 40));
    p.setFont(gothicFont(13));
    shadowText(p, QRectF(146, 10, 150, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ディスクを更新中です。"), QColor(255, 255, 255));
    shadowText(p, QRectF(146, 34, 150, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("しばらくお待ち下さい…"), kPink);
    return img;
}

// ---- the edit panel ----------------------------------------------------------

QImage drawEditPanel() {
    const int W = 134, H = 210;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    // Wells under the button groups: making disks, arranging tracks, closing.
    recess(p, QRect(4, 4, 121, 57), 5);
    recess(p, QRect(4, 60, 121, 81), 5);
    recess(p, QRect(4, 140, 121, 41), 5);
    p.fillRect(QRect(8, 190, 113, 1), withAlpha(kMagenta, 120));
    drawFootName(p, QRect(8, 192, 113, 14), QStringLiteral("EDIT"));
    return img;
}

// ---- the closing window, the file information window, the input dialog --------

QImage drawClosingPicture() {
    const int W = 300, H = 64;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    bevelOutline(p, QRectF(0, 0, W, H), 0, QColor(200, 200, 220), QColor(0, 0, 0));
    drawLogoOn(p, QPoint(8, 5));
    // The cancel button (200, 28) and the red notice (80, 36) come later in
    // the lower part; the name and version keep to the left below the logo,
    // the ending line to the right above the button.
    p.setFont(gothicFont(11));
    const QString name = QStringLiteral("ミヴォラ");
    const QString version = QCoreApplication::applicationVersion();
    shadowText(p, QRectF(10, 33, 68, 14), Qt::AlignLeft | Qt::AlignVCenter, name, QColor(220, 220, 232));
    if (!version.isEmpty()) {
        p.setFont(latinFont(9, false));
        shadowText(p, QRectF(10, 47, 68, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Ver ") + version, QColor(170, 170, 186));
    }
    p.setFont(gothicFont(13));
    shadowText(p, QRectF(128, 4, 166, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("ソフトを終了します…"), kPink);
    p.fillRect(QRect(128, 24, 166, 1), withAlpha(kMagenta, 120));
    return img;
}

QImage drawInfoWindow() {
    const int W = 269, H = 311;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    recess(p, QRect(5, 5, 255, 23), 4);                        // the kind line
    recess(p, QRect(5, 29, 255, 88), 5);                       // size, time, rate, bits, channels
    recess(p, QRect(196, 52, 46, 35), 4, QColor(24, 24, 32));  // the file-kind picture
    p.fillRect(QRect(8, 121, 253, 1), withAlpha(kMagenta, 110));
    recess(p, QRect(5, 125, 255, 23), 4);   // the tag section's head
    recess(p, QRect(5, 150, 255, 103), 5);  // the tag fields
    p.fillRect(QRect(8, 287, 253, 1), withAlpha(kMagenta, 110));
    drawFootName(p, QRect(8, 290, 253, 14), QStringLiteral("FILE INFO"));
    return img;
}

QImage drawInputDialog() {
    const int W = 437, H = 117;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    recess(p, QRect(8, 4, 327, 54), 5);                           // captions and the two fields
    recess(p, QRect(339, 4, 83, 81), 5);                          // confirm and cancel
    p.fillRect(QRect(16, 82, 321, 1), withAlpha(kMagenta, 130));  // under the help line
    return img;
}

// ---- the control panel -------------------------------------------------------

namespace {

// The scales' geometry, which Artwork.h gives for placing the markers.
constexpr std::array<int, 3> kRowTop = {8, 33, 58};
struct Scale {
    int firstLeft;  // marker left edge at the lowest level
    int step;
    int levels;
};
constexpr std::array<Scale, 3> kScales = {{{87, 16, 11}, {87, 16, 11}, {87, 20, 9}}};

// A row's scale: the groove the marker runs in, and a tick for every level.
void drawScale(QPainter& p, size_t row) {
    const double cy = kRowTop[row] + kMarkerHeight / 2.0;
    const Scale& s = kScales[row];
    const double x0 = s.firstLeft + kMarkerWidth / 2.0;
    const double x1 = x0 + s.step * (s.levels - 1);
    // Groove.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRoundedRect(QRectF(x0 - 3, cy - 2, x1 - x0 + 6, 4), 2, 2);
    p.fillRect(QRectF(x0 - 2, cy + 2, x1 - x0 + 4, 1), QColor(255, 255, 255, 40));
    // Magenta fill of the groove from the middle (balance, speed) or from
    // the low end (volume): the scale's direction at a glance.
    QLinearGradient fill(x0, 0, x1, 0);
    if (row == 0) {
        fill.setColorAt(0, withAlpha(kMagenta, 30));
        fill.setColorAt(1, withAlpha(kMagenta, 200));
    } else {
        fill.setColorAt(0, withAlpha(kMagenta, 150));
        fill.setColorAt(0.5, withAlpha(kMagenta, 25));
        fill.setColorAt(1, withAlpha(kMagenta, 150));
    }
    const QRectF lit(x0 - 1, cy - 1, x1 - x0 + 2, 2);
    p.fillRect(lit, gradientBrush(p, fill, lit));
    // Ticks above and below the groove; the middle and the ends longer.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int l = 0; l < s.levels; ++l) {
        const int x = s.firstLeft + kMarkerWidth / 2 + s.step * l;
        const bool major = l == 0 || l == s.levels - 1 || (row > 0 && 2 * l == s.levels - 1);
        const int len = major ? 5 : 3;
        const QColor c = major ? QColor(220, 200, 230) : QColor(140, 130, 160);
        p.fillRect(QRect(x, static_cast<int>(cy) - 5 - len + 1, 1, len), c);
        p.fillRect(QRect(x, static_cast<int>(cy) + 5, 1, len), c);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
}

}  // namespace

QImage drawControlPanel() {
    const int W = 302, H = 143;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    const std::array<QString, 3> names = {QStringLiteral("音量"), QStringLiteral("バランス"),
                                          QStringLiteral("スピード")};
    for (size_t row = 0; row < 3; ++row) {
        const int top = kRowTop[row];
        // The rail that holds the row's arrows, scale and marker.
        recess(p, QRect(59, top - 1, 229, kMarkerHeight + 2), 5, QColor(18, 18, 26));
        p.setFont(gothicFont(12));
        shadowText(p, QRectF(4, top, 54, kMarkerHeight), Qt::AlignRight | Qt::AlignVCenter, names[row],
                   kPink);
        drawScale(p, row);
    }
    // Under the rows: the reset and close buttons' ledge and the name.
    p.fillRect(QRect(8, 81, 286, 1), QColor(0, 0, 0, 150));
    p.fillRect(QRect(8, 82, 286, 1), QColor(255, 255, 255, 36));
    p.fillRect(QRect(8, 115, 286, 1), withAlpha(kMagenta, 110));
    drawFootName(p, QRect(8, 117, 286, 14), QStringLiteral("Mivola  CONTROL"));
    return img;
}

}  // namespace mivola::art::detail
