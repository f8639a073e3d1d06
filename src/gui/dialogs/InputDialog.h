#pragma once
// The input dialog: a small modal window with two one-line fields in which
// the user types the texts a disk keeps in fixed-width CP932 fields (a volume
// title, a track's title and artist, a new disk's file name).
//
// The caller names the mode; a confirmed dialog hands back the mode's texts,
// a cancelled one (its button or its close box) nothing. Every text handed
// back is trimmed of blanks. The dialog never tells whether a text changed:
// the caller compares.
//
// Limits are counted in CP932 bytes: when a field reaches its limit the text
// is cut to it (a double-byte character cut in half is dropped), the caret
// goes to the end and every further character is refused with a beep until
// Backspace or Delete is pressed or the focus moves to a field.
//
// The dialog owns its controls; they keep their names as object names
// (txtADD, cmdRENEW), by which screen readers and scripts find them.

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace mivola {

class Program;

namespace platform {
class Label;
}

enum class InputMode {
    NewDisk,      // a new disk's volume title and file name
    AddTrack,     // the title and artist of the single file being added
    TrackLabels,  // the active track's title and artist
    VolumeTitle,  // the open disk's volume title
};

// The texts of a confirmed dialog; only the mode's own are set: the volume
// and the file name (NewDisk), the title and the artist (AddTrack,
// TrackLabels), the volume (VolumeTitle).
struct InputAnswer {
    QString volume;
    QString fileName;
    QString title;
    QString artist;
};

// What an add offers again when the user declined its confirmation.
struct KeptInput {
    QString title;
    QString artist;
};

class InputDialog : public QDialog {
    Q_OBJECT
public:
    InputDialog(Program& program, QWidget* owner, InputMode mode,
                std::optional<KeptInput> kept = std::nullopt);

    // ---- dialog state ----------------------------------------------------
    bool limitLock = false;    // typed characters are refused
    bool changedMark = false;  // a field changed since the opening (filling counts)

    // Outer size, frame included (see platform::kFrameHeight).
    int outerWidth() const;
    int outerHeight() const;

    // The opening: sets the mode's captions and fills the fields from the
    // open disk or the single file (or the kept texts). Runs once, before the
    // dialog is shown.
    void load();

    InputMode mode() const { return mode_; }
    // The texts once confirmed; none while open or after cancelling.
    const std::optional<InputAnswer>& answer() const { return answer_; }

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

    void on_cmdRENEW_clicked();
    void on_cmdCANCEL_clicked();

    // The opening's captions and fields, by mode.
    void fillNewDisk();
    void fillAddTrack();
    void fillTrackLabels();
    void fillVolumeTitle();
    void fieldChanged(Field f);
    bool fieldKeyDown(Field f, QKeyEvent* e);
    void fieldGotFocus(Field f);
    void focusFieldEnd(QLineEdit* field);
    void takeFieldTexts();
    void unload(int result, bool byCloseBox);
    void beep();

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

    Program& prog_;
    const InputMode mode_;
    std::optional<KeptInput> kept_;
    std::optional<InputAnswer> answer_;
    bool cancelled_ = false;
    // What the fields held when cancelled, to tell whether anything changed.
    QString typedTitle_;
    QString typedArtist_;
    QString openingTitle_;
    QString openingArtist_;
    int beeps_ = 0;
    bool closing_ = false;
};

// Opens the input dialog modally in the given mode and returns its answer
// when it has closed, none when it was cancelled. p.inputDialog is the
// dialog while it is open and null otherwise: each opening builds it afresh.
std::optional<InputAnswer> showInputDialog(Program& p, InputMode mode,
                                           std::optional<KeptInput> kept = std::nullopt);

// Trims ASCII blanks at both ends, as every text the dialog hands back is
// trimmed and as the disk's decoded text fields are.
QString trimBlanks(const QString& s);

}  // namespace mivola
