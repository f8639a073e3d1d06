#pragma once
// The main window: the active file above, the open disk and its ten-row track
// list below. The list is shown and hidden by making the window taller or
// shorter.
//
// The window owns its controls. Other parts change what it shows through the
// small functions below and learn of presses, clicks and drops through its
// signals; the controls keep their names as members and object names
// (lblDSKt_3, cmdOPEN), which is what screen readers and the end-to-end
// tests find. The AUTO and repeat buttons follow the play state by
// themselves.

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

// The four labels of the open disk, by their place in lblVOL.
enum class DiskLabel { Title = 0, Name = 1, Time = 2, Size = 3 };

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Program& program);
    ~MainWindow() override;

    // The Load event: starting look, hidden edit panel.
    void load();

    // ---- the track list (row 0 the single file, 1 to 10 the disk's rows) ----
    QString rowTitle(int row) const;
    QString rowArtist(int row) const;
    void setRowTitle(int row, const QString& text);
    void setRowTime(int row, const QString& text);
    void setRowArtist(int row, const QString& text);
    void clearRow(int row);
    // The texts of two rows change places (a track moved up or down).
    void exchangeRows(int a, int b);
    void paintRow(int row, bool lit);

    // ---- the open disk, the single file, the pictures -----------------------
    QString diskLabel(DiskLabel which) const;
    void setDiskLabel(DiskLabel which, const QString& text);
    void clearDiskLabels();
    QString singleName() const;
    void setSingleName(const QString& text);
    // The file-kind picture of the active file (0: none).
    void showFileKind(int picture);
    // The disk type's icon as it is, or drawn at the top-left corner of the
    // unseen 33 x 33 canvas (picICON), whose image imgICON then shows.
    void showDiskIcon(const QPixmap& icon);
    void drawDiskIcon(const QPixmap& icon);
    void showNoDiskIcon();
    // The list toggle that the state names (see showListToggle).
    void showListToggleFor(int index);

    // ---- the player's side ---------------------------------------------------
    void setOpenEnabled(bool enabled);
    void setEditEnabled(bool enabled);
    // tmrDISK: the play-state tick, and the disc it turns.
    void startDiscTimer();
    void stopDiscTimer();
    bool discTimerRunning() const;
    void turnDisc();
    // tmrREG: the icon registration's wait.
    void startRegistrationTimer();
    void stopRegistrationTimer();

    // Moves the keyboard focus to the unseen Command1, as every command of
    // the window does first.
    void focusSink();
    // Opens the disk icon's pop-up menu through the modal seam, every item
    // offered.
    void popUpMenu(QPoint at);
    // Where that menu opens: at the pointer, or under the icon when the
    // keyboard asked for it (the icon holds the keys, which a click never
    // gives it), wherever the pointer rests.
    QPoint diskMenuPlace() const;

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

    // Asks the window to close from the program's code, as ソフト終了 does.
    void closeByCode();
    // The ソフト終了 button's road: the focus to Command1, then closeByCode.
    void quit();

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
    void imgDSKocClicked(int index);
    void cmdAUTOPressed(int index, Qt::MouseButton button);
    void cmdOPENClicked();
    void cmdEDITClicked();
    void tmrDISKTimeout();
    void tmrREGTimeout();
    void mnuDISK_CLOSETriggered();
    void mnuICON_EDITTriggered();
    void mnuREFRESHTriggered();

protected:
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void buildRows();
    void buildPlayerControls();
    void buildDiskLabels();
    void buildMenuAndTimers();
    void takePictures();
    void showPlayModes();
    void placeCrest();
    // Moves the visible owned windows (the edit panel, the control panel,
    // the working window) by as much as the main window moved.
    void takeOwnedWindowsAlong(QPoint by);
    platform::Label* rowLabel(const std::array<platform::Label*, 11>& column, int row) const;
    // Which labels and pictures Tab stops at, after their texts or the
    // window's height changed.
    void updateKeyboardStops();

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

    bool timerWasOn_ = false;  // tmrDISK ran when the window was minimised
    int frameIndex_ = 0;       // which imgDISK frame imgMIV shows

    Program& prog_;
    int outerHeight_ = 0;
    bool flashed_ = false;
    QString normalCaption_;
    bool underPainted_ = false;
    bool unloadByCode_ = false;
    bool crestHidden_ = false;  // hidden with the minimised window
    bool captionPending_ = false;  // the caption shows the pending mark
};

// ---- procedures of the main window ----------------------------------------

// The list's padding: a title stands two blanks off the time, an artist two
// blanks after it.
inline QString paddedTitle(const QString& title) { return title + QStringLiteral("  "); }
inline QString paddedArtist(const QString& artist) { return QStringLiteral("  ") + artist; }

// Unlights row row (0..10). For a track row also clears LitRow and has the
// edit panel refresh its track commands.
void unlightRow(Program& p, int row);
// Lights row row. For a track row also sets LitRow and refreshes the edit
// panel; whatever the row, enables adding when a disk that is not full and a
// single file are both open.
void lightRow(Program& p, int row);
// The short window: the list hidden, the bottom strip painted.
void hideDiskList(Program& p);
// The tall window: the list shown.
void showDiskList(Program& p);
// Draws the bottom strip on the short window, then yields.
void paintBottomStrip(Program& p);
// Shows the one toggle picture that the state names: (2 with a disk open,
// else 0) + (0 with the list shown, else 1). Every procedure that opens or
// closes a disk calls it afterwards.
void showListToggle(Program& p);

// Colours of the track list (red, green, blue).
inline const QColor kUnlitBack(0, 0, 0);
inline const QColor kUnlitText(255, 0, 255);
inline const QColor kLitBack(255, 0, 255);
inline const QColor kLitText(0, 0, 0);
inline const QColor kNumberText(255, 128, 255);

}  // namespace mivola
