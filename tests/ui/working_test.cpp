// The working window: centred on the main window, dragged with the left
// button only.
#include <gtest/gtest.h>

#include "Harness.h"
#include "gui/shell/WorkingWindow.h"

using namespace mivola;
using namespace mivola::test;

// The fixture adds nothing to the shell harness.
class WorkingWindowTest : public ShellTest {};

TEST_F(WorkingWindowTest, OpensCentredAndDragsWithTheLeftButtonOnly) {
    loadAndOpen();
    WorkingWindow& w = *prog->workingWindow;
    w.showWorking();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(300, 64));
    // Centres are compared within one pixel to allow for rounding when the sizes differ by an odd
    // amount.
    EXPECT_NEAR(w.frameGeometry().center().x(), f1().frameGeometry().center().x(), 1);
    EXPECT_NEAR(w.frameGeometry().center().y(), f1().frameGeometry().center().y(), 1);

    // A left drag from (10,10) to (30,25) moves the window by (20,15). A right-button drag, or a
    // left drag while the right button is also held, must not move it.
    struct Case {
        Qt::MouseButton pressed;
        Qt::MouseButtons held;
        QPoint offset;
    } cases[] = {
        {Qt::LeftButton, Qt::LeftButton, {20, 15}},
        {Qt::RightButton, Qt::RightButton, {0, 0}},
        {Qt::LeftButton, Qt::LeftButton | Qt::RightButton, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPoint start = w.pos();
        press(&w, c.pressed, {10, 10});
        drag(&w, c.held, {30, 25});
        EXPECT_EQ(w.pos() - start, c.offset) << static_cast<int>(c.held);
        // Each press is released so the next case starts with no button down.
        release(&w, c.pressed, {30, 25});
    }
    w.hideWorking();
    EXPECT_FALSE(w.isVisible());
}
