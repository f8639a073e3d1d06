/*
 * Shows the splash crest above the main window, clipped to the logo's shape, and drives the
 * opening animation. load builds a region from the logo's non-key pixels and masks the window with
 * it, then loads the main window, shrinks to the logo strip and starts a 300 ms timer that flashes
 * the main window's caption until the sixth tick emits flashingDone. If the region cannot be built
 * or the mask does not take, a fatal message is shown and the program ends. The blind functions
 * step the main window's height up or down in kBlindSteps steps.
 */
#include "gui/shell/SplashWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "gui/art/Artwork.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/ErrTrap.h"
#include "platform/Session.h"
#include "platform/Waits.h"

namespace mivola {

namespace {
constexpr int kSplashWidth = 461;
constexpr int kSplashLoadHeight = 49;
constexpr int kSplashHeight = 25;  // the logo alone, while the main window is low
constexpr int kFlashTicks = 6;     // the sixth tick ends the flashing
// Blind heights are worked out in twips, 15 to a pixel, and rounded back to pixels.
constexpr int kTwipsPerPixel = 15;
}  // namespace

// For measuring only (bench/startup_bench): MIVOLA_BENCH_NO_ANIMATION=1 opens
// straight to the final window, without the flashing caption and the blind,
// so that a start-up time measures the program rather than its fixed waits.
bool animationSkipped() {
    // Read once on the first call; later changes to the environment are not seen.
    static const bool skip = qEnvironmentVariable("MIVOLA_BENCH_NO_ANIMATION") == QLatin1String("1");
    return skip;
}

// Each row yields one rectangle per run of non-key pixels, compared on RGB only; right and bottom
// are exclusive, so a row "key A A key B" at y gives {1,y,3,y+1} and {4,y,5,y+1}.
RegionData crestRegionRects(const QImage& logo) {
    RegionData d;
    const QImage img = logo.convertToFormat(QImage::Format_RGB32);
    const QRgb key = art::kKeyColour & 0x00FFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            if ((line[x] & 0x00FFFFFF) == key) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < img.width() && (line[x] & 0x00FFFFFF) != key) ++x;
            d.rects.push_back({start, y, x, y + 1});
        }
    }
    // Three single pixels on row 47 are added whatever the logo holds; they must stay inside
    // rcBound, whose right edge is 460.
    for (int x : {3, 230, 459}) d.rects.push_back({x, 47, x + 1, 48});
    d.nCount = static_cast<std::int32_t>(d.rects.size());
    // 16 bytes a rectangle, the figure createRegion checks.
    d.nRgnSize = d.nCount * 16;
    d.rcBound = {0, 0, 460, 48};
    return d;
}

// Any header mismatch, or a rectangle that is empty or outside rcBound, refuses the whole region.
std::optional<QRegion> createRegion(const RegionData& d) {
    if (d.dwSize != 32 || d.iType != 1 || d.nCount <= 0 ||
        d.nCount != static_cast<std::int32_t>(d.rects.size()) || d.nRgnSize != d.nCount * 16)
        return std::nullopt;
    const RegionRect& b = d.rcBound;
    std::vector<QRect> rects;
    rects.reserve(d.rects.size());
    for (const RegionRect& r : d.rects) {
        if (r.right <= r.left || r.bottom <= r.top || r.left < b.left || r.top < b.top || r.right > b.right ||
            r.bottom > b.bottom)
            return std::nullopt;
        // Edges become sizes: {3,47,4,48} gives QRect(3,47,1,1).
        rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

SplashWindow::SplashWindow(Program& program, QWidget* owner) : QWidget(owner), prog_(program) {
    setObjectName(QStringLiteral("SplashWindow"));
    // Borderless, no taskbar entry, owned by the main window; it takes no
    // input and never the focus.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    tmrFLASH = new QTimer(this);
    tmrFLASH->setObjectName(QStringLiteral("tmrFLASH"));
    tmrFLASH->setTimerType(Qt::PreciseTimer);
    connect(tmrFLASH, &QTimer::timeout, this, &SplashWindow::on_tmrFLASH_timeout);
}

void SplashWindow::setHeight(int h) { setFixedSize(kSplashWidth, h); }

void SplashWindow::load() {
    const WindowState& ui = prog_.ui();
    setHeight(kSplashLoadHeight);
    applyCrestRegion(prog_, crestRegionRects(art::logo()));
    // applyCrestRegion may have ended the program; nothing more may be loaded then.
    if (prog_.ended()) return;
    move(ui.windowLeft, ui.windowTop - geometry::CrestOffset);
    prog_.mainWindow->load();
    // Lets the main window's load settle before the splash shrinks to the logo strip and shows.
    platform::processPendingEvents();
    setHeight(kSplashHeight);
    setEnabled(false);
    show();
    if (animationSkipped()) {
        // Zero-delay, so flashingDone is emitted from the event loop after load has returned, not
        // inside it.
        QTimer::singleShot(0, this, [this] { endFlashing(); });
        return;
    }
    tmrFLASH->setInterval(300);
    tmrFLASH->start();
}

void SplashWindow::on_tmrFLASH_timeout() {
    // Ticks 1 to 5 flash the caption; the sixth ends the flashing.
    ++flashCount;
    if (flashCount < kFlashTicks)
        prog_.mainWindow->flashCaption(true);
    else
        endFlashing();
}

void SplashWindow::endFlashing() {
    tmrFLASH->stop();
    prog_.mainWindow->flashCaption(false);
    emit flashingDone();
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, art::logoForRatio(art::logo(), devicePixelRatioF()));
}

void SplashWindow::closeEvent(QCloseEvent* e) {
    tmrFLASH->stop();
    clearMask();
    RegionHandle = QRegion();
    e->accept();
}

void applyCrestRegion(Program& p, const RegionData& data) {
    platform::processPendingEvents();
    const std::optional<QRegion> region = createRegion(data);
    if (!region) {
        MsgBox(p, msg::kRegionDataFailed, platform::Icon::Critical, platform::Buttons::Ok, msg::kFatalTitle);
        platform::processPendingEvents();
        p.endProgram();
        return;
    }
    p.splashWindow->RegionHandle = *region;
    p.splashWindow->setMask(*region);
    p.splashWindow->update();
    // Reading the mask back tells whether the platform took the region as given.
    if (p.splashWindow->mask() != *region) {
        MsgBox(p, msg::kSplashFailed, platform::Icon::Critical, platform::Buttons::Ok, msg::kFatalTitle);
        platform::processPendingEvents();
        p.endProgram();
    }
}

// The step size is rounded to whole twips before being multiplied, so the last step can differ
// from currentHeight by rounding.
int blindHeight(int step, int currentHeight) {
    const int stepTwips = geometry::roundHalfEven(currentHeight * kTwipsPerPixel, kBlindSteps);
    return geometry::roundHalfEven(step * stepTwips, kTwipsPerPixel);
}

void runOpeningBlind(Program& p) {
    // When the animation is skipped the loop runs only the last step: the full height at once,
    // with no waits.
    for (int i = animationSkipped() ? kBlindSteps : 1; i <= kBlindSteps; ++i) {
        p.mainWindow->setHeight(blindHeight(i, p.ui().currentHeight));
        if (!animationSkipped()) platform::waitMs(kBlindStepMs);
    }
}

void runClosingBlind(Program& p) {
    // Runs down to step 1, never to zero height, and waits every step even when the animation is
    // skipped.
    for (int i = kBlindSteps; i >= 1; --i) {
        p.mainWindow->setHeight(blindHeight(i, p.ui().currentHeight));
        platform::waitMs(kBlindStepMs);
    }
}

}  // namespace mivola
