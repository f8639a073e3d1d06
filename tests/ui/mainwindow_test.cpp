// The main window: its places after Load, lighting rows, showing and hiding
// the list with its toggle picture, minimising, and the events it raises.
#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "Harness.h"
#include "gui/art/Artwork.h"

using namespace mivola;
using namespace mivola::test;

class MainWindowTest : public ShellTest {
protected:
    // Returns the index of the only visible one of the four imgDSKoc pictures, or -1 when none or
    // more than one is visible, so a test expecting an index also fails when two show at once.
    int shownToggle() {
        int shown = -1, count = 0;
        for (int i = 0; i < 4; ++i)
            if (!image(f1(), "imgDSKoc", i)->isHidden()) {
                shown = i;
                ++count;
            }
        return count == 1 ? shown : -1;
    }
    // True only when all four edit-panel buttons match the wanted enabled states, in the order
    // delete, write, up, down.
    bool trackCommands(bool del, bool write, bool up, bool down) {
        return button(f3(), "cmdDELETE")->isEnabled() == del &&
               button(f3(), "cmdWRITE")->isEnabled() == write && button(f3(), "cmdUP")->isEnabled() == up &&
               button(f3(), "cmdDOWN")->isEnabled() == down;
    }
};

TEST_F(MainWindowTest, LoadGivesTheStartingLookAndPlaces) {
    // Only loads the window without opening anything, so this is the look before any disk or file.
    loadMainWindow();
    EXPECT_TRUE(f1().isVisible());
    EXPECT_FALSE(f1().isEnabled());
    // 463 by 27 is the short starting size; after loadAndOpen the tests below see a height of 191.
    EXPECT_EQ(f1().outerWidth(), 463);
    EXPECT_EQ(f1().outerHeight(), 27);
    EXPECT_EQ(f1().pos(), QPoint(200, 100));
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ"));

    // The names with _N are members of control arrays looked up by object name; each rect is x, y,
    // width and height.
    struct Place {
        const char* name;
        QRect rect;
    } places[] = {
        {"imgFILE", {16, 7, 38, 27}},        {"lblADD", {64, 8, 225, 25}},
        {"cmdOPEN", {296, 8, 145, 25}},      {"lblDSKt_0", {40, 40, 177, 17}},
        {"imgMIV", {294, 71, 49, 46}},       {"cmdEDIT", {352, 72, 89, 25}},
        {"cmdEND", {352, 104, 89, 41}},      {"cmdAUTO_2", {294, 122, 49, 17}},
        {"imgDSKoc_3", {297, 144, 44, 12}},  {"lblVOL_0", {16, 168, 209, 25}},
        {"imgICON", {232, 168, 32, 32}},     {"lblVOL_3", {336, 184, 105, 17}},
        {"Label1", {24, 194, 193, 17}},      {"lblNUM_1", {16, 208, 25, 17}},
        {"lblDSKa_10", {264, 352, 177, 17}},
    };
    for (const Place& p : places) {
        auto* w = f1().findChild<QWidget*>(QLatin1String(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    // Command1 lies beyond the visible width.
    EXPECT_GE(button(f1(), "Command1")->x(), f1().width());

    // Pictures are compared as QImage, pixel by pixel, against the artwork frames the window
    // starts with.
    EXPECT_EQ(image(f1(), "imgMIV")->picture().toImage(), art::discFrame(0).toImage());
    EXPECT_EQ(image(f1(), "imgFILE")->picture().toImage(), art::fileKind(0).toImage());
    EXPECT_EQ(image(f1(), "imgICON")->picture().toImage(), art::noDiskIcon().toImage());
    EXPECT_EQ(label(f1(), "lblDSKt", 0)->toolTip(), QStringLiteral("アクティブ"));
    // Rows 1 to 10 share a tooltip that differs from row 0's.
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(label(f1(), "lblDSKt", r)->toolTip(), QStringLiteral("アクティブ／タイトル編集"));
    // Row 0 shows " *"; numbers below 10 get a leading blank so all of them are two characters
    // wide.
    EXPECT_EQ(label(f1(), "lblNUM", 0)->text(), QStringLiteral(" *"));
    EXPECT_EQ(label(f1(), "lblNUM", 9)->text(), QStringLiteral(" 9"));
    EXPECT_EQ(label(f1(), "lblNUM", 10)->text(), QStringLiteral("10"));
    EXPECT_TRUE(pictureButton(f1(), "cmdAUTO", 2)->isHidden());
    EXPECT_FALSE(timer(f1(), "tmrDISK")->isActive());
    // The disc timer is set to 200 ms but not started by loading.
    EXPECT_EQ(timer(f1(), "tmrDISK")->interval(), 200);
    EXPECT_EQ(image(f1(), "imgDSKoc", 1)->accessibleName(), QStringLiteral("開く"));
    EXPECT_EQ(pictureButton(f1(), "cmdAUTO", 0)->accessibleName(), QStringLiteral("AUTO／リピート"));

    // The edit panel is loaded with it, hidden.
    EXPECT_FALSE(f3().isVisible());
    EXPECT_EQ(f3().outerWidth(), 134);
    EXPECT_EQ(f3().outerHeight(), 210);

    // The empty entries are the actions with no text, which sit between the three commands.
    const QStringList items = {QStringLiteral("ディスクファイルを閉じる"), QString(),
                               QStringLiteral("関連づけアイコン登録"), QString(),
                               QStringLiteral("リフレッシュ(アイコン更新)")};
    QStringList texts;
    for (QAction* a : control<QMenu>(f1(), QStringLiteral("mnuPOP_UP"))->actions()) texts << a->text();
    EXPECT_EQ(texts, items);
}

TEST_F(MainWindowTest, HidingAndShowingTheListSetTheHeights) {
    loadAndOpen();
    EXPECT_EQ(f1().outerHeight(), 191);
    // height() and width() are the client size: the outer size less the platform's frame height
    // and width.
    EXPECT_EQ(f1().height(), 191 - platform::kFrameHeight);
    EXPECT_EQ(f1().width(), 463 - platform::kFrameWidth);
    EXPECT_FALSE(prog->ui().listShown);
    EXPECT_TRUE(f1().bottomStripPainted());
    EXPECT_EQ(button(f3(), "cmdDISK")->text(), QStringLiteral("ディスク表示 ▽"));

    // Showing the list makes the window 410 high, records that in currentHeight, stops the bottom
    // strip being painted and turns the panel's disk button to its hide text.
    showDiskList(*prog);
    EXPECT_EQ(f1().outerHeight(), 410);
    EXPECT_EQ(prog->ui().currentHeight, 410);
    EXPECT_TRUE(prog->ui().listShown);
    EXPECT_FALSE(f1().bottomStripPainted());
    EXPECT_EQ(button(f3(), "cmdDISK")->text(), QStringLiteral("ディスク非表示 △"));

    // Toggle 0 hides the list and toggle 1 shows it again; the heights go back to 191 and then
    // 410.
    click(image(f1(), "imgDSKoc", 0));  // "閉じる": hide the list
    EXPECT_EQ(f1().outerHeight(), 191);
    EXPECT_EQ(prog->ui().currentHeight, 191);
    click(image(f1(), "imgDSKoc", 1));
    EXPECT_EQ(f1().outerHeight(), 410);
}

TEST_F(MainWindowTest, TheToggleFollowsTheStateAndNeverShowsTwoWhileHidden) {
    loadAndOpen();
    // Traced through the sequence, the toggle shown is 1 when closed and hidden, 0 when closed and
    // shown, 3 when open and hidden, and 2 when open and shown. Repeating Show or Hide leaves it
    // as it was.
    enum Step { Open, Close, Show, Hide };
    auto apply = [&](Step s) {
        switch (s) {
            case Open:
                prog->disk().markOpen();
                showListToggle(*prog);
                break;
            case Close:
                prog->disk().close();
                showListToggle(*prog);
                break;
            case Show:
                showDiskList(*prog);
                break;
            case Hide:
                hideDiskList(*prog);
                break;
        }
    };
    struct Case {
        Step step;
        int toggle;
    } sequence[] = {
        {Open, 3}, {Show, 2}, {Close, 0}, {Hide, 1},  {Open, 3}, {Hide, 3},
        {Show, 2}, {Show, 2}, {Hide, 3},  {Close, 1}, {Show, 0}, {Open, 2},
    };
    EXPECT_EQ(shownToggle(), 1);
    for (const Case& c : sequence) {
        apply(c.step);
        // The step prints as its enum number, 0 to 3, in the failure message.
        EXPECT_EQ(shownToggle(), c.toggle) << "after step " << c.step;
        // Toggle 2 belongs only to a shown list; whenever the list is hidden it must not be the
        // one seen.
        if (!prog->ui().listShown) {
            EXPECT_NE(shownToggle(), 2);
        }
    }
}

TEST_F(MainWindowTest, RowZeroChangesOnlyColours) {
    loadAndOpen();
    // All four track commands are first made enabled, so any recomputation caused by row 0 would
    // show up as a change.
    prog->ui().rowLit = true;
    prog->disk().setTrackCount(3);
    prog->disk().setActiveRow(2);
    updateEditCommands(*prog);
    ASSERT_TRUE(trackCommands(true, true, true, true));

    // Lighting row 0 swaps only its three labels' colours and leaves rowLit and the commands
    // alone.
    lightRow(*prog, 0);
    for (auto* l : {label(f1(), "lblDSKt", 0), label(f1(), "lblDSKm", 0), label(f1(), "lblDSKa", 0)}) {
        EXPECT_EQ(l->backColor(), QColor(255, 0, 255));
        EXPECT_EQ(l->foreColor(), QColor(0, 0, 0));
    }
    EXPECT_TRUE(prog->ui().rowLit);
    EXPECT_TRUE(trackCommands(true, true, true, true));

    prog->ui().rowLit = false;  // what the panel shows must not be recomputed either
    unlightRow(*prog, 0);
    for (auto* l : {label(f1(), "lblDSKt", 0), label(f1(), "lblDSKm", 0), label(f1(), "lblDSKa", 0)}) {
        EXPECT_EQ(l->backColor(), QColor(0, 0, 0));
        EXPECT_EQ(l->foreColor(), QColor(255, 0, 255));
    }
    EXPECT_TRUE(trackCommands(true, true, true, true));
    // Row 0's number label keeps its own colour after the unlight.
    EXPECT_EQ(label(f1(), "lblNUM", 0)->foreColor(), QColor(255, 128, 255));
}

TEST_F(MainWindowTest, LightingATrackRowDrivesTheTrackCommands) {
    loadAndOpen();
    prog->disk().setTrackCount(4);
    prog->disk().setActiveRow(1);
    // With four tracks and row 1 active, delete, write and down are enabled but up is not.
    lightRow(*prog, 1);
    EXPECT_TRUE(prog->ui().rowLit);
    EXPECT_EQ(label(f1(), "lblDSKa", 1)->backColor(), QColor(255, 0, 255));
    EXPECT_TRUE(trackCommands(true, true, false, true));
    unlightRow(*prog, 1);
    EXPECT_FALSE(prog->ui().rowLit);
    EXPECT_EQ(label(f1(), "lblDSKa", 1)->backColor(), QColor(0, 0, 0));
    // Unlighting clears rowLit and disables all four track commands.
    EXPECT_TRUE(trackCommands(false, false, false, false));
}

TEST_F(MainWindowTest, LightingEnablesAddingOnlyForAnOpenDiskThatIsNotFull) {
    loadAndOpen();
    struct Case {
        // Adding turns on only when the disk is open and not full and a single file is open; the
        // last case shows lighting never turns it off once on, even with no disk open.
        bool diskFull, diskOpen, singleOpen, addReadyBefore;
        bool addReadyAfter;
    } cases[] = {
        {false, true, true, false, true},   {true, true, true, false, false},  // a full disk never
        {false, false, true, false, false}, {false, true, false, false, false},
        {false, false, true, true, true},  // left as it was
    };
    // Rows 0 and 5 must both give the same result: adding does not depend on which row is lit.
    for (int row : {0, 5}) {
        for (const Case& c : cases) {
            if (c.diskOpen)
                prog->disk().markOpen();
            else
                prog->disk().close();
            prog->disk().setTrackCount(c.diskFull ? OpenDisk::kMaxTracks : 3);
            if (c.singleOpen)
                prog->single().markOpened(1);
            else
                prog->single().forget();
            prog->ui().addReady = c.addReadyBefore;
            // The button is set along with the flag, so the check below sees what lighting did and
            // not what was left over.
            f3().setEnabled(EditCommand::Add, c.addReadyBefore);
            lightRow(*prog, row);
            EXPECT_EQ(prog->ui().addReady, c.addReadyAfter)
                << row << c.diskFull << c.diskOpen << c.singleOpen;
            EXPECT_EQ(button(f3(), "cmdADD")->isEnabled(), c.addReadyAfter)
                << row << c.diskFull << c.diskOpen << c.singleOpen;
        }
    }
}

TEST_F(MainWindowTest, MinimisingPausesARunningTimerAndRestoringResumesIt) {
    loadAndOpen();
    for (bool running : {true, false}) {
        if (running)
            f1().startDiscTimer();
        else
            f1().stopDiscTimer();
        // Minimising stops the disc timer whether it was running or not.
        f1().setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(timer(f1(), "tmrDISK")->isActive());
        // The second round, with the timer off, also shows that a restore
        // forgets the first round's running timer.
        f1().setWindowState(Qt::WindowNoState);
        // Restoring starts it again only if it ran when the window was minimised.
        EXPECT_EQ(timer(f1(), "tmrDISK")->isActive(), running);
    }
}

// A slot factory for the window's press signals: each press is noted as the
// signal's name followed by its arguments (index, button).
auto pressNoter(QStringList& seen) {
    // Each slot adds the signal's tag followed by its arguments as numbers, joined with no
    // separator by the fold. For example lblDSKtPressed with index 7 and the middle button gives
    // "row" then "7" then "4", "row74". seen is held by reference and must outlive the
    // connections.
    return [&seen](const char* what) {
        return [&seen, what](auto... a) {
            seen << QStringLiteral("%1%2")
                        .arg(QLatin1String(what))
                        .arg((QString::number(static_cast<int>(a)) + ...));
        };
    };
}

TEST_F(MainWindowTest, PressesAreRaisedWithIndexAndButton) {
    loadAndOpen();
    QStringList seen;
    auto note = pressNoter(seen);
    QObject::connect(&f1(), &MainWindow::lblDSKtPressed, note("row"));
    QObject::connect(&f1(), &MainWindow::lblVOLPressed, note("vol"));
    QObject::connect(&f1(), &MainWindow::imgMIVPressed, note("miv"));
    QObject::connect(&f1(), &MainWindow::cmdAUTOPressed, note("auto"));
    QObject::connect(&f1(), &MainWindow::imgICONPressed, note("icon"));
    QObject::connect(&f1(), &MainWindow::imgFILEPressed, note("file"));
    QObject::connect(&f1(), &MainWindow::lblADDClicked, [&] { seen << QStringLiteral("add"); });
    QObject::connect(&f1(), &MainWindow::cmdOPENClicked, [&] { seen << QStringLiteral("open"); });

    // A press on an artist label is raised as a press on the same row's title, so it shows as
    // "row0".
    press(label(f1(), "lblDSKa", 0), Qt::RightButton);  // forwarded to row 0's title
    press(label(f1(), "lblDSKm", 4), Qt::LeftButton);
    press(label(f1(), "lblDSKt", 7), Qt::MiddleButton);
    // Pressing a number label raises no signal, so nothing for it appears in seen.
    press(label(f1(), "lblNUM", 3), Qt::LeftButton);  // the number is not part of the press
    press(label(f1(), "lblVOL", 0), Qt::RightButton);
    press(image(f1(), "imgMIV"), Qt::RightButton);
    press(pictureButton(f1(), "cmdAUTO", 1), Qt::RightButton);
    press(image(f1(), "imgICON"), Qt::LeftButton);
    press(image(f1(), "imgFILE"), Qt::RightButton);
    click(label(f1(), "lblADD"));
    modal->choose(QString());  // the open dialog it shows, cancelled
    button(f1(), "cmdOPEN")->click();
    // The expected strings are built from the same button values the slots print, so the test does
    // not depend on their numbers.
    const QString L = QString::number(Qt::LeftButton), R = QString::number(Qt::RightButton),
                  M = QString::number(Qt::MiddleButton);
    EXPECT_EQ(seen, (QStringList{"row0" + R, "row4" + L, "row7" + M, "vol0" + R, "miv" + R, "auto1" + R,
                                 "icon" + L, "file" + R, "add", "open"}));
}

// A keyboard user works the pictures as the mouse does: Tab reaches them (a
// click does not focus them), Space and Enter stand for the left button, the
// menu key and Shift+F10 for the right one, and other keys raise nothing. Of
// the stacked AUTO buttons only the one seen takes Tab; the focus sink,
// beyond the window's edge, takes none.
TEST_F(MainWindowTest, PicturesAreWorkedFromTheKeyboard) {
    loadAndOpen();
    QStringList seen;
    auto note = pressNoter(seen);
    QObject::connect(&f1(), &MainWindow::imgMIVPressed, note("miv"));
    QObject::connect(&f1(), &MainWindow::cmdAUTOPressed, note("auto"));
    QObject::connect(&f1(), &MainWindow::imgICONPressed, note("icon"));
    QObject::connect(&f1(), &MainWindow::imgFILEPressed, note("file"));
    QObject::connect(&f1(), &MainWindow::imgDSKocClicked, note("toggle"));
    // The event is sent straight to the widget, so the keys are tested without it having to hold
    // focus.
    auto keyOn = [](QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(w, &e);
    };

    // With nothing open the disc and the file picture do nothing more than
    // say they were pressed.
    for (QWidget* w : {(QWidget*)image(f1(), "imgMIV"), (QWidget*)image(f1(), "imgFILE")}) {
        EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << w->objectName().toStdString();
        keyOn(w, Qt::Key_Space);
        keyOn(w, Qt::Key_Return);
        keyOn(w, Qt::Key_Enter, Qt::KeypadModifier);
        keyOn(w, Qt::Key_Menu);
        keyOn(w, Qt::Key_F10, Qt::ShiftModifier);
        keyOn(w, Qt::Key_A);
        keyOn(w, Qt::Key_Space, Qt::ControlModifier);
        keyOn(w, Qt::Key_F10);
        keyOn(w, Qt::Key_Menu, Qt::ShiftModifier);
    }
    keyOn(image(f1(), "imgICON"), Qt::Key_Space);
    ASSERT_EQ(shownToggle(), 1);
    // Space on toggle 1 shows the list, so with no disk open the toggle seen goes from 1 to 0.
    keyOn(image(f1(), "imgDSKoc", 1), Qt::Key_Space);
    EXPECT_EQ(shownToggle(), 0);
    const QString L = QString::number(Qt::LeftButton), R = QString::number(Qt::RightButton);
    EXPECT_EQ(seen, (QStringList{"miv" + L, "miv" + L, "miv" + L, "miv" + R, "miv" + R, "file" + L,
                                 "file" + L, "file" + L, "file" + R, "file" + R, "icon" + L, "toggle1"}));

    // Lists the AUTO buttons that take focus; only the one in view should, so this follows the
    // play mode.
    auto autoTakingTab = [&] {
        QList<int> out;
        for (int i = 0; i < 3; ++i)
            if (pictureButton(f1(), "cmdAUTO", i)->focusPolicy() != Qt::NoFocus) out << i;
        return out;
    };
    EXPECT_EQ(autoTakingTab(), QList<int>{0});
    seen.clear();
    // Pressing the first AUTO button turns on auto play, and the Tab stop moves to the second;
    // repeat moves it to the third.
    keyOn(pictureButton(f1(), "cmdAUTO", 0), Qt::Key_Space);
    EXPECT_EQ(seen, QStringList{"auto0" + L});
    EXPECT_TRUE(prog->play().autoPlay());
    EXPECT_EQ(autoTakingTab(), QList<int>{1});
    prog->play().setRepeat(true);
    EXPECT_EQ(autoTakingTab(), QList<int>{2});

    // The disk icon's menu, asked for from the keyboard, opens under the
    // icon rather than wherever the pointer rests.
    f1().activateWindow();
    waitUntil([&] { return f1().isActiveWindow(); }, 2000);
    QWidget* icon = image(f1(), "imgICON");
    icon->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(icon->hasFocus());
    // From the keyboard the menu place is the icon's bottom-left pixel, height minus 1, in screen
    // coordinates.
    EXPECT_EQ(f1().diskMenuPlace(), icon->mapToGlobal(QPoint(0, icon->height() - 1)));
    // A click takes no focus to a picture, and leaves the menu at the pointer.
    button(f1(), "cmdOPEN")->setFocus();
    // The click goes to imgMIV after focus was put on cmdOPEN; the picture must not take it, and
    // the menu place stays at the pointer.
    click(image(f1(), "imgMIV"));
    EXPECT_FALSE(image(f1(), "imgMIV")->hasFocus());
    EXPECT_EQ(f1().diskMenuPlace(), QCursor::pos());
    // The Command1 buttons on both windows take no focus.
    EXPECT_EQ(button(f1(), "Command1")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button(f3(), "Command1")->focusPolicy(), Qt::NoFocus);
}

// The labels that act when pressed are keyboard stops too, while they hold a
// text and lie inside the window: the single file's name, the volume title
// and the list's filled rows, which the short window hides with the disk
// icon. Their keys raise the presses the mouse raises.
TEST_F(MainWindowTest, LabelsThatActAreKeyboardStopsWhileSeen) {
    loadAndOpen();
    QStringList seen;
    auto note = pressNoter(seen);
    QObject::connect(&f1(), &MainWindow::lblDSKtPressed, note("row"));
    QObject::connect(&f1(), &MainWindow::lblVOLPressed, note("vol"));
    QObject::connect(&f1(), &MainWindow::lblADDClicked, [&] { seen << QStringLiteral("add"); });
    // The main window's own controls that Tab stops at, as one line.
    auto stops = [&] {
        QStringList out;
        // Only direct children that are not windows and have the Tab bit are counted; the names
        // are sorted and joined so the comparison does not depend on child order.
        for (QWidget* w : f1().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && (w->focusPolicy() & Qt::TabFocus)) out << w->objectName();
        out.sort();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // These controls are stops in every state of this test; plus adds the ones that come and go.
    const QStringList always{"cmdAUTO_0", "cmdEDIT",    "cmdEND",     "cmdOPEN",    "imgDSKoc_0",
                             "imgDSKoc_1", "imgDSKoc_2", "imgDSKoc_3", "imgFILE",    "imgMIV"};
    auto plus = [&](QStringList more) {
        more << always;
        more.sort();
        return more.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(stops(), plus({}));  // the short window, nothing open

    // A single file name alone makes lblADD a stop; the volume title and rows set next stay hidden
    // until the list is shown.
    f1().setSingleName(QStringLiteral("song.mp3"));
    f1().setDiskLabel(DiskLabel::Title, QStringLiteral("ボリューム"));
    f1().setRowTitle(1, QStringLiteral("一  "));
    f1().setRowTitle(2, QStringLiteral("二  "));
    EXPECT_EQ(stops(), plus({"lblADD"}));
    showDiskList(*prog);
    EXPECT_EQ(stops(), plus({"lblADD", "lblVOL_0", "imgICON", "lblDSKt_1", "lblDSKt_2"}));
    // A cleared row holds no text and so drops out of the stops.
    f1().clearRow(2);
    EXPECT_EQ(stops(), plus({"lblADD", "lblVOL_0", "imgICON", "lblDSKt_1"}));

    auto keyOn = [](QWidget* w, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    seen.clear();
    // No disk is open: the presses are raised and nothing more happens.
    keyOn(label(f1(), "lblVOL", 0), Qt::Key_Menu);
    keyOn(label(f1(), "lblVOL", 0), Qt::Key_Space);
    EXPECT_EQ(seen, (QStringList{"vol0" + QString::number(Qt::RightButton), "vol0" + QString::number(Qt::LeftButton)}));

    // Hidden under the window's edge, the focused icon gives the focus up.
    f1().activateWindow();
    waitUntil([&] { return f1().isActiveWindow(); }, 2000);
    // The focus is put on the icon while the list is shown, then the list is hidden under it.
    image(f1(), "imgICON")->setFocus(Qt::TabFocusReason);
    hideDiskList(*prog);
    EXPECT_EQ(stops(), plus({"lblADD"}));
    // Hiding the list takes the list's stops away, and the focus goes to Command1 beyond the
    // window's edge.
    EXPECT_EQ(f1().focusWidget(), button(f1(), "Command1"));
}

TEST_F(MainWindowTest, PaintKeepsTheCrestAboveTheTopLeftCorner) {
    loadAndOpen();
    // After moving to 120, 300 and painting, the crest must sit 25 pixels higher, at 120, 275.
    f1().move(120, 300);
    f1().repaint();
    EXPECT_EQ(prog->splashWindow->pos(), QPoint(120, 300 - 25));
}

TEST_F(MainWindowTest, CloseRequestsTellTheirReason) {
    loadAndOpen();
    std::vector<UnloadMode> asked;
    // Returning true cancels the close, so both requests are recorded and the window stays up.
    prog->queryUnload = [&](UnloadMode m) {
        asked.push_back(m);
        return true;  // cancel: the window stays
    };
    // The end button asks with UnloadMode::Code, while close() asks with UnloadMode::ControlMenu.
    button(f1(), "cmdEND")->click();
    f1().close();
    EXPECT_EQ(asked, (std::vector<UnloadMode>{UnloadMode::Code, UnloadMode::ControlMenu}));
    EXPECT_TRUE(f1().isVisible());
    EXPECT_FALSE(prog->ending());

    // With no handler the close is not cancelled, so the program ends and the window is hidden.
    prog->queryUnload = nullptr;
    f1().close();
    EXPECT_TRUE(prog->ended());
    EXPECT_FALSE(f1().isVisible());
}
