// The artwork: a dark, softly bevelled skin with magenta accents that match
// the list colours (255,0,255 on black), painted by the files beside this
// one (Painting.h holds what they share, Pictures.h what each draws). Here
// the pictures are drawn on first use and kept for the whole run; the caches
// are never freed so that no QPixmap outlives the application object during
// static destruction.
#include "gui/art/Artwork.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <thread>
#include <utility>

#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art {
namespace {

using namespace detail;

QImage drawArrowIndexed(int k) { return drawArrow(k / 2, k % 2 == 1); }

// Caches: built on first use, never freed. The drawing function is a template
// argument so that each set has its own cache. The pictures are drawn as
// images, which any thread may paint (drawAhead does so); the pixmaps made of
// them belong to the GUI thread. A static's first use is guarded, so a
// picture asked for while the other thread draws it is waited for, never
// drawn twice. A pixmap takes its image's pixels over (the image is moved
// in, and the raster pixmap keeps the buffer), so no picture is held twice:
// the skin alone is three quarters of a megabyte.
template <size_t N, QImage (*Draw)(int)>
std::array<QImage, N>& drawnSet() {
    static auto* set = [] {
        auto* s = new std::array<QImage, N>;
        for (size_t k = 0; k < N; ++k) (*s)[k] = Draw(static_cast<int>(k));
        return s;
    }();
    return *set;
}

template <QImage (*Draw)()>
QImage& drawnOne() {
    static auto* single = new QImage(Draw());
    return *single;
}

template <size_t N, QImage (*Draw)(int)>
QPixmap pick(int i) {
    static const auto* set = [] {
        auto* s = new std::array<QPixmap, N>;
        for (size_t k = 0; k < N; ++k) (*s)[k] = QPixmap::fromImage(std::move(drawnSet<N, Draw>()[k]));
        return s;
    }();
    const size_t k = i >= 0 && static_cast<size_t>(i) < N ? static_cast<size_t>(i) : 0;
    return (*set)[k];
}

template <QImage (*Draw)()>
QPixmap one() {
    static const auto* single = new QPixmap(QPixmap::fromImage(std::move(drawnOne<Draw>())));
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
