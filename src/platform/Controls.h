#pragma once
// The controls the windows are built from, with the events the program uses:
// a press with its mouse button (MouseDown), a left click (Click) and, on
// labels that accept them, dropped files. Picture-only controls take their
// accessible name from their tooltip so a screen reader can tell them apart.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <string>

class QMimeData;

class QKeyEvent;
class QPushButton;

namespace mivola::platform {

// What a drop of data delivers to the program.
struct DropData {
    bool hasFiles = false;     // the data is a list of files
    QStringList files;         // their local paths, as delivered
    bool copyAllowed = false;  // the source allows copying
};
DropData dropDataFrom(const QMimeData* mime, Qt::DropActions possible);

// The proportional Japanese Gothic face at a pixel size (12 px is 9 pt on a
// 96-dpi screen, 13 px 9.75 pt, 15 px 11.25 pt); sizes are pixels so the
// windows look the same whatever the screen's dpi.
QFont gothicFont(int pixelSize, bool bold = false);

// Captioned windows are sized by their outer size, frame included, as the
// program has always stated them; what a fixed single border and a caption
// take is subtracted to get the client area. The window manager draws its own
// frame around that client area.
inline constexpr int kFrameWidth = 6;    // 3 px of border either side
inline constexpr int kFrameHeight = 24;  // 18 px caption and 3 px of border above and below

class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& name);
    void setColours(const QColor& back, const QColor& fore);
    QColor backColor() const;
    QColor foreColor() const;
    // Lets files (and any other data) be dropped; the drop handler decides.
    void setAcceptsDrops(bool on);
    // Tab reaches it and keys stand for its mouse buttons, as for a
    // picture (see PictureKey below).
    void setKeyboardOperable(bool on);

signals:
    // A press of a mouse button, or of the key that stands for it.
    void mouseDown(Qt::MouseButton button);
    void click();
    void dropped(const mivola::platform::DropData& data);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool leftDown_ = false;
};

// A picture (or a label) the user works with the mouse can be worked from the
// keyboard too, once it is made operable: Tab brings the focus to it (a click does
// not, as a picture never took the focus), a dotted frame shows it, Space or
// Enter does what its left button does and the menu key or Shift+F10 what
// its right button does. Without this a keyboard user could neither play nor
// reach the control panel, which only the disc picture opens.
enum class PictureKey { None, Primary, Secondary };
PictureKey pictureKey(const QKeyEvent* e);

// A picture at its place; the picture is shown at its own size.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    ImageBox(QWidget* parent, const QString& name);
    void setPicture(const QPixmap& p);
    const QPixmap& picture() const { return picture_; }
    // Sets the tooltip and the accessible name taken from it.
    void setTip(const QString& tip);
    // Tab reaches it and its keys stand for its mouse buttons (above).
    void setKeyboardOperable(bool on);

signals:
    // A press of a mouse button, or of the key that stands for it.
    void mouseDown(Qt::MouseButton button);
    void click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
    bool leftDown_ = false;
};

// A button that is only a picture. Every mouse button raises mouseDown; the
// left one also clicks as buttons do.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(QWidget* parent, const QString& name);
    void setPicture(const QPixmap& p);
    void setTip(const QString& tip);
    QSize sizeHint() const override;
    // Tab reaches it and its keys stand for its mouse buttons (above).
    void setKeyboardOperable(bool on);

signals:
    // A press of a mouse button, or of the key that stands for it.
    void mouseDown(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
};

// Names a control for tests and accessibility tools: "lblDSKt" and index 3
// give "lblDSKt_3".
QString controlName(const char* name, int index);

// A button of a dialog that has no default button (Enter belongs to its
// fields and to handleDialogKey): named, placed, never pushed by Enter on
// its own.
QPushButton* dialogButton(QWidget* parent, const char* name, const QString& text, QRect place);

// A key that only changes what other keys type (Shift, Ctrl, Caps Lock...):
// it types nothing itself.
bool isModifierOnly(int key);

// The keys every dialog of the program treats alike: it has no cancel key
// and no default button, so Escape does nothing and Enter pushes the focused
// button (never the invisible focus sink). True when e was one of them and
// has been handled; other keys are the dialog's own.
bool handleDialogKey(QKeyEvent* e, QWidget* focused, QWidget* focusSink);

// Where a window of the given outer size stands centred on a frame (another
// window's frame geometry).
QPoint centredOn(const QRect& frame, int outerWidth, int outerHeight);

// The core's texts (UTF-8) for the windows.
inline QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace mivola::platform

Q_DECLARE_METATYPE(mivola::platform::DropData)
