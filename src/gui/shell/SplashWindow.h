#pragma once
// The splash window: a borderless window cut to the outline of the name logo.
// It appears above where the main window will unroll, flashes the main
// window's caption five times, runs the opening blind and then stays above
// the main window's top-left corner as its crest. Also here: the blinds that
// roll the main window down and up, shared with the closing sequence.

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QTimer;

namespace mivola {

class Program;

// A region as a header and a list of one-row rectangles; right and bottom are
// exclusive. The layout follows the platform's region data: a 32-byte header
// (size, kind 1 = rectangles, count, size of the list, bounds) and 16 bytes
// per rectangle.
struct RegionRect {
    std::int32_t left, top, right, bottom;
    bool operator==(const RegionRect&) const = default;
};
struct RegionData {
    std::int32_t dwSize = 32;
    std::int32_t iType = 1;
    std::int32_t nCount = 0;
    std::int32_t nRgnSize = 0;
    RegionRect rcBound{0, 0, 0, 0};
    std::vector<RegionRect> rects;
};

// The splash window's shape: for each row of the logo one rectangle per run
// of pixels that are not the key colour, then the three single pixels of row
// 47 that mark the crest's bottom edge.
RegionData crestRegionRects(const QImage& logo);
// The region the data describes, or none when the data is not a valid region.
std::optional<QRegion> createRegion(const RegionData& data);

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(Program& program, QWidget* owner);

    QTimer* tmrFLASH = nullptr;
    int flashCount = 0;
    QRegion RegionHandle;

    // The Load event: the start sequence.
    void load();
    void setHeight(int h);

    void on_tmrFLASH_timeout();
    // Ends the flashing: the caption back to its normal look.
    void endFlashing();

signals:
    // The caption has flashed its five times (or the animation is skipped):
    // the opening sequence may run.
    void flashingDone();

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    Program& prog_;
};

// Builds the region from the data and applies it to the splash window; ends
// the program when either fails.
void applyCrestRegion(Program& p, const RegionData& data);
// Whether the start skips its animations (the blinds, the flashing).
bool animationSkipped();

// The main window's height at step i (1..32) of a blind towards
// currentHeight: the step is currentHeight / 32 in twips (15 to the pixel)
// rounded half to even, so the last step may overshoot by a pixel.
int blindHeight(int step, int currentHeight);
inline constexpr int kBlindSteps = 32;
inline constexpr int kBlindStepMs = 30;
inline constexpr int kBlindPauseMs = 200;
// The crest's height once the opening blind has run.
inline constexpr int kCrestHeight = 49;

// Unrolls the main window from its caption to CurrentHeight.
void runOpeningBlind(Program& p);
// Rolls the main window up from CurrentHeight; the caller then sets
// CaptionHeight and waits kBlindPauseMs.
void runClosingBlind(Program& p);

}  // namespace mivola
