// The control panel: what each arrow sends to the player, where the markers
// go and which picture they show, the reset button's rule and sequence, a
// refusal of the player, and hiding instead of unloading.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "Harness.h"
#include "gui/art/Artwork.h"
#include "gui/dialogs/ControlPanel.h"
#include "platform/Controls.h"
#include "media/MediaPlayer.h"

using namespace mivola;
using namespace mivola::test;

namespace {
QImage markerImage(int kind) { return art::marker(kind).toImage(); }
}  // namespace

class ControlPanelTest : public ShellTest {
protected:
    // Opens the panel with every value it sends recorded as "V-100", "B125"
    // or "R1.1"; a row named in `refuse` throws instead.
    ControlPanel& open() {
        loadAndOpen();
        showControlPanel(*prog);
        ControlPanel& f = *prog->controlPanel;
        f.output.volume = [this](std::int32_t v) { take('V', QString::number(v)); };
        f.output.balance = [this](std::int32_t v) { take('B', QString::number(v)); };
        f.output.rate = [this](double v) { take('R', QString::number(v)); };
        return f;
    }
    void take(char row, const QString& value) {
        if (refuse.contains(QLatin1Char(row))) throw std::system_error(EIO, std::generic_category());
        sent << QLatin1Char(row) + value;
    }
    // The panel's controls, found by their names.
    QPushButton* cmdLEFT(int row) { return button(*prog->controlPanel, "cmdLEFT", row); }
    QPushButton* cmdRIGHT(int row) { return button(*prog->controlPanel, "cmdRIGHT", row); }
    platform::ImageBox* imgVALUE(int row) { return image(*prog->controlPanel, "imgVALUE", row); }
    QPushButton* cmdRESET() { return button(*prog->controlPanel, "cmdRESET"); }
    QPushButton* cmdCLOSE() { return button(*prog->controlPanel, "cmdCLOSE"); }
    QPushButton* Command1() { return button(*prog->controlPanel, "Command1"); }

    static QString refusedMessage() {
        return QStringLiteral("%1-%2 ＝ 終了して下さい！")
            .arg(EIO)
            .arg(QString::fromLocal8Bit(std::generic_category().message(EIO).c_str()));
    }
    QStringList sent;
    QString refuse;
};

TEST_F(ControlPanelTest, FirstOpeningShowsTheDefaultsAndSendsNothing) {
    ControlPanel& f = open();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("コントロール"));
    EXPECT_EQ(f.outerWidth(), 302);
    EXPECT_EQ(f.outerHeight(), 143);
    EXPECT_EQ(f.parentWidget(), &f1());
    EXPECT_LE(std::abs(f.frameGeometry().center().x() - f1().frameGeometry().center().x()), 8);
    EXPECT_LE(std::abs(f.frameGeometry().center().y() - f1().frameGeometry().center().y()), 16);

    EXPECT_FALSE(cmdRIGHT(0)->isEnabled());
    EXPECT_TRUE(cmdLEFT(0)->isEnabled());
    for (int r : {1, 2}) EXPECT_TRUE(cmdLEFT(r)->isEnabled() && cmdRIGHT(r)->isEnabled()) << r;
    EXPECT_FALSE(cmdRESET()->isEnabled());
    EXPECT_EQ(cmdRESET()->text(), QStringLiteral("ディフォルトに戻す"));
    EXPECT_EQ(cmdCLOSE()->text(), QStringLiteral("．．．閉じる"));
    EXPECT_EQ(cmdLEFT(0)->geometry(), QRect(63, 9, 21, 21));
    EXPECT_EQ(cmdRIGHT(2)->geometry(), QRect(262, 59, 21, 21));
    EXPECT_EQ(cmdCLOSE()->geometry().topLeft(), QPoint(184, 84));
    EXPECT_EQ(cmdCLOSE()->width(), 99);
    EXPECT_GE(Command1()->y(), f.height());

    const int lefts[3] = {247, 167, 167};
    const int tops[3] = {8, 33, 58};
    const int pictures[3] = {art::MarkerHighest, art::MarkerBetween, art::MarkerBetween};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(imgVALUE(r)->pos(), QPoint(lefts[r], tops[r])) << r;
        EXPECT_EQ(imgVALUE(r)->picture().toImage(), markerImage(pictures[r])) << r;
    }
    EXPECT_TRUE(sent.isEmpty());
    // Nothing reached the real player either.
    EXPECT_EQ(prog->player().player().volume(), 0);
    EXPECT_EQ(prog->player().player().rate(), 1.0);
}

// Each row pressed from its default to one end: the values sent in order,
// the marker's left edges, and the arrow that ends disabled.
TEST_F(ControlPanelTest, ArrowsSendTheTableValuesAndMoveTheMarkers) {
    struct Case {
        const char* what;
        int row;
        bool right;
        QStringList values;
        int firstLeft, step;
    } cases[] = {
        {"volume down",
         0,
         false,
         {"V-100", "V-200", "V-350", "V-500", "V-700", "V-900", "V-1200", "V-1500", "V-2000", "V-9640"},
         247,
         -16},
        {"balance right", 1, true, {"B125", "B250", "B500", "B1000", "B9640"}, 167, 16},
        {"balance left", 1, false, {"B-125", "B-250", "B-500", "B-1000", "B-9640"}, 167, -16},
        {"speed up", 2, true, {"R1.1", "R1.2", "R1.5", "R2"}, 167, 20},
        {"speed down", 2, false, {"R0.9", "R0.8", "R0.7", "R0.5"}, 167, -20},
    };
    ControlPanel& f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton* arrow = c.right ? cmdRIGHT(c.row) : cmdLEFT(c.row);
        QPushButton* other = c.right ? cmdLEFT(c.row) : cmdRIGHT(c.row);
        for (int n = 1; n <= c.values.size(); ++n) {
            ASSERT_TRUE(arrow->isEnabled()) << n;
            arrow->click();
            EXPECT_EQ(imgVALUE(c.row)->x(), c.firstLeft + c.step * n) << n;
            EXPECT_TRUE(other->isEnabled()) << n;
            EXPECT_TRUE(cmdRESET()->isEnabled()) << n;
            EXPECT_TRUE(f.isEnabled()) << n;
            const bool end = n == c.values.size();
            EXPECT_EQ(
                imgVALUE(c.row)->picture().toImage(),
                markerImage(end ? (c.right ? art::MarkerHighest : art::MarkerLowest) : art::MarkerBetween))
                << n;
        }
        EXPECT_FALSE(arrow->isEnabled());
        EXPECT_EQ(imgVALUE(c.row)->x(), c.step > 0 ? 247 : 87);
        // A step past the end (by code; the button is disabled) is not taken.
        EXPECT_FALSE(f.stepLevel(c.row, c.right ? 1 : -1));
        EXPECT_EQ(sent, c.values);
        cmdRESET()->click();
        sent.clear();
    }
}

TEST_F(ControlPanelTest, TheDefaultPlayerTakesTheValues) {
    loadAndOpen();
    showControlPanel(*prog);
    ASSERT_NE(prog->controlPanel, nullptr);
    cmdLEFT(0)->click();
    cmdRIGHT(1)->click();
    cmdRIGHT(2)->click();
    EXPECT_EQ(prog->player().player().volume(), -100);
    EXPECT_EQ(prog->player().player().balance(), 125);
    EXPECT_DOUBLE_EQ(prog->player().player().rate(), 1.1);
}

TEST_F(ControlPanelTest, ResetButtonFollowsTheLevelsAndResetsOnlyWhatMoved) {
    ControlPanel& f = open();
    // Back to the defaults by the arrows disables it again.
    cmdRIGHT(2)->click();
    EXPECT_TRUE(cmdRESET()->isEnabled());
    cmdLEFT(2)->click();
    EXPECT_FALSE(cmdRESET()->isEnabled());

    for (int i = 0; i < 5; ++i) cmdLEFT(0)->click();
    sent.clear();
    cmdRESET()->click();
    EXPECT_EQ(sent, QStringList{"V0"});
    EXPECT_EQ(f.level(0), 10);
    EXPECT_EQ(imgVALUE(0)->x(), 247);
    EXPECT_EQ(imgVALUE(0)->picture().toImage(), markerImage(art::MarkerHighest));
    EXPECT_FALSE(cmdRIGHT(0)->isEnabled());
    EXPECT_TRUE(cmdLEFT(0)->isEnabled());
    EXPECT_FALSE(cmdRESET()->isEnabled());
    EXPECT_TRUE(f.isEnabled());

    // All three away, each at an end: every row comes home with both arrows.
    for (int i = 0; i < 10; ++i) cmdLEFT(0)->click();
    for (int i = 0; i < 5; ++i) cmdLEFT(1)->click();
    for (int i = 0; i < 4; ++i) cmdRIGHT(2)->click();
    sent.clear();
    cmdRESET()->click();
    EXPECT_EQ(sent, (QStringList{"V0", "B0", "R1"}));
    for (int r : {1, 2}) {
        EXPECT_EQ(f.level(r), 0);
        EXPECT_EQ(imgVALUE(r)->x(), 167);
        EXPECT_EQ(imgVALUE(r)->picture().toImage(), markerImage(art::MarkerBetween));
        EXPECT_TRUE(cmdLEFT(r)->isEnabled() && cmdRIGHT(r)->isEnabled()) << r;
    }
}

TEST_F(ControlPanelTest, ARefusedValueIsReportedAndTheMarkerCatchesUpLater) {
    ControlPanel& f = open();
    cmdRIGHT(1)->click();  // balance 1, taken
    refuse = "B";
    modal->answer(platform::Answer::Ok);
    cmdLEFT(1)->click();  // balance 0, refused
    ASSERT_EQ(modal->prompts().size(), 1u);
    EXPECT_EQ(modal->prompts()[0].text, refusedMessage());
    EXPECT_EQ(modal->prompts()[0].title, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(modal->prompts()[0].icon, platform::Icon::Critical);
    // The level moved, the marker did not; the panel is usable again.
    EXPECT_EQ(f.level(1), 0);
    EXPECT_EQ(imgVALUE(1)->x(), 183);
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(cmdRESET()->isEnabled());

    refuse.clear();
    for (int i = 0; i < 5; ++i) cmdLEFT(1)->click();  // to the left end
    refuse = "B";
    modal->answer(platform::Answer::Ok);
    cmdRIGHT(1)->click();  // -4 refused: the marker stays at the end
    EXPECT_EQ(imgVALUE(1)->x(), 87);
    refuse.clear();
    cmdRIGHT(1)->click();  // -3 taken: the marker leaves the end picture
    EXPECT_EQ(imgVALUE(1)->x(), 87 + 16 * 2);
    EXPECT_EQ(imgVALUE(1)->picture().toImage(), markerImage(art::MarkerBetween));

    // A reset refused on the balance: the volume stays reset, the speed is
    // not tried, and the button stays for another try.
    cmdLEFT(0)->click();
    cmdRIGHT(2)->click();
    sent.clear();
    refuse = "B";
    modal->answer(platform::Answer::Ok);
    cmdRESET()->click();
    EXPECT_EQ(sent, QStringList{"V0"});
    EXPECT_EQ(f.level(0), 10);
    EXPECT_EQ(f.level(1), -3);
    EXPECT_EQ(f.level(2), 1);
    EXPECT_TRUE(cmdRESET()->isEnabled());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(modal->messageTexts().last(), refusedMessage());
}

TEST_F(ControlPanelTest, ClosingHidesAndReopeningKeepsTheLevels) {
    ControlPanel& f = open();
    cmdLEFT(0)->click();
    cmdLEFT(2)->click();
    const QPoint place = f.pos() + QPoint(30, 20);
    f.move(place);

    cmdCLOSE()->click();
    EXPECT_FALSE(f.isVisible());
    showControlPanel(*prog);
    EXPECT_EQ(prog->controlPanel, &f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.pos(), place);

    f.close();  // the close box
    EXPECT_FALSE(f.isVisible());
    showControlPanel(*prog);
    EXPECT_EQ(prog->controlPanel, &f);
    EXPECT_EQ(f.level(0), 9);
    EXPECT_EQ(f.level(2), -1);
    EXPECT_EQ(imgVALUE(0)->x(), 231);
    EXPECT_EQ(imgVALUE(2)->x(), 147);
    EXPECT_TRUE(cmdRESET()->isEnabled());
    EXPECT_EQ(sent, (QStringList{"V-100", "R0.9"}));
}
