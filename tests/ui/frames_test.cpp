// The main window's owned windows keep their places against it: a window
// manager that moves the main window takes the open panels and the crest
// along, and the crest goes and comes back with the minimised window.
#include <gtest/gtest.h>

#include <QPushButton>

#include "Harness.h"
#include "gui/shell/WorkingWindow.h"

using namespace mivola;
using namespace mivola::test;

class FramesTest : public ShellTest {};

TEST_F(FramesTest, MovingTheMainWindowTakesItsOpenWindowsAlong) {
    loadAndOpen();
    prog->splashWindow->show();
    button(f1(), "cmdEDIT")->click();
    prog->workingWindow->show();
    prog->workingWindow->move(300, 240);
    const QPoint panelAt = f3().pos();

    f1().move(f1().pos() + QPoint(70, -40));
    EXPECT_EQ(f3().pos(), panelAt + QPoint(70, -40)) << "the edit panel stayed behind";
    EXPECT_EQ(f3().pos(), QPoint(f1().frameGeometry().right() + 1, f1().frameGeometry().top()));
    EXPECT_EQ(prog->workingWindow->pos(), QPoint(370, 200)) << "the working window stayed behind";
    EXPECT_EQ(prog->splashWindow->pos(), f1().frameGeometry().topLeft() - QPoint(0, 25));

    // A hidden panel is placed when it opens, not while it is away.
    button(f3(), "cmdCLOSE")->click();
    const QPoint hiddenAt = f3().pos();
    f1().move(f1().pos() + QPoint(-30, 10));
    EXPECT_EQ(f3().pos(), hiddenAt);
    button(f1(), "cmdEDIT")->click();
    EXPECT_EQ(f3().pos(), QPoint(f1().frameGeometry().right() + 1, f1().frameGeometry().top()));
}

TEST_F(FramesTest, TheCrestGoesAndComesBackWithTheMinimisedWindow) {
    loadAndOpen();
    for (bool shown : {true, false}) {
        // A crest the closing sequence has hidden stays hidden.
        prog->splashWindow->setVisible(shown);
        f1().setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(prog->splashWindow->isVisible()) << shown;
        f1().move(f1().pos() + QPoint(15, 15));
        f1().setWindowState(Qt::WindowNoState);
        EXPECT_EQ(prog->splashWindow->isVisible(), shown);
        if (shown) {
            EXPECT_EQ(prog->splashWindow->pos(), f1().frameGeometry().topLeft() - QPoint(0, 25));
        }
    }
}
