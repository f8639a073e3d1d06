/*
 * Builds the panel's three rows of arrow buttons and marker pictures, plus reset and close
 * buttons, and keeps the current level of each row in levels_. Arrow clicks and outside callers
 * change a level one step at a time through step. The reset button walks the rows instead. Both
 * paths go into send, which maps the level through the row's table and calls the matching Output
 * setter. A setter that throws shows a message, and the level stays where it was put. The marker,
 * the arrows' enabled states and the reset button are all worked out again from levels_, and load
 * must run before the panel is used.
 */
#include "gui/dialogs/ControlPanel.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "gui/art/Artwork.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "media/MediaPlayer.h"
#include "platform/Controls.h"
#include "platform/Waits.h"

namespace mivola {

using platform::controlName;
using platform::ImageBox;

namespace {
constexpr int kPanelWidth = 302;
constexpr int kPanelHeight = 143;
constexpr std::array<int, 3> kArrowTop = {9, 34, 59};
// Each marker sits one pixel above its row's arrows.
constexpr std::array<int, 3> kMarkerTop = {8, 33, 58};
// The width the buttons are made with; load narrows each arrow to this minus 4, which is 21.
constexpr int kArrowDesignWidth = 25;
constexpr int kArrowHeight = 21;

const QString kCaption = QStringLiteral("コントロール");
const QString kReset = QStringLiteral("ディフォルトに戻す");
// "<number>-<description> ＝ 終了して下さい！"
QString refusedText(int number, const QString& description) {
    return QStringLiteral("%1-%2 ＝ 終了して下さい！").arg(number).arg(description);
}
// The arrows are pictures only; these names let a screen reader tell them
// apart.
const QString kLeftTips[3] = {QStringLiteral("音量を下げる"), QStringLiteral("バランスを左へ"),
                              QStringLiteral("スピードを下げる")};
const QString kRightTips[3] = {QStringLiteral("音量を上げる"), QStringLiteral("バランスを右へ"),
                               QStringLiteral("スピードを上げる")};

// There is no bounds check here, so every caller keeps row within 0..2.
const panel::Scale& scale(int row) { return panel::kScales[static_cast<std::size_t>(row)]; }

// load uses direction 0 for the left arrows and 1 for the right ones; the second picture is what a
// disabled arrow shows.
QIcon arrowIcon(int direction) {
    QIcon icon;
    icon.addPixmap(art::arrow(direction, true), QIcon::Normal);
    icon.addPixmap(art::arrow(direction, false), QIcon::Disabled);
    return icon;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}
}  // namespace

ControlPanel::ControlPanel(Program& program, QWidget* owner) : QWidget(owner), prog_(program) {
    setObjectName(QStringLiteral("ControlPanel"));
    setWindowTitle(kCaption);
    // A fixed dialog frame with only its close box; a tool window stays out
    // of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(platform::gothicFont(12));

    imgVAL_L = art::marker(art::MarkerLowest);
    imgVAL_C = art::marker(art::MarkerBetween);
    imgVAL_R = art::marker(art::MarkerHighest);

    for (int r = 0; r < 3; ++r) {
        cmdLEFT[r] = button(this, controlName("cmdLEFT", r), QString(),
                            {63, kArrowTop[r], kArrowDesignWidth, kArrowHeight});
        cmdRIGHT[r] = button(this, controlName("cmdRIGHT", r), QString(),
                             {262, kArrowTop[r], kArrowDesignWidth, kArrowHeight});
        cmdLEFT[r]->setToolTip(kLeftTips[r]);
        cmdLEFT[r]->setAccessibleName(kLeftTips[r]);
        cmdRIGHT[r]->setToolTip(kRightTips[r]);
        cmdRIGHT[r]->setAccessibleName(kRightTips[r]);
        imgVALUE[r] = new ImageBox(this, controlName("imgVALUE", r));
        connect(cmdLEFT[r], &QPushButton::clicked, this, [this, r] { on_cmdLEFT_clicked(r); });
        connect(cmdRIGHT[r], &QPushButton::clicked, this, [this, r] { on_cmdRIGHT_clicked(r); });
    }
    cmdRESET = button(this, QStringLiteral("cmdRESET"), kReset, {63, 84, 113, 25});
    cmdCLOSE = button(this, QStringLiteral("cmdCLOSE"), msg::kClosePanel, {184, 84, 99, 25});
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("Command1"), {8, 130, 73, 25});
    // Only the program moves the focus here; Tab passes by what no one sees.
    Command1->setFocusPolicy(Qt::NoFocus);
    connect(cmdRESET, &QPushButton::clicked, this, &ControlPanel::on_cmdRESET_clicked);
    connect(cmdCLOSE, &QPushButton::clicked, this, &ControlPanel::on_cmdCLOSE_clicked);

    media::MediaPlayer& player = program.player().player();
    // The setters hold a reference to the player taken here; a test replaces output after
    // construction.
    output.volume = [&player](std::int32_t v) { player.setVolume(v); };
    output.balance = [&player](std::int32_t v) { player.setBalance(v); };
    output.rate = [&player](double v) { player.setRate(v); };

    // The widget's size is the outer design size less the frame, so outerWidth adds kFrameWidth
    // back to give 302.
    setFixedSize(kPanelWidth - platform::kFrameWidth, kPanelHeight - platform::kFrameHeight);
}

int ControlPanel::outerWidth() const { return width() + platform::kFrameWidth; }
int ControlPanel::outerHeight() const { return height() + platform::kFrameHeight; }

void ControlPanel::load() {
    setFixedSize(kPanelWidth - platform::kFrameWidth, kPanelHeight - platform::kFrameHeight);
    for (int r = 0; r < 3; ++r) {
        for (QPushButton* b : {cmdLEFT[r], cmdRIGHT[r]}) {
            b->resize(kArrowDesignWidth - 4, kArrowHeight);
            b->setIconSize({16, 16});
        }
        cmdLEFT[r]->setIcon(arrowIcon(0));
        cmdRIGHT[r]->setIcon(arrowIcon(1));
        // Levels are set straight to their defaults and nothing is sent, so the player keeps its
        // own settings until the user changes a level.
        levels_[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(scale(r).defaultLevel);
        placeMarker(r);
    }
    // The volume starts at its top.
    cmdRIGHT[panel::Volume]->setEnabled(false);
    cmdRESET->setEnabled(false);
}

void ControlPanel::activate() {
    // Runs on every window activation, so the focus returns to the hidden button and the reset
    // button is reworked.
    Command1->setFocus();
    updateReset();
}

void ControlPanel::on_cmdRIGHT_clicked(int index) {
    Command1->setFocus();
    stepLevel(index, 1);
}

void ControlPanel::on_cmdLEFT_clicked(int index) {
    Command1->setFocus();
    stepLevel(index, -1);
}

// A delta of 0 takes no step and returns true. For example, volume from 10 with delta -3 takes
// three single steps down, sending 9, 8 and 7.
bool ControlPanel::stepLevel(int row, int delta) {
    if (row < 0 || row > 2) return false;
    const int direction = delta < 0 ? -1 : 1;
    for (int n = 0; n < std::abs(delta); ++n)
        if (!step(row, direction)) return false;
    return true;
}

void ControlPanel::setLevel(int row, int lvl) {
    if (row < 0 || row > 2) return;
    // The target is held to the scale first: balance at 0 asked for 9 becomes 5, a delta of 5.
    stepLevel(row, std::clamp(lvl, scale(row).lowest, scale(row).highest) - level(row));
}

bool ControlPanel::step(int row, int direction) {
    auto& lvl = levels_[static_cast<std::size_t>(row)];
    const panel::Scale& s = scale(row);
    // At the end of the scale nothing changes and nothing is sent.
    if (direction > 0 ? lvl >= s.highest : lvl <= s.lowest) return false;
    // Lowering the volume fast must not queue further clicks while the
    // player takes the value.
    if (direction < 0) setEnabled(false);
    // The level moves before it is sent, so a refused step still leaves the new level in levels_.
    lvl = static_cast<std::int16_t>(lvl + direction);
    // Going up, the left arrow becomes usable again, and the right arrow is disabled once the
    // highest level is reached; going down is the mirror case.
    std::array<QPushButton*, 3>& back = direction > 0 ? cmdLEFT : cmdRIGHT;
    std::array<QPushButton*, 3>& ahead = direction > 0 ? cmdRIGHT : cmdLEFT;
    back[static_cast<std::size_t>(row)]->setEnabled(true);
    if (lvl == (direction > 0 ? s.highest : s.lowest))
        ahead[static_cast<std::size_t>(row)]->setEnabled(false);
    const bool taken = applyRow(row);
    // Reset state and the signal follow even after a refusal, because the level did change.
    updateReset();
    emit levelsChanged();
    return taken;
}

void ControlPanel::on_cmdRESET_clicked() {
    Command1->setFocus();
    // A refused row returns early; send has already enabled the panel again before showing its
    // message.
    setEnabled(false);
    for (int r = 0; r < 3; ++r) {
        const int home = scale(r).defaultLevel;
        // Rows already at their default are skipped, so nothing is sent for them.
        if (level(r) == home) continue;
        // A refusal leaves this row and the later ones as they are; the rows
        // already reset stay reset and the button stays for another try.
        if (!send(r, home)) return;
        levels_[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(home);
        placeMarker(r);
        // No default is a scale's lowest level, so the left arrow always becomes usable; only the
        // volume, whose default is its highest, loses its right arrow.
        cmdLEFT[r]->setEnabled(true);
        cmdRIGHT[r]->setEnabled(home != scale(r).highest);
        emit levelsChanged();
    }
    // Reached only when every row is back at its default.
    cmdRESET->setEnabled(false);
    setEnabled(true);
}

void ControlPanel::on_cmdCLOSE_clicked() {
    Command1->setFocus();
    hide();
}

bool ControlPanel::applyRow(int row) {
    if (!send(row, level(row))) return false;
    placeMarker(row);
    setEnabled(true);
    return true;
}

bool ControlPanel::send(int row, int lvl) {
    // The table index is the level's distance from the scale's bottom: balance -5 gives index 0
    // (-9640), and speed 0 gives index 4 (1.0).
    const auto i = static_cast<std::size_t>(lvl - scale(row).lowest);
    int number = 0;
    QString description;
    try {
        switch (row) {
            case panel::Volume:
                output.volume(panel::kVolume[i]);
                break;
            case panel::Balance:
                output.balance(panel::kBalance[i]);
                break;
            default:
                output.rate(panel::kRate[i]);
                break;
        }
        // Pending events are handled here, while a downward step still has the panel disabled.
        platform::processPendingEvents();
        return true;
    } catch (const std::system_error& e) {
        // Only a std::system_error supplies a number; any other exception leaves it at 0 in the
        // message.
        number = e.code().value();
        description = QString::fromLocal8Bit(e.code().message().c_str());
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    // Enabled before the message box, so the panel is usable again once the message is dismissed.
    setEnabled(true);
    MsgBox(prog_, refusedText(number, description), platform::Icon::Critical);
    return false;
}

void ControlPanel::placeMarker(int row) {
    // The picture follows the level itself rather than the step that reached
    // it, so a marker left behind by a refused step gets the right picture
    // with the next step that is taken.
    const panel::Scale& s = scale(row);
    const int lvl = level(row);
    ImageBox* m = imgVALUE[static_cast<std::size_t>(row)];
    // The picture depends on the level: the lowest level, the highest, or anything between.
    m->setPicture(lvl == s.lowest ? imgVAL_L : lvl == s.highest ? imgVAL_R : imgVAL_C);
    // The marker's left edge is firstLeft plus step times the offset from the lowest level:
    // balance 0 gives 87 + 16 × 5 = 167, and speed 4 gives 87 + 20 × 8 = 247.
    m->setGeometry(s.firstLeft + s.step * (lvl - s.lowest), kMarkerTop[static_cast<std::size_t>(row)],
                   art::kMarkerWidth, art::kMarkerHeight);
}

void ControlPanel::updateReset() {
    bool away = false;
    // Enabled if any row is off its default.
    for (int r = 0; r < 3; ++r) away = away || level(r) != scale(r).defaultLevel;
    cmdRESET->setEnabled(away);
}

bool ControlPanel::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) activate();
    return QWidget::event(e);
}

void ControlPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, art::controlPanelBackground());
}

void ControlPanel::closeEvent(QCloseEvent* e) {
    // The close box hides the panel; it unloads only when the program ends.
    if (prog_.ending()) {
        e->accept();
        return;
    }
    e->ignore();
    on_cmdCLOSE_clicked();
}

void ControlPanel::open(const QRect& ownerFrame) {
    // Centred on the main window where it stands when the panel is first
    // shown, which may be long after the panel was made.
    if (!placed_) {
        // placed_ is set only here, so later openings keep the panel where the user left it.
        move(platform::centredOn(ownerFrame, outerWidth(), outerHeight()));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

ControlPanel& loadedControlPanel(Program& p) {
    if (p.controlPanel == nullptr) {
        p.controlPanel = new ControlPanel(p, p.mainWindow);
        // load runs before the signal, so whoever listens sees every level at its default.
        p.controlPanel->load();
        emit p.controlPanelMade();
    }
    return *p.controlPanel;
}

// The main window's frame matters only on the first opening.
void showControlPanel(Program& p) { loadedControlPanel(p).open(p.mainWindow->frameGeometry()); }

}  // namespace mivola
