/*
 * Checks the pure placement arithmetic — the centred left and top of the main window and halves
 * rounded to even — and the empty starting state of the window, disk and single-file records.
 */
#include <gtest/gtest.h>

#include "gui/shell/OpenDisk.h"
#include "gui/shell/SingleFile.h"
#include "gui/shell/WindowState.h"

using namespace mivola::geometry;

TEST(Geometry, WindowIsCentredForTheTallHeightWithHalvesToEven) {
    // Screen width 1024 leaves 561, and half of 561 is 280.5, which rounds down to the even 280.
    EXPECT_EQ(windowLeft(1024), 280);  // 561 / 2 = 280.5 -> 280
    EXPECT_EQ(windowLeft(1025), 281);
    EXPECT_EQ(windowLeft(1027), 282);  // 564 / 2
    EXPECT_EQ(windowTop(768), 179);
    EXPECT_EQ(windowTop(1080), 335);
    EXPECT_EQ(roundHalfEven(5, 2), 2);
    // 7 / 2 = 3.5 rounds up to the even 4, while 5 / 2 = 2.5 rounds down to 2.
    EXPECT_EQ(roundHalfEven(7, 2), 4);
    EXPECT_EQ(roundHalfEven(191, 32), 6);  // a blind step of the short window
}

TEST(Geometry, ProgramStateStartsEmpty) {
    const mivola::WindowState ui;
    EXPECT_EQ(ui.currentHeight, ShortHeight);
    const mivola::OpenDisk disk;
    EXPECT_EQ(disk.trackCount(), 0);
    EXPECT_FALSE(disk.isOpen());
    EXPECT_TRUE(disk.path().isEmpty());
    // Every slot, from 1 to kMaxTracks, starts with genre 0.
    for (int slot = 1; slot <= mivola::OpenDisk::kMaxTracks; ++slot)
        EXPECT_EQ(disk.tag(slot).genre(), 0) << slot;
    const mivola::SingleFile single;
    EXPECT_EQ(single.tag().genre(), 0);
}
