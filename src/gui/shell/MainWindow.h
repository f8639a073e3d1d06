#pragma once
// The main window: the active file above, the open disk and its ten-row track
// list below. The list is shown and hidden by making the window taller or
// shorter. Controls are public under their own names; the presses, clicks and
// drops that other subsystems handle are raised as signals.

#include <QPixmap>
#include <QWidget>
#include <array>

#include "platform/Controls.h"

class QAction;
class QMenu;
class QPushButton;
class QTimer;

namespace mivola {

class Program;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Program& program);
    ~MainWindow() override;

    // ---- controls --------------------------------------------------------
    platform::ImageBox* imgFILE = nullptr;  // the active file's kind
    platform::Label* lblADD = nullptr;      // the single file's short name
    QPushButton* cmdOPEN = nullptr;
    // Rows 0 (the active file) to 10 (the disk's tracks by order number).
    std::array<platform::Label*, 11> lblNUM{};
    std::array<platform::Label*, 11> lblDSKt{};  // title, right-aligned
    std::array<platform::Label*, 11> lblDSKm{};  // play time, centred
    std::array<platform::Label*, 11> lblDSKa{};  // artist
    platform::ImageBox* imgMIV = nullptr;        // the spinning disc: play and stop
    QPushButton* cmdEDIT = nullptr;
    QPushButton* cmdEND = nullptr;
    std::array<platform::PictureButton*, 3> cmdAUTO{};  // AUTO off, AUTO on, repeat on
    std::array<platform::ImageBox*, 4> imgDSKoc{};      // the list toggle (see showListToggle)
    std::array<platform::Label*, 4> lblVOL{};           // volume title, file name, time, size
    platform::ImageBox* imgICON = nullptr;              // the disk file type's icon
    platform::Label* Label1 = nullptr;                  // the list's heading
    QPushButton* Command1 = nullptr;                    // focus sink outside the visible area
    platform::ImageBox* picICON = nullptr;              // drawing surface for icons, never seen
    QTimer* tmrDISK = nullptr;                          // 200 ms, play-state polling
    QTimer* tmrREG = nullptr;                           // 500 ms, icon registration
    QMenu* mnuPOP_UP = nullptr;                         // opened from imgICON
    QAction* mnuDISK_CLOSE = nullptr;
    QAction* mnuICON_EDIT = nullptr;
    QAction* mnuREFRESH = nullptr;

    // Picture stores, never shown themselves.
    QPixmap imgNO_DSK;               // the icon when no disk is open, 32 x 32
    QPixmap imgUNDER;                // the bottom strip of the short window, 457 x 6
    std::array<QPixmap, 4> imgDISK;  // the disc's four frames, 49 x 46
    std::array<QPixmap, 9> imgP;     // file-kind pictures, 38 x 27

    // Window variables.
    bool timerWasOn = false;  // tmrDISK ran when the window was minimised
    int frameIndex = 0;       // which imgDISK frame imgMIV shows

    // The Load event: starting look, hidden edit panel.
    void load();

    // Outer size and place, frame included (see platform::kFrameHeight).
    int outerWidth() const;
    int outerHeight() const { return outerHeight_; }
    // A captioned window is never lower than its caption.
    void setHeight(int outerHeight);
    int outerLeft() const;
    int outerTop() const;

    // Swaps the caption between its normal and its flashed look (invert), or
    // returns it to its normal look.
    void flashCaption(bool invert);
    bool captionFlashed() const { return flashed_; }

    // Asks the window to close from the program's code (cmdEND).
    void closeByCode();

    // Whether the bottom strip is drawn (paintBottomStrip drew it; showDiskList
    // erases it).
    bool bottomStripPainted() const { return underPainted_; }
    void setBottomStripPainted(bool on);

signals:
    // A press on a row's title; presses on its time and artist are
    // forwarded here unchanged in index and button.
    void lblDSKtPressed(int index, Qt::MouseButton button);
    void lblADDClicked();
    void lblADDDropped(const mivola::platform::DropData& data);
    void lblVOLPressed(int index, Qt::MouseButton button);
    void lblVOLDropped(int index, const mivola::platform::DropData& data);
    void imgMIVPressed(Qt::MouseButton button);
    void imgICONPressed(Qt::MouseButton button);
    void imgFILEPressed(Qt::MouseButton button);
    void cmdAUTOPressed(int index, Qt::MouseButton button);
    void cmdOPENClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void placeCrest();
    // Moves the visible owned windows (the edit panel, the control panel,
    // the working window) by as much as the main window moved.
    void takeOwnedWindowsAlong(QPoint by);

    Program& prog_;
    int outerHeight_ = 0;
    bool flashed_ = false;
    QString normalCaption_;
    bool underPainted_ = false;
    bool unloadByCode_ = false;
    bool crestHidden_ = false;  // hidden with the minimised window
};

// ---- procedures of the main window ----------------------------------------

// Unlights row row (0..10). For a track row also clears LitRow and has the
// edit panel refresh its track commands.
void unlightRow(int row);
// Lights row row. For a track row also sets LitRow and refreshes the edit
// panel; whatever the row, enables adding when a disk that is not full and a
// single file are both open.
void lightRow(int row);
// The short window: the list hidden, the bottom strip painted.
void hideDiskList();
// The tall window: the list shown.
void showDiskList();
// Draws the bottom strip on the short window, then yields.
void paintBottomStrip();
// Shows the one toggle picture that the state names: (2 with a disk open,
// else 0) + (0 with the list shown, else 1). Every procedure that opens or
// closes a disk calls it afterwards.
void showListToggle();

// Colours of the track list (red, green, blue).
inline const QColor kUnlitBack(0, 0, 0);
inline const QColor kUnlitText(255, 0, 255);
inline const QColor kLitBack(255, 0, 255);
inline const QColor kLitText(0, 0, 0);
inline const QColor kNumberText(255, 128, 255);

}  // namespace mivola
