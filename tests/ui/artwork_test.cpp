// The artwork's sizes, the pictures that must tell states apart, and the
// logo's hard edges. A contact sheet of every picture, to look at, is made by
// scripts/art-sheet (tests/tools/art_sheet.cpp).
#include "gui/art/Artwork.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>

namespace art = mivola::art;

namespace {

QImage rgb(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

// Pictures of one set must all differ, or a state would not show.
void expectAllDifferent(const std::vector<QImage>& set, const char* what) {
    for (size_t a = 0; a < set.size(); ++a)
        for (size_t b = a + 1; b < set.size(); ++b)
            EXPECT_NE(set[a], set[b]) << what << " " << a << " and " << b;
}

}  // namespace

TEST(Artwork, EveryPictureHasTheSizeItsPlaceNeeds) {
    struct Case {
        const char* name;
        QSize size;
        QSize expected;
    };
    std::vector<Case> cases = {
        {"skin", art::skin().size(), {463, 410}},
        {"bottom strip", art::bottomStrip().size(), {457, 6}},
        {"logo", art::logo().size(), {113, 25}},
        {"working picture", art::workingPicture().size(), {300, 64}},
        {"edit panel", art::editPanelBackground().size(), {134, 210}},
        {"no-disk icon", art::noDiskIcon().size(), {32, 32}},
        {"control panel", art::controlPanelBackground().size(), {302, 143}},
        {"closing picture", art::closingPicture().size(), {300, 64}},
        {"information window", art::infoWindowBackground().size(), {269, 311}},
        {"input dialog", art::inputDialogBackground().size(), {437, 117}},
    };
    for (int i = 0; i < 4; ++i) cases.push_back({"disc frame", art::discFrame(i).size(), {49, 46}});
    for (int i = 0; i < 9; ++i) cases.push_back({"file kind", art::fileKind(i).size(), {38, 27}});
    for (int i = 0; i < 4; ++i) cases.push_back({"toggle", art::toggle(i).size(), {44, 12}});
    for (int i = 0; i < 3; ++i) cases.push_back({"AUTO button", art::autoButton(i).size(), {49, 17}});
    for (int i = 0; i < 3; ++i)
        cases.push_back({"marker", art::marker(i).size(), {art::kMarkerWidth, art::kMarkerHeight}});
    for (int d = 0; d < 2; ++d)
        for (bool on : {false, true}) cases.push_back({"arrow", art::arrow(d, on).size(), {16, 16}});
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.name;
}

TEST(Artwork, PicturesThatShowStatesAllDiffer) {
    std::vector<QImage> discs, kinds, toggles, autos, markers, arrows;
    for (int i = 0; i < 4; ++i) discs.push_back(rgb(art::discFrame(i)));
    for (int i = 0; i < 9; ++i) kinds.push_back(rgb(art::fileKind(i)));
    for (int i = 0; i < 4; ++i) toggles.push_back(rgb(art::toggle(i)));
    for (int i = 0; i < 3; ++i) autos.push_back(rgb(art::autoButton(i)));
    for (int i = 0; i < 3; ++i) markers.push_back(rgb(art::marker(i)));
    for (int d = 0; d < 2; ++d)
        for (bool on : {false, true}) arrows.push_back(rgb(art::arrow(d, on)));
    expectAllDifferent(discs, "disc frames");
    expectAllDifferent(kinds, "file kinds");
    expectAllDifferent(toggles, "toggles");
    expectAllDifferent(autos, "AUTO buttons");
    expectAllDifferent(markers, "markers");
    expectAllDifferent(arrows, "arrows");

    // An index out of range falls back to the set's first picture instead of
    // reading past the set.
    EXPECT_EQ(rgb(art::fileKind(9)), kinds[0]);
    EXPECT_EQ(rgb(art::fileKind(-1)), kinds[0]);
    EXPECT_EQ(rgb(art::discFrame(4)), discs[0]);
}

// The splash window is cut to the logo's non-key runs: a pixel blended towards
// the key colour at an edge would stay inside the window as a pink fringe.
TEST(Artwork, LogoIsKeyColourOrLogoWithOneEdgeColour) {
    const QImage logo = art::logo();
    ASSERT_FALSE(logo.hasAlphaChannel());
    const int w = logo.width(), h = logo.height();
    auto key = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h || (logo.pixel(x, y) | 0xFF000000) == art::kKeyColour;
    };
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_TRUE(key(x, y));

    QSet<QRgb> edgeColours;
    int logoPixels = 0, left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (key(x, y)) continue;
            ++logoPixels;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            if (key(x - 1, y) || key(x + 1, y) || key(x, y - 1) || key(x, y + 1))
                edgeColours.insert(logo.pixel(x, y) | 0xFF000000);
        }
    EXPECT_EQ(edgeColours.size(), 1) << "edge pixels blend into the key colour";
    // The lettering fills the crest: most of the width and height, with key
    // colour between the letters.
    EXPECT_LE(left, 4);
    EXPECT_GE(right, w - 5);
    EXPECT_LE(top, 3);
    EXPECT_GE(bottom, h - 4);
    EXPECT_GT(logoPixels, w * h / 5);
    EXPECT_LT(logoPixels, w * h * 4 / 5);
}
