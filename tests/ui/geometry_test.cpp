#include <gtest/gtest.h>

#include "gui/shell/SharedState.h"

using namespace mivola::geometry;

TEST(Geometry, WindowIsCentredForTheTallHeightWithHalvesToEven) {
    EXPECT_EQ(windowLeft(1024), 280);  // 561 / 2 = 280.5 -> 280
    EXPECT_EQ(windowLeft(1025), 281);
    EXPECT_EQ(windowLeft(1027), 282);  // 564 / 2
    EXPECT_EQ(windowTop(768), 179);
    EXPECT_EQ(windowTop(1080), 335);
    EXPECT_EQ(roundHalfEven(5, 2), 2);
    EXPECT_EQ(roundHalfEven(7, 2), 4);
    EXPECT_EQ(roundHalfEven(191, 32), 6);  // a blind step of the short window
}

TEST(Geometry, SharedStateStartsEmpty) {
    mivola::SharedState s;
    EXPECT_EQ(s.ui.currentHeight, ShortHeight);
    EXPECT_EQ(s.disk.trackCount, 0);
    EXPECT_FALSE(s.disk.open);
    EXPECT_TRUE(s.disk.path.isEmpty());
    for (const auto& t : s.tags) EXPECT_EQ(t.genre(), 0);
}
