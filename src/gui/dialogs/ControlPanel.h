#pragma once
// The control panel: volume, balance and speed of the media player control,
// each moved in fixed steps by a pair of arrow buttons, with a marker on a
// scale showing the step. Every step goes through a fixed table into the
// value the player takes.
//
// The panel is made and loaded the first time it is asked for and lives until
// the program ends; closing it only hides it, so its levels last for the run.
// The levels are sent only when the user changes them: a file the player
// opens later keeps whatever the player already has.
//
// The panel owns its controls (they keep their names as object names, which
// screen readers and scripts find). The desktop's media controls move the
// levels through stepLevel and setLevel, never through the arrows, and
// follow them through levelsChanged.

#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QPushButton;

namespace mivola {

class Program;
namespace platform {
class ImageBox;
}

namespace panel {
enum Row { Volume = 0, Balance = 1, Speed = 2 };

struct Scale {
    int lowest;
    int highest;
    int defaultLevel;
    int firstLeft;  // the marker's left edge at the lowest level
    int step;       // pixels per level
};
inline constexpr std::array<Scale, 3> kScales = {{
    {0, 10, 10, 87, 16},
    {-5, 5, 0, 87, 16},
    {-4, 4, 0, 87, 20},
}};

// Level to value, from the lowest level up. Volume and balance are hundredths
// of a decibel; the scales end at -9640 and 9640, which the player takes as
// silence (of the other channel, for the balance).
inline constexpr std::array<std::int32_t, 11> kVolume = {-9640, -2000, -1500, -1200, -900, -700,
                                                         -500,  -350,  -200,  -100,  0};
inline constexpr std::array<std::int32_t, 11> kBalance = {-9640, -1000, -500, -250, -125, 0,
                                                          125,   250,   500,  1000, 9640};
inline constexpr std::array<double, 9> kRate = {0.5, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.5, 2.0};
}  // namespace panel

class ControlPanel : public QWidget {
    Q_OBJECT
public:
    ControlPanel(Program& program, QWidget* owner);

    // Where the levels go: the media player control unless a test puts
    // something else here. A setter that throws is a refusal of the control
    // (a std::system_error keeps its number, anything else counts as 0).
    struct Output {
        std::function<void(std::int32_t)> volume;
        std::function<void(std::int32_t)> balance;
        std::function<void(double)> rate;
    };
    Output output;

    // Row 0 volume, 1 balance, 2 speed.
    std::int16_t level(int row) const { return levels_[static_cast<std::size_t>(row)]; }

    // Moves the row's level by `delta` steps (up when positive), one step at
    // a time on the arrows' road: no step past the end of the scale, each
    // level sent to the player, whose refusal is shown and ends the moving
    // (the level stays where the refused step put it, as an arrow leaves
    // it). True when every step was taken.
    bool stepLevel(int row, int delta);
    // Steps the row to `level`, held to the scale, as stepLevel does.
    void setLevel(int row, int level);

    // Outer size, frame included (see platform::kFrameHeight).
    int outerWidth() const;
    int outerHeight() const;

    // The Load event: the arrows' pictures and every level at its default.
    void load();
    // Shows the panel and brings it to the front; the first time centred on
    // `ownerFrame`, later where it was left.
    void open(const QRect& ownerFrame);

signals:
    // A level moved (an arrow, a step from outside, the reset).
    void levelsChanged();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void activate();
    void on_cmdLEFT_clicked(int index);
    void on_cmdRIGHT_clicked(int index);
    void on_cmdRESET_clicked();
    void on_cmdCLOSE_clicked();

    // One step of the row's level, up (+1) or down (-1); false when the
    // scale ends there or the player refused the new level.
    bool step(int row, int direction);
    // Sends the row's level to the player and, when it was taken, moves the
    // marker; the panel is enabled again either way.
    bool applyRow(int row);
    // Sends one row's value; on a refusal shows the message and returns false.
    bool send(int row, int lvl);
    void placeMarker(int row);
    void updateReset();

    // ---- controls (index 0 volume, 1 balance, 2 speed) -------------------
    std::array<QPushButton*, 3> cmdLEFT{};
    std::array<QPushButton*, 3> cmdRIGHT{};
    std::array<platform::ImageBox*, 3> imgVALUE{};
    QPushButton* cmdRESET = nullptr;
    QPushButton* cmdCLOSE = nullptr;
    QPushButton* Command1 = nullptr;  // focus sink below the visible area

    // Picture stores: the marker at the lowest level, in between, at the
    // highest level.
    QPixmap imgVAL_L;
    QPixmap imgVAL_C;
    QPixmap imgVAL_R;

    Program& prog_;
    std::array<std::int16_t, 3> levels_{};
    bool placed_ = false;  // it has been shown, so it stays where it was left
};

// The other button on the player image: the first time makes and loads the
// panel and shows it centred on the main window; later shows it again where
// it was left.
void showControlPanel(Program& p);
// The panel, made and loaded the first time without showing it, for those
// that step its levels while it is hidden (the desktop's media controls).
ControlPanel& loadedControlPanel(Program& p);

}  // namespace mivola
