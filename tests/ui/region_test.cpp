// The splash window's shape: one rectangle per run of logo pixels that are
// not the key colour, plus the three single pixels of row 47.
#include <gtest/gtest.h>

#include <QPainter>

#include "Harness.h"
#include "gui/art/Artwork.h"

using namespace mivola;
using namespace mivola::test;

namespace {
// A logo from rows of text: '#' an inked pixel, '.' the key colour.
QImage logoFrom(std::initializer_list<const char*> rows) {
    // The width comes from the first row, and every row is read at that width, so all rows must be
    // the same length.
    const int w = static_cast<int>(std::strlen(*rows.begin()));
    QImage img(w, static_cast<int>(rows.size()), QImage::Format_RGB32);
    int y = 0;
    for (const char* r : rows) {
        // '#' becomes a colour other than the key; any other character becomes the key colour.
        for (int x = 0; x < w; ++x) img.setPixel(x, y, r[x] == '#' ? qRgb(20, 200, 255) : art::kKeyColour);
        ++y;
    }
    return img;
}
}  // namespace

TEST(Region, RunsOfInkBecomeOneRowRectanglesInOrder) {
    const RegionData d = crestRegionRects(logoFrom({
        "#..##",  // runs touching both edges
        ".....",  // nothing
        "#####",  // one run over the whole row
    }));
    // Rectangles are left, top, right, bottom, with right and bottom exclusive: the one-pixel run
    // at (0,0) is {0,0,1,1}. The three row-47 pixels follow the logo's runs whatever the image.
    const std::vector<RegionRect> want = {
        {0, 0, 1, 1}, {3, 0, 5, 1}, {0, 2, 5, 3}, {3, 47, 4, 48}, {230, 47, 231, 48}, {459, 47, 460, 48},
    };
    EXPECT_EQ(d.rects, want);
    EXPECT_EQ(d.dwSize, 32);
    EXPECT_EQ(d.iType, 1);
    // nCount is 6: three runs plus three fixed pixels. nRgnSize 96 is sixteen bytes for each of
    // the six rectangles.
    EXPECT_EQ(d.nCount, 6);
    EXPECT_EQ(d.nRgnSize, 96);
    // The bound covers the fixed pixels too, reaching x 460 and y 48, far beyond the five-pixel
    // logo.
    EXPECT_EQ(d.rcBound, (RegionRect{0, 0, 460, 48}));
}

TEST(Region, TheSplashShowsExactlyTheLogosInk) {
    const QImage logo = art::logo().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(logo.size(), QSize(113, 25));
    const std::optional<QRegion> region = createRegion(crestRegionRects(logo));
    ASSERT_TRUE(region.has_value());
    int outside = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            // Colours are compared without their top byte, so only red, green and blue decide
            // whether a pixel is the key.
            const bool key = (logo.pixel(x, y) & 0xFFFFFF) == (art::kKeyColour & 0xFFFFFF);
            outside += key ? 1 : 0;
            ASSERT_EQ(region->contains(QPoint(x, y)), !key) << x << "," << y;
        }
    EXPECT_GT(outside, 0) << "the logo has a background";
    for (int x : {3, 230, 459}) EXPECT_TRUE(region->contains(QPoint(x, 47)));
    // Points just past each fixed pixel, above one, and past the logo's right edge at x 113 all
    // lie outside.
    for (QPoint p : {QPoint(113, 0), QPoint(4, 47), QPoint(460, 47), QPoint(3, 46), QPoint(200, 30)})
        EXPECT_FALSE(region->contains(p)) << p.x() << "," << p.y();
}

TEST(Region, DataThatIsNoRegionIsRefused) {
    const RegionData good = crestRegionRects(logoFrom({"##"}));
    ASSERT_TRUE(createRegion(good).has_value());
    // Each change breaks one agreement between the header and the rectangles, and createRegion
    // must refuse the result.
    auto broken = [&](auto change) {
        RegionData d = good;
        change(d);
        return !createRegion(d).has_value();
    };
    EXPECT_TRUE(broken([](RegionData& d) { d.nCount += 1; }));
    EXPECT_TRUE(broken([](RegionData& d) { d.nRgnSize = 0; }));
    EXPECT_TRUE(broken([](RegionData& d) { d.iType = 2; }));
    EXPECT_TRUE(broken([](RegionData& d) { d.rects[0].right = 600; }));              // outside the bounds
    EXPECT_TRUE(broken([](RegionData& d) { d.rects[0].right = d.rects[0].left; }));  // empty
}

class RegionFailure : public ShellTest {};

TEST_F(RegionFailure, EndsTheProgramWithItsMessage) {
    RegionData bad = crestRegionRects(art::logo());
    // A zero count is one of the refusals tested above, so createRegion rejects this data.
    bad.nCount = 0;
    modal->answer(platform::Answer::Ok);
    applyCrestRegion(*prog, bad);
    ASSERT_EQ(modal->prompts().size(), 1u);
    const auto& p = modal->prompts()[0];
    EXPECT_EQ(p.text, QStringLiteral("リージョンデータ読み込み失敗！　　　　"));
    EXPECT_EQ(p.title, QStringLiteral("エラー＝強制終了！"));
    EXPECT_EQ(p.icon, platform::Icon::Critical);
    EXPECT_EQ(p.buttons, platform::Buttons::Ok);
    // One critical OK message is enough: after it the program has ended, and both the main window
    // and the splash window are hidden.
    EXPECT_TRUE(prog->ended());
    EXPECT_FALSE(f1().isVisible());
    EXPECT_FALSE(prog->splashWindow->isVisible());
}
