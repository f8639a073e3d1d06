// The artwork: a dark, softly bevelled skin with magenta accents that match
// the list colours (255,0,255 on black). Everything is painted here with
// QPainter, without randomness, so every run and every screenshot shows the
// same pixels. Pictures are drawn on first use and kept for the whole run;
// the caches are never freed so that no QPixmap outlives the application
// object during static destruction.
#include "gui/art/Artwork.h"

#include <QConicalGradient>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <thread>
#include <vector>

#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art {
namespace {

using namespace detail;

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
    p.setFont(latinFont(9));
    p.setPen(QColor(150, 150, 170, 150));
    p.drawText(QRect(8, 192, 113, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("EDIT"));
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
    p.setFont(latinFont(9));
    p.setPen(QColor(150, 150, 170, 150));
    p.drawText(QRect(8, 290, 253, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("FILE INFO"));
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

// Scale geometry shared by the background and the markers.
constexpr std::array<int, 3> kRowTop = {8, 33, 58};
struct Scale {
    int firstLeft;  // marker left edge at the lowest level
    int step;
    int levels;
};
constexpr std::array<Scale, 3> kScales = {{{87, 16, 11}, {87, 16, 11}, {87, 20, 9}}};

QImage drawControlPanel() {
    const int W = 302, H = 143;
    QImage img = deckCanvas(W, H);
    QPainter p;
    begin(p, img);
    const std::array<QString, 3> names = {QStringLiteral("音量"), QStringLiteral("バランス"),
                                          QStringLiteral("スピード")};
    for (size_t row = 0; row < 3; ++row) {
        const int top = kRowTop[row];
        const double cy = top + kMarkerHeight / 2.0;
        // The rail that holds the row's arrows, scale and marker.
        recess(p, QRect(59, top - 1, 229, kMarkerHeight + 2), 5, QColor(18, 18, 26));
        p.setFont(gothicFont(12));
        shadowText(p, QRectF(4, top, 54, kMarkerHeight), Qt::AlignRight | Qt::AlignVCenter, names[row],
                   kPink);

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
        p.fillRect(QRectF(x0 - 1, cy - 1, x1 - x0 + 2, 2), fill);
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
    // Under the rows: the reset and close buttons' ledge and the name.
    p.fillRect(QRect(8, 81, 286, 1), QColor(0, 0, 0, 150));
    p.fillRect(QRect(8, 82, 286, 1), QColor(255, 255, 255, 36));
    p.fillRect(QRect(8, 115, 286, 1), withAlpha(kMagenta, 110));
    p.setFont(latinFont(9));
    p.setPen(QColor(150, 150, 170, 150));
    p.drawText(QRect(8, 117, 286, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Mivola  CONTROL"));
    return img;
}

QImage drawArrowIndexed(int k) { return drawArrow(k / 2, k % 2 == 1); }

// Caches: built on first use, never freed. The drawing function is a template
// argument so that each set has its own cache. The pictures are drawn as
// images, which any thread may paint (drawAhead does so); the pixmaps made of
// them belong to the GUI thread. A static's first use is guarded, so a
// picture asked for while the other thread draws it is waited for, never
// drawn twice.
template <size_t N, QImage (*Draw)(int)>
const std::array<QImage, N>& drawnSet() {
    static const auto* set = [] {
        auto* s = new std::array<QImage, N>;
        for (size_t k = 0; k < N; ++k) (*s)[k] = Draw(static_cast<int>(k));
        return s;
    }();
    return *set;
}

template <QImage (*Draw)()>
const QImage& drawnOne() {
    static const auto* single = new QImage(Draw());
    return *single;
}

template <size_t N, QImage (*Draw)(int)>
QPixmap pick(int i) {
    static const auto* set = [] {
        auto* s = new std::array<QPixmap, N>;
        for (size_t k = 0; k < N; ++k) (*s)[k] = QPixmap::fromImage(drawnSet<N, Draw>()[k]);
        return s;
    }();
    const size_t k = i >= 0 && static_cast<size_t>(i) < N ? static_cast<size_t>(i) : 0;
    return (*set)[k];
}

template <QImage (*Draw)()>
QPixmap one() {
    static const auto* single = new QPixmap(QPixmap::fromImage(drawnOne<Draw>()));
    return *single;
}

}  // namespace

QPixmap skin() { return one<drawSkin>(); }
QPixmap discFrame(int i) { return pick<4, drawDiscFrame>(i); }
QPixmap fileKind(int i) { return pick<9, drawFileKind>(i); }
QPixmap toggle(int i) { return pick<4, drawToggle>(i); }
QPixmap bottomStrip() { return one<drawBottomStrip>(); }
QPixmap autoButton(int i) { return pick<3, drawAutoButton>(i); }
QImage logo() { return drawnOne<drawLogo>(); }
QImage logoForRatio(const QImage& logo, qreal ratio) {
    if (ratio <= 1.0) return logo;
    QImage big = logo.scaled(static_cast<int>(std::ceil(logo.width() * ratio)),
                             static_cast<int>(std::ceil(logo.height() * ratio)), Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    big.setDevicePixelRatio(ratio);
    return big;
}
QPixmap workingPicture() { return one<drawWorkingPicture>(); }
QPixmap editPanelBackground() { return one<drawEditPanel>(); }
QPixmap noDiskIcon() { return one<drawNoDiskIcon>(); }
QPixmap controlPanelBackground() { return one<drawControlPanel>(); }
QPixmap closingPicture() { return one<drawClosingPicture>(); }
QPixmap infoWindowBackground() { return one<drawInfoWindow>(); }
QPixmap inputDialogBackground() { return one<drawInputDialog>(); }
QPixmap arrow(int direction, bool enabled) {
    return pick<4, drawArrowIndexed>((direction == 1 ? 2 : 0) + (enabled ? 1 : 0));
}
QPixmap marker(int kind) { return pick<3, drawMarker>(kind); }

std::jthread drawAhead() {
    ratio();  // the screens are asked here, on the GUI thread
    // The reverse of the order in which the main window asks for them, so
    // that the two threads meet in the middle; the skin, painted only once
    // the window is on the screen, comes last.
    return std::jthread([] {
        drawnOne<drawLogo>();
        drawnSet<4, drawToggle>();
        drawnSet<3, drawAutoButton>();
        drawnSet<9, drawFileKind>();
        drawnSet<4, drawDiscFrame>();
        drawnOne<drawBottomStrip>();
        drawnOne<drawNoDiskIcon>();
        drawnOne<drawSkin>();
    });
}

}  // namespace mivola::art
