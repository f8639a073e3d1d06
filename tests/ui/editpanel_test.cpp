// The edit panel: where it opens, how it closes, and which track commands
// are enabled when.
#include <gtest/gtest.h>

#include <QPushButton>

#include "Harness.h"

using namespace mivola;
using namespace mivola::test;

// No fixture of its own; each test loads the windows through ShellTest helpers.
class EditPanelTest : public ShellTest {};

// Delete and write follow the lit row alone. Up also needs an active row above 1, and down an
// active row below the track count. With no lit row, as while playing, all four are off.
TEST_F(EditPanelTest, TrackCommandsFollowTheLitRow) {
    loadAndOpen();
    struct Case {
        const char* what;
        bool litRow;
        int active, tracks;
        bool del, write, up, down;
    } cases[] = {
        {"one-track disk, lit and idle", true, 1, 1, true, true, false, false},
        {"first of five", true, 1, 5, true, true, false, true},
        {"middle of five", true, 3, 5, true, true, true, true},
        {"last of five", true, 5, 5, true, true, true, false},
        {"playing", false, 3, 5, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The inputs are set directly on the program state, then updateEditCommands derives the
        // four buttons from the lit row, the track count and the active row.
        prog->ui().rowLit = c.litRow;
        prog->disk().setTrackCount(c.tracks);
        prog->disk().setActiveRow(c.active);
        updateEditCommands(*prog);
        EXPECT_EQ(button(f3(), "cmdDELETE")->isEnabled(), c.del) << c.what;
        EXPECT_EQ(button(f3(), "cmdWRITE")->isEnabled(), c.write) << c.what;
        EXPECT_EQ(button(f3(), "cmdUP")->isEnabled(), c.up) << c.what;
        EXPECT_EQ(button(f3(), "cmdDOWN")->isEnabled(), c.down) << c.what;
    }
}

TEST_F(EditPanelTest, OpensAgainstTheMovedMainWindowAndHidesOnClose) {
    loadAndOpen();
    EXPECT_EQ(button(f3(), "cmdNEW")->text(), QStringLiteral("新規ディスク作成"));
    EXPECT_TRUE(button(f3(), "cmdNEW")->isEnabled());
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_EQ(f3().windowTitle(), QStringLiteral("編集"));

    // At two main window positions the panel opens against the main window's right frame edge, at
    // the same top as the position moved to.
    for (QPoint at : {QPoint(150, 90), QPoint(40, 260)}) {
        f1().move(at);
        button(f1(), "cmdEDIT")->click();
        EXPECT_TRUE(f3().isVisible());
        EXPECT_EQ(f3().pos(), QPoint(f1().frameGeometry().right() + 1, at.y()));
        // The edit button stays off while the panel is shown.
        EXPECT_FALSE(button(f1(), "cmdEDIT")->isEnabled());

        f3().setEnabled(EditCommand::Add, true);  // a state the panel keeps while hidden
        // Hiding rather than unloading is why the Add state set above is still there afterwards.
        f3().close();                             // the close box hides, never unloads
        EXPECT_FALSE(f3().isVisible());
        EXPECT_TRUE(button(f1(), "cmdEDIT")->isEnabled());
        EXPECT_TRUE(button(f3(), "cmdADD")->isEnabled());
    }

    button(f1(), "cmdEDIT")->click();
    button(f3(), "cmdCLOSE")->click();
    EXPECT_FALSE(f3().isVisible());
    EXPECT_TRUE(button(f1(), "cmdEDIT")->isEnabled());
}

// Each click flips listShown, the main window's outer height (410 shown, 191 hidden) and the
// button's caption.
TEST_F(EditPanelTest, DiskButtonTogglesTheList) {
    loadAndOpen();
    button(f1(), "cmdEDIT")->click();
    button(f3(), "cmdDISK")->click();
    EXPECT_TRUE(prog->ui().listShown);
    EXPECT_EQ(f1().outerHeight(), 410);
    EXPECT_EQ(button(f3(), "cmdDISK")->text(), QStringLiteral("ディスク非表示 △"));
    button(f3(), "cmdDISK")->click();
    EXPECT_FALSE(prog->ui().listShown);
    EXPECT_EQ(f1().outerHeight(), 191);
    EXPECT_EQ(button(f3(), "cmdDISK")->text(), QStringLiteral("ディスク表示 ▽"));
}

// The panel's load reads the program state as it stands, rather than starting from defaults.
TEST_F(EditPanelTest, LoadTakesTheStateItFinds) {
    prog->ui().listShown = true;
    prog->ui().addReady = true;
    prog->ui().rowLit = true;
    prog->disk().setTrackCount(2);
    // Active row 2 of 2: up is on and down is off, the last-row case of the table above.
    prog->disk().setActiveRow(2);
    f3().load();
    EXPECT_EQ(button(f3(), "cmdDISK")->text(), QStringLiteral("ディスク非表示 △"));
    EXPECT_TRUE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_TRUE(button(f3(), "cmdUP")->isEnabled());
    EXPECT_FALSE(button(f3(), "cmdDOWN")->isEnabled());

    // With the disk full, load turns Add off even though addReady stays true.
    prog->disk().setTrackCount(OpenDisk::kMaxTracks);  // a full disk
    f3().setEnabled(EditCommand::Add, false);
    f3().load();
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
}
