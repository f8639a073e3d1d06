#pragma once
// The file information window: what the directory entry of one slot says
// about its file (kind, size, play time, sample rate, bit rate or sample
// size, channels; format, track count and resolution for MIDI), and for a
// tagged MPEG file the six fields of its ID3v1 tag, which the lower half
// edits and writes back into the file.
//
// The window shows only memory (the slot's entry and tag record); it reads
// no file. Each opening builds it afresh; nothing survives its closing.
//
// The lower half has two modes. In view mode the tag fields are locked and
// grey; "編集" unlocks them (edit mode, light yellow) and turns into "更新",
// which commits: the record is rebuilt from the fields and written at the end
// of the single file (one 128-byte write) or over the track's own tag inside
// the disk file (through the disk's crash-safe rewrite).
//
// The window owns its controls; they keep their names as object names
// (txtS_0, cmdEDIT), by which screen readers and scripts find them.

#include <QDialog>
#include <QString>
#include <array>

#include "core/audio/TagWrite.h"
#include "core/disk/Records.h"

class QColor;
class QComboBox;
class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace mivola {

class Program;

namespace platform {
class ImageBox;
class Label;
}  // namespace platform

namespace info {
// A field's or a list's background in the window, with black text on it.
void setBack(QWidget* w, const QColor& c);
}  // namespace info

class FileInfoWindow : public QDialog {
    Q_OBJECT
public:
    FileInfoWindow(Program& program, QWidget* owner);

    // ---- window state (cleared at every opening) -------------------------
    int shownSlot = 0;          // the slot of the track and tag tables shown
    bool noViewMark = false;    // the type code has no view: the window closes at once
    bool tagShown = false;      // the tall window, with the tag section
    bool addingTag = false;     // a new tag is being added
    bool changedMark = false;   // a tag field changed in edit mode
    int fullField = 4;          // the text field at its byte limit; 4 for none
    bool digitRefusal = false;  // the year refused a key; its character follows
    int returnField = 0;        // where the focus goes back to (4: cmbS)
    int genreNumber = 0;        // the genre chosen in cmbS

    // Fills the window from the slot of the active track (slot 0, the single
    // file, when no disk track is active).
    void load();
    // Activation: a slot without a view says so and the window closes;
    // otherwise the focus goes to the sink.
    void activate();

    bool editMode() const { return editMode_; }
    int outerWidth() const;
    int outerHeight() const;
    int beeps() const { return beeps_; }

public slots:
    // The close box (and anything else that rejects the window from
    // outside) closes it as cmdCLOSE does.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void on_cmdEDIT_clicked();
    void on_cmdCANCEL_clicked();
    void on_cmdCLOSE_clicked();
    void on_imgQ_pressed(Qt::MouseButton button);
    // The question about unsaved changes; true refuses the closing.
    bool queryUnload();

    // The entry and tag record of the shown slot (slot 0: the single file).
    const disk::TrackEntry& shownEntry() const;
    const disk::Id3Tag& shownTag() const;

    // The lower half: the tag's captions, fields, hints and genre list.
    void buildTagSection();
    void fillKind();
    void setOuterHeight(int h);
    void fillGenreList();
    void showTag();
    void enterEditMode();
    void leaveEditMode();
    void setLocked(bool locked);
    // The commit, along its steps.
    void commit();
    bool checkFields();
    disk::Id3Tag tagFromFields() const;
    void keepTag(const disk::Id3Tag& tag);
    void failedCommit();
    bool writeTag(const disk::Id3Tag& tag, bool diskTrack);
    void showCommittedTag(const disk::Id3Tag& tag, bool diskTrack);
    void addTag();
    bool fieldInputMethod(int i, QInputMethodEvent* e);
    void fieldChanged(int i);
    bool fieldKeyDown(int i, QKeyEvent* e);
    bool comboKeyDown(QKeyEvent* e);
    void fieldGotFocus(int i);
    void moveToField(int j);
    void giveFocusBack();
    void noteChange();
    void beep();
    void closeWindow();

    // ---- controls --------------------------------------------------------
    std::array<platform::Label*, 6> lblM{};  // captions of lines 1 to 5 (index 0 unused)
    std::array<platform::Label*, 6> lblD{};  // the kind line (0) and the values
    platform::ImageBox* imgQ = nullptr;      // the file-kind picture: close / add a tag
    platform::Label* Label2 = nullptr;       // head of the tag section
    std::array<platform::Label*, 6> lblW{};  // captions of the tag fields
    // Title, artist, album, year, (4: out of sight, hands its focus to
    // cmbS), comment.
    std::array<QLineEdit*, 6> txtS{};
    QComboBox* cmbS = nullptr;   // the genre list, sorted by name
    QLineEdit* Text1 = nullptr;  // hint beside the narrowed year field
    QLineEdit* Text2 = nullptr;  // hint beside the narrowed genre list
    QPushButton* cmdCANCEL = nullptr;
    QPushButton* cmdEDIT = nullptr;
    QPushButton* cmdCLOSE = nullptr;
    QPushButton* Command1 = nullptr;  // focus sink beyond the right edge

    // The record the fields were filled from (a cleared one while a tag is
    // being added) and the texts they showed: a commit changes only what
    // differs from these.
    disk::Id3Tag baseTag_ = disk::Id3Tag::cleared();
    audio::TagFields shown_;

    Program& prog_;
    bool editMode_ = false;
    bool filling_ = false;  // the program sets the fields: no editing rules
    int beeps_ = 0;
};

// The file information windows are shown modally; p.fileInfoWindow is the
// window while it is open. A type code without a view gets a message
// instead.
//
// The file information of the single file, when it is open and active (the
// left press on its picture).
void showSingleFileInfo(Program& p);
// The file information of the active disk track (the left press on the disk
// icon); nothing without an open disk or with the single file active.
void showActiveTrackInfo(Program& p);
// The open disk's pop-up menu at `at` (the other presses on the disk icon);
// refused while playing.
void popUpDiskMenu(Program& p, QPoint at);

// Connects the presses on the single file's picture and on the disk icon to
// the verbs above (the single file's other presses are the file opening's).
void installFileInfo(Program& p);

}  // namespace mivola
