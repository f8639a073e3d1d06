/*
 * Holds the program's shared widget helpers: reading dropped files, the Gothic font, centring,
 * control names and the mapping of keys to mouse buttons. Label and ImageBox follow the same
 * pattern: every press raises mouseDown, and a left press and release inside the control raises
 * click; both route keys through operateByKey and draw a focus frame after their own painting.
 * PictureButton paints its picture itself and leaves clicking to QAbstractButton. handleDialogKey
 * gives dialogs their common Escape and Enter behaviour.
 */
#include "platform/Controls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

namespace mivola::platform {

// copyAllowed is filled in before the URL check, so even a drop with no URLs says whether copying
// was offered; two web links give an empty list and hasFiles false.
DropData dropDataFrom(const QMimeData* mime, Qt::DropActions possible) {
    DropData d;
    d.copyAllowed = possible.testFlag(Qt::CopyAction);
    if (mime == nullptr || !mime->hasUrls()) return d;
    // Only local files make a file list; a link to a web page does not.
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) d.files << u.toLocalFile();
    d.hasFiles = !d.files.isEmpty();
    return d;
}

// Qt tries the families in turn, and the sans-serif hint applies when none is installed.
QFont gothicFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("IPAPGothic"));
    f.setFamilies(
        {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"), QStringLiteral("Noto Sans CJK JP")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QPoint centredOn(const QRect& frame, int outerWidth, int outerHeight) {
    // Integer division truncates: a frame at x 100 with width 801 and an outer width of 400 gives
    // x 100 + 401 / 2 = 300. A window larger than the frame lands left of or above the frame's
    // corner.
    return {frame.x() + (frame.width() - outerWidth) / 2, frame.y() + (frame.height() - outerHeight) / 2};
}

QString controlName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// ---- pictures worked from the keyboard ----------------------------------------

PictureKey pictureKey(const QKeyEvent* e) {
    // The keypad flag is masked off so keypad Enter counts as a bare Enter; any other modifier, as
    // in Ctrl+Space or Ctrl+Shift+F10, gives None and leaves the key to the widget.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return mods == Qt::NoModifier ? PictureKey::Primary : PictureKey::None;
        case Qt::Key_Menu:
            return mods == Qt::NoModifier ? PictureKey::Secondary : PictureKey::None;
        case Qt::Key_F10:
            return mods == Qt::ShiftModifier ? PictureKey::Secondary : PictureKey::None;
        default:
            return PictureKey::None;
    }
}

namespace {

// Drawn only while focused, after the widget has painted, so the frame lies on top.
void drawFocusFrame(QWidget* w) {
    if (!w->hasFocus()) return;
    QPainter p(w);
    QStyleOptionFocusRect o;
    o.initFrom(w);
    w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, w);
}

// A label or a picture box worked from the keyboard: the key that stands for
// the left button presses and clicks it, the menu keys press it with the
// right one. False when the key is none of those.
template <class Picture>
bool operateByKey(Picture* w, const QKeyEvent* e) {
    // Primary raises mouseDown, then click, as a left press and release would; Secondary raises
    // only mouseDown, because a right press never clicks. leftDown_ is not touched.
    switch (pictureKey(e)) {
        case PictureKey::Primary:
            emit w->mouseDown(Qt::LeftButton);
            emit w->click();
            return true;
        case PictureKey::Secondary:
            emit w->mouseDown(Qt::RightButton);
            return true;
        case PictureKey::None:
            break;
    }
    return false;
}

}  // namespace

// ---- Label ------------------------------------------------------------------

Label::Label(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    // Copies the parent's font as it stands now; with no parent the label keeps its own.
    setFont(parent != nullptr ? parent->font() : font());
}

void Label::setColours(const QColor& back, const QColor& fore) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, fore);
    setPalette(pal);
    // Without auto-fill the label paints no background, and the Window colour would not show.
    setAutoFillBackground(true);
}

QColor Label::backColor() const { return palette().color(QPalette::Window); }
QColor Label::foreColor() const { return palette().color(QPalette::WindowText); }

void Label::setAcceptsDrops(bool on) { setAcceptDrops(on); }

// Off gives NoFocus, which takes the label out of the Tab order.
void Label::setKeyboardOperable(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

void Label::keyPressEvent(QKeyEvent* e) {
    // Keys that stand for no button go on to QLabel.
    if (!operateByKey(this, e)) QLabel::keyPressEvent(e);
}

void Label::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    drawFocusFrame(this);
}

void Label::mousePressEvent(QMouseEvent* e) {
    // Every button raises mouseDown, but only the left one is tracked for click; the event is
    // accepted, so a parent does not get it.
    if (e->button() == Qt::LeftButton) leftDown_ = true;
    emit mouseDown(e->button());
    e->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    // wasDown is read before it is cleared, so click needs a left press on this label and a left
    // release inside it; pressing and dragging out before release cancels the click.
    const bool wasDown = leftDown_;
    if (e->button() == Qt::LeftButton) leftDown_ = false;
    if (wasDown && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit click();
    e->accept();
}

// Any data may be dragged over: the drop handler, not the drag, tells the
// user what it cannot take.
void Label::dragEnterEvent(QDragEnterEvent* e) {
    // Copy is chosen when offered, and the drag is accepted in any case so that dropEvent is
    // reached.
    if (e->possibleActions() & Qt::CopyAction) e->setDropAction(Qt::CopyAction);
    e->accept();
}

void Label::dragMoveEvent(QDragMoveEvent* e) {
    if (e->possibleActions() & Qt::CopyAction) e->setDropAction(Qt::CopyAction);
    e->accept();
}

void Label::dropEvent(QDropEvent* e) {
    const DropData d = dropDataFrom(e->mimeData(), e->possibleActions());
    if (d.copyAllowed) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        // A source that may only move would take an accepted drop as moved
        // and could delete its original: it is answered with no action, and
        // the handler still says why nothing was done.
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
    }
    // Raised whether or not the drop was accepted, so the handler sees the data in both cases.
    emit dropped(d);
}

// ---- ImageBox ---------------------------------------------------------------

ImageBox::ImageBox(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    // Anchoring to the top left keeps the picture at its own size; a larger box leaves blank space
    // at the right and bottom.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImageBox::setPicture(const QPixmap& p) {
    picture_ = p;
    setPixmap(p);
}

void ImageBox::setTip(const QString& tip) {
    setToolTip(tip);
    // Trimmed, so padding spaces around the tooltip are not read out by a screen reader.
    setAccessibleName(tip.trimmed());
}

void ImageBox::setKeyboardOperable(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

void ImageBox::keyPressEvent(QKeyEvent* e) {
    if (!operateByKey(this, e)) QLabel::keyPressEvent(e);
}

void ImageBox::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    drawFocusFrame(this);
}

void ImageBox::mousePressEvent(QMouseEvent* e) {
    // Same click tracking as Label: a left press here and a left release inside make a click.
    if (e->button() == Qt::LeftButton) leftDown_ = true;
    emit mouseDown(e->button());
    e->accept();
}

void ImageBox::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasDown = leftDown_;
    if (e->button() == Qt::LeftButton) leftDown_ = false;
    if (wasDown && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit click();
    e->accept();
}

// ---- PictureButton ----------------------------------------------------------

PictureButton::PictureButton(QWidget* parent, const QString& name) : QAbstractButton(parent) {
    setObjectName(name);
    // Starts out of the Tab order until setKeyboardOperable turns it on.
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setPicture(const QPixmap& p) {
    picture_ = p;
    // paintEvent draws picture_ itself, so a repaint has to be asked for.
    update();
}

void PictureButton::setTip(const QString& tip) {
    setToolTip(tip);
    setAccessibleName(tip.trimmed());
}

QSize PictureButton::sizeHint() const {
    // In window pixels: a picture drawn for a HiDPI screen holds more.
    return picture_.isNull() ? QSize(16, 16) : picture_.deviceIndependentSize().toSize();
}

void PictureButton::setKeyboardOperable(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

void PictureButton::keyPressEvent(QKeyEvent* e) {
    // The mapped keys never reach QAbstractButton::keyPressEvent, so they raise mouseDown alone;
    // unlike Label, no click follows.
    switch (pictureKey(e)) {
        case PictureKey::Primary:
            emit mouseDown(Qt::LeftButton);
            return;
        case PictureKey::Secondary:
            emit mouseDown(Qt::RightButton);
            return;
        case PictureKey::None:
            QAbstractButton::keyPressEvent(e);
            return;
    }
}

void PictureButton::mousePressEvent(QMouseEvent* e) {
    // mouseDown comes before the base handler, which does the pressed state and the left-button
    // click.
    emit mouseDown(e->button());
    QAbstractButton::mousePressEvent(e);
    e->accept();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Pressed, the picture sinks by a pixel, as a flat picture button does.
    const int shift = isDown() ? 1 : 0;
    p.drawPixmap(shift, shift, picture_);
    // The painter is ended first because drawFocusFrame opens its own painter on this widget, and
    // a device takes only one at a time.
    p.end();
    drawFocusFrame(this);
}

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    // With auto-default off, focusing the button does not make it the default, so Enter never
    // pushes it through the dialog.
    b->setAutoDefault(false);
    return b;
}

bool isModifierOnly(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return true;
        default:
            return false;
    }
}

// Escape is swallowed, so the dialog's own handling of it never runs. Enter is accepted even when
// the focus is on a field or on no button: only an enabled push button other than the sink is
// clicked. A null or non-button focus gives a null cast.
bool handleDialogKey(QKeyEvent* e, QWidget* focused, QWidget* focusSink) {
    switch (e->key()) {
        case Qt::Key_Escape:
            e->accept();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto* b = qobject_cast<QPushButton*>(focused); b != nullptr && b != focusSink && b->isEnabled())
                b->click();
            e->accept();
            return true;
        default:
            return false;
    }
}

}  // namespace mivola::platform
