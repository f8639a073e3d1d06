#pragma once
// The input dialog: a small modal window with two one-line fields in which
// the user types the texts a disk keeps in fixed-width CP932 fields (a volume
// title, a track's title and artist, a new disk's file name).
//
// The mode is chosen by the caller through the shared state before opening,
// and the results come back the same way:
//
//   NewDiskState = 1   new disk: InputVolume, InputFileName; NewDiskState = 2
//   InputMode = 1      add:          InputTitle, InputArtist; InputMode = 2
//   InputMode = 10     track labels: InputTitle, InputArtist; InputMode = 11
//   InputMode = 20     volume title: InputTitle (InputArtist ""); InputMode = 21
//
// Cancelling, or closing the window with its close box, sets Cancelled
// instead; the caller clears it. Every text handed back is trimmed of blanks.
// The dialog never tells whether a text changed: the caller compares.
//
// Limits are counted in CP932 bytes: when a field reaches its limit the text
// is cut to it (a double-byte character cut in half is dropped), the caret
// goes to the end and every further character is refused with a beep until
// Backspace or Delete is pressed or the focus moves to a field.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace mivola {

class Program;

namespace platform {
class Label;
}

class InputDialog : public QDialog {
    Q_OBJECT
public:
    InputDialog(Program& program, QWidget* owner);

    // ---- controls --------------------------------------------------------
    platform::Label* Label1 = nullptr;  // caption of the first field
    QLineEdit* txtADD = nullptr;        // first field
    platform::Label* Label2 = nullptr;  // caption of the second field
    QLineEdit* txtADD_2 = nullptr;      // second field
    QPushButton* cmdRENEW = nullptr;    // confirms
    QPushButton* cmdCANCEL = nullptr;   // cancels
    platform::Label* lblHELP = nullptr;
    // The texts the track-label and volume-title modes opened with; they lie
    // below the window's visible part.
    platform::Label* lblT = nullptr;
    platform::Label* lblA = nullptr;
    QPushButton* Command1 = nullptr;  // focus sink outside the visible area

    // ---- dialog state ----------------------------------------------------
    bool LimitLock = false;    // typed characters are refused
    bool ChangedMark = false;  // a field changed since the opening (filling counts)

    // Outer size, frame included (see platform::kFrameHeight).
    int outerWidth() const;
    int outerHeight() const;

    // The opening: sets the mode's captions and fills the fields from the
    // shared state. Runs once, before the dialog is shown.
    void load();

    void on_cmdRENEW_clicked();
    void on_cmdCANCEL_clicked();

    // Characters refused so far with a beep.
    int beeps() const { return beeps_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

public slots:
    // The close box (and anything else that rejects the dialog from
    // outside): counts as cancelling.
    void reject() override;

private:
    enum class Field { First, Second };

    void fieldChanged(Field f);
    bool fieldKeyDown(Field f, QKeyEvent* e);
    void fieldGotFocus(Field f);
    void focusFieldEnd(QLineEdit* field);
    void takeFieldTexts();
    void unload(int result, bool byCloseBox);
    void beep();

    Program& prog_;
    QString openingTitle_;
    QString openingArtist_;
    int beeps_ = 0;
    bool closing_ = false;
};

// Opens the input dialog modally in the mode the shared state names (see
// above) and returns when it has closed. P().inputDialog is the dialog while it is
// open and null otherwise: each opening builds it afresh.
void showInputDialog();

// Trims ASCII blanks at both ends, as every text the dialog hands back is
// trimmed and as the disk's decoded text fields are.
QString trimBlanks(const QString& s);

}  // namespace mivola
