// The lower half of the file information window: editing the ID3v1 tag of
// the shown slot, adding one to an untagged MPEG file, and the commit that
// writes the record into the file.
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "core/audio/Genres.h"
#include "core/audio/TagWrite.h"
#include "core/disk/DiskEdit.h"
#include "core/text/Cp932.h"
#include "gui/info/FileInfoWindow.h"
#include "gui/info/InfoTexts.h"
#include "gui/shell/DiskWrites.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/TypedText.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Waits.h"

namespace mivola {

using platform::fromUtf8;

namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

constexpr int kTitleField = 0, kArtistField = 1, kAlbumField = 2, kYearField = 3, kGenreField = 4,
              kCommentField = 5;
constexpr int kNarrowYear = 57;
constexpr int kNarrowList = 113;
constexpr int kWide = 169;
constexpr std::size_t kTextLimit = 30;
constexpr std::size_t kYearLimit = 4;

QString trimBlanks(const QString& s) { return fromUtf8(text::trimBlanks(s.toStdString())); }

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digit keys of the main keyboard; the keypad's are other keys.
bool isMainDigitKey(const QKeyEvent* e) {
    return e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9 && !(e->modifiers() & Qt::KeypadModifier);
}

}  // namespace

// ---- modes ------------------------------------------------------------------

void FileInfoWindow::setLocked(bool locked) {
    const QColor back = locked ? info::kLockedBack : info::kEditBack;
    for (int i : {kTitleField, kArtistField, kAlbumField, kYearField, kCommentField}) {
        QLineEdit* t = txtS[static_cast<std::size_t>(i)];
        t->setReadOnly(locked);
        QPalette pal = t->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Text, Qt::black);
        t->setPalette(pal);
    }
    info::setBack(cmbS, back);
    cmbS->setAutoFillBackground(true);
    // Narrowed in edit mode, which uncovers the hints beside them.
    txtS[kYearField]->resize(locked ? kWide : kNarrowYear, txtS[kYearField]->height());
    cmbS->resize(locked ? kWide : kNarrowList, cmbS->height());
}

void FileInfoWindow::enterEditMode() {
    if (prog_.play().playing()) {
        MsgBox(prog_, info::kNoEditWhilePlaying, Icon::Exclamation);
        return;
    }
    editMode_ = true;
    setLocked(false);
    cmdEDIT->setText(info::kCommit);
    cmdEDIT->setEnabled(false);
    cmdCANCEL->setEnabled(true);
    txtS[kTitleField]->setFocus();
    txtS[kTitleField]->end(false);
}

void FileInfoWindow::leaveEditMode() {
    editMode_ = false;
    setLocked(true);
    cmdEDIT->setText(info::kEdit);
    cmdEDIT->setEnabled(true);
    cmdCANCEL->setEnabled(false);
    showTag();
    changedMark = false;
    addingTag = false;
    fullField = 4;
    digitRefusal = false;
    Command1->setFocus();
}

void FileInfoWindow::on_cmdEDIT_clicked() {
    if (editMode_) {
        commit();
    } else {
        enterEditMode();
    }
}

void FileInfoWindow::on_cmdCANCEL_clicked() { leaveEditMode(); }

void FileInfoWindow::addTag() {
    if (tagShown || addingTag || outerHeight() == info::kTallHeight) return;
    const int t = shownEntry().typeCode();
    if (!disk::type::isUntaggedMpeg(t) || t > 57) {
        MsgBox(prog_, info::kCannotAddTag, Icon::Information);
        return;
    }
    if (prog_.play().playing()) {
        MsgBox(prog_, info::kNoTagEditWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(prog_, info::kAskAddTag, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    filling_ = true;
    for (QLineEdit* f : txtS) f->clear();
    filling_ = false;
    fillGenreList();
    genreNumber = audio::kUnknownGenre;
    cmbS->setCurrentIndex(cmbS->findText(fromUtf8(std::string(audio::genreName(genreNumber)))));
    baseTag_ = disk::Id3Tag::cleared();
    shown_ = audio::shownFields(baseTag_);
    setOuterHeight(info::kTallHeight);
    tagShown = true;
    addingTag = true;
    enterEditMode();
}

// ---- the fields ---------------------------------------------------------------

void FileInfoWindow::noteChange() {
    if (!editMode_ || filling_) return;
    if (!cmdEDIT->isEnabled()) cmdEDIT->setEnabled(true);
    changedMark = true;
}

void FileInfoWindow::fieldChanged(int i) {
    if (!editMode_ || filling_ || i == kGenreField) return;
    noteChange();
    QLineEdit* f = txtS[static_cast<std::size_t>(i)];
    if (i != kYearField) {
        const std::string utf8 = f->text().toStdString();
        if (text::byteLength(utf8) <= kTextLimit) return;
        // Cut to the limit; a double-byte character cut in half is dropped.
        filling_ = true;
        f->setText(fromUtf8(text::cutText(utf8, kTextLimit)));
        filling_ = false;
        f->end(false);
        fullField = i;
        MsgBox(prog_, info::kOver30Bytes, Icon::Exclamation);
        return;
    }
    QString year = f->text();
    if (!year.isEmpty() && !isDigit(year.back())) {
        year.chop(1);
        filling_ = true;
        f->setText(year);
        filling_ = false;
        f->selectAll();
    }
    if (year.size() >= 5) {
        filling_ = true;
        f->setText(fromUtf8(text::cutText(year.toStdString(), kYearLimit)));
        filling_ = false;
        f->end(false);
        fullField = kYearField;
        MsgBox(prog_, info::kYearDigits, Icon::Exclamation);
    }
}

void FileInfoWindow::moveToField(int j) {
    fullField = 4;
    if (j == kGenreField) {
        cmbS->setFocus();
        return;
    }
    QLineEdit* f = txtS[static_cast<std::size_t>(j)];
    f->setFocus();
    f->end(false);
}

void FileInfoWindow::giveFocusBack() {
    if (returnField == kGenreField) {
        cmbS->setFocus();
    } else {
        txtS[static_cast<std::size_t>(returnField)]->setFocus();
    }
}

void FileInfoWindow::fieldGotFocus(int i) {
    if (i == kGenreField && txtS[kGenreField]->hasFocus()) {
        // The genre's text field lies out of sight; the list stands for it.
        cmbS->setFocus();
        return;
    }
    if (!editMode_) {
        Command1->setFocus();
        return;
    }
    returnField = i;
    if (fullField != i) fullField = 4;
}

bool FileInfoWindow::fieldKeyDown(int i, QKeyEvent* e) {
    if (!editMode_) return false;  // read-only: the keys only move the caret
    const int key = e->key();
    bool swallowed = false;
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            fullField = 4;
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Down:
            if (i != kCommentField) moveToField(i + 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (i == kCommentField) {
                // Commits even while the button still waits for a change.
                commit();
            } else {
                moveToField(i + 1);
            }
            return true;
        case Qt::Key_Up:
            if (i != kTitleField) moveToField(i - 1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            return false;
        default:
            if (fullField != 4) {
                if (!platform::isModifierOnly(key)) {
                    beep();
                    return true;
                }
                return false;
            }
            if (i == kYearField && !isMainDigitKey(e)) {
                // A shift key too: a shifted digit is no digit.
                digitRefusal = true;
                swallowed = true;
            }
            break;
    }
    // The character the key types, if any (a paste's text for a paste).
    const QString text = textOfKey(e);
    if (text.isEmpty()) return swallowed;
    if (digitRefusal) {
        digitRefusal = false;
        MsgBox(prog_, info::kDigitsOnly, Icon::Exclamation);
        return true;
    }
    const char16_t c = text.at(0).unicode();
    if (c == 19 || c == 9) return true;  // Ctrl+S, Tab
    if (!fitsCp932(textOfKey(e))) {
        beep();
        return true;
    }
    return swallowed;
}

bool FileInfoWindow::fieldInputMethod(int i, QInputMethodEvent* e) {
    // Text an input method commits is typed text too; its pre-edit, still
    // being composed, is only shown and never counted.
    const QString typed = e->commitString();
    if (!editMode_ || typed.isEmpty()) return false;
    if (fullField != 4 || !fitsCp932(typed)) {
        beep();
        refuseCommit(e);
        return false;
    }
    if (i == kYearField && !std::all_of(typed.begin(), typed.end(), isDigit)) {
        // A Japanese input method commits full-width digits as readily as
        // words; the year refuses them all, as it refuses a key that types
        // no half-width digit, instead of dropping only the last one as the
        // year's change does. The field loses the composition first, so
        // that the message is shown over a field without it.
        refuseCommit(e);
        QCoreApplication::sendEvent(txtS[kYearField], e);
        MsgBox(prog_, info::kDigitsOnly, Icon::Exclamation);
        return true;
    }
    return false;
}

bool FileInfoWindow::comboKeyDown(QKeyEvent* e) {
    if (!editMode_) return true;
    // The keys that open any drop-down list open this one; its arrow keys
    // then choose, and Enter or a click takes the choice (activated).
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        cmbS->showPopup();
        return true;
    }
    switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            moveToField(kCommentField);
            return true;
        case Qt::Key_Up:
            moveToField(kYearField);
            return true;
        default:
            break;
    }
    // A genre is chosen from the opened list only, never typed.
    if (!e->text().isEmpty()) MsgBox(prog_, info::kChooseFromList, Icon::Information);
    return true;
}

void FileInfoWindow::beep() {
    ++beeps_;
    QApplication::beep();
}

// ---- the commit -------------------------------------------------------------

namespace {

// Why a tag could not be written: the message, or the rule a damaged disk
// breaks.
struct WriteFailure {
    QString text;
    std::optional<disk::Violation> damage;
    bool said = false;  // the message has been shown already
};

std::optional<WriteFailure> writeIntoDisk(Program& p, const disk::TrackEntry& entry, const disk::Id3Tag& tag) {
    OpenDisk& d = p.disk();
    disk::TagWriteResult r;
    {
        const std::optional<disk::DiskLock> lock = lockDiskForWrite(p, d.path());
        if (!lock) return WriteFailure{{}, {}, true};
        disk::TagWriteInput in;
        in.diskPath = platform::fsPath(d.path());
        in.trackCount = d.trackCount();
        in.entry = entry;
        in.tag = tag;
        in.expected = d.expectation();
        in.held = &*lock;
        r = disk::writeTrackTag(in);
    }
    switch (r.status) {
        case disk::TagWriteStatus::Ok:
            d.setSnapshot(r.after);
            return std::nullopt;
        case disk::TagWriteStatus::ChangedOutside:
            // The tag is written into no file but the one that was read;
            // the disk is read again from the main window.
            return WriteFailure{msg::changedOutsideNotice(d.name()), {}};
        case disk::TagWriteStatus::Busy:
            return WriteFailure{msg::diskBusy(d.name()), {}};
        case disk::TagWriteStatus::BadMagic:
            return WriteFailure{info::kBadId, {}};
        case disk::TagWriteStatus::EmptyDisk:
            return WriteFailure{info::kEmptyDisk, {}};
        case disk::TagWriteStatus::CountMismatch:
            return WriteFailure{info::kCountMismatch, {}};
        case disk::TagWriteStatus::CheckMismatch:
            return WriteFailure{info::kCheckByte + QString::number(r.byteFound), {}};
        case disk::TagWriteStatus::NoTag:
            return WriteFailure{info::kTrackNoTag + QString::number(r.byteFound), {}};
        case disk::TagWriteStatus::Damaged:
            // Writing into a disk that breaks a rule of the format would
            // carry the damage forward.
            return WriteFailure{{}, r.problem};
        case disk::TagWriteStatus::IoError:
            break;
    }
    return WriteFailure{msg::errorText(r.error), {}};
}

std::optional<WriteFailure> writeIntoSingleFile(const QString& path, const disk::Id3Tag& tag, bool append) {
    const audio::TagWriteMode mode = append ? audio::TagWriteMode::Append : audio::TagWriteMode::Overwrite;
    const audio::TagWriteResult r = audio::writeSingleFileTag(platform::fsPath(path), tag, mode);
    switch (r.status) {
        case audio::TagWriteStatus::Ok:
            return std::nullopt;
        case audio::TagWriteStatus::NotMpeg:
            return WriteFailure{info::kNotMpeg + QString::number(r.foundByte), {}};
        case audio::TagWriteStatus::NoTag:
            return WriteFailure{info::kFileNoTag + QString::number(r.foundByte), {}};
        case audio::TagWriteStatus::IoError:
            break;
    }
    return WriteFailure{msg::errorText(r.errorNumber, fromUtf8(r.description)), {}};
}

}  // namespace

void FileInfoWindow::commit() {
    if (prog_.play().playing()) {
        MsgBox(prog_, info::kNoCommitWhilePlaying, Icon::Exclamation);
        leaveEditMode();
        return;
    }
    if (MsgBox(prog_, info::kAskCommit, Icon::Question, Buttons::OkCancel) != Answer::Ok || !checkFields()) {
        giveFocusBack();
        return;
    }
    const disk::Id3Tag tag = tagFromFields();
    const bool diskTrack = prog_.disk().activeRow() != 0;
    if (!writeTag(tag, diskTrack)) {
        failedCommit();
        return;
    }
    // Memory takes the record once the file holds it.
    keepTag(tag);
    showCommittedTag(tag, diskTrack);
    platform::processPendingEvents();
    changedMark = false;
    leaveEditMode();
    MsgBox(prog_, info::kTagDone, Icon::Information);
}

bool FileInfoWindow::checkFields() {
    // The texts as typed, blanks included.
    const std::string* shownTexts[] = {&shown_.title, &shown_.artist, &shown_.album,
                                       &shown_.year,  nullptr,        &shown_.comment};
    for (int i : {kTitleField, kArtistField, kAlbumField, kYearField, kCommentField}) {
        returnField = i;
        const std::size_t limit = i == kYearField ? kYearLimit : kTextLimit;
        const std::string typed = txtS[static_cast<std::size_t>(i)]->text().toStdString();
        // A field left as shown keeps its bytes, whatever they are; a changed
        // one must be CP932 (text that came in past the keys, or a foreign
        // field edited, can hold what CP932 cannot).
        const bool changed = text::trimBlanks(typed) != *shownTexts[i];
        if (changed && (!text::fitsCp932(typed) || text::byteLength(typed) > limit)) {
            MsgBox(prog_, info::checkField(info::kFieldLabels[static_cast<std::size_t>(i)]),
                   Icon::Exclamation);
            return false;
        }
    }
    returnField = kGenreField;
    const std::optional<int> genre = audio::genreFromListText(cmbS->currentText().toStdString());
    if (!genre) {
        MsgBox(prog_, info::checkField(info::kFieldLabels[kGenreField]), Icon::Exclamation);
        return false;
    }
    genreNumber = *genre;
    return true;
}

disk::Id3Tag FileInfoWindow::tagFromFields() const {
    audio::TagFields fields;
    fields.title = txtS[kTitleField]->text().toStdString();
    fields.artist = txtS[kArtistField]->text().toStdString();
    fields.album = txtS[kAlbumField]->text().toStdString();
    fields.year = txtS[kYearField]->text().toStdString();
    fields.comment = txtS[kCommentField]->text().toStdString();
    fields.genre = genreNumber;
    return audio::updateTag(baseTag_, shown_, fields);
}

void FileInfoWindow::keepTag(const disk::Id3Tag& tag) {
    if (shownSlot == 0)
        prog_.single().setTag(tag);
    else
        prog_.disk().setTag(shownSlot, tag);
}

// Nothing was written: memory and the window go back to what the file
// holds, and the player gets its file back.
void FileInfoWindow::failedCommit() {
    prog_.player().handBack();
    const bool added = addingTag;
    changedMark = false;
    leaveEditMode();
    if (added) {
        // The file still has no tag: the window is the short one again, from
        // which a tag can be added anew.
        tagShown = false;
        setOuterHeight(info::kShortHeight);
    }
}

bool FileInfoWindow::writeTag(const disk::Id3Tag& tag, bool diskTrack) {
    platform::showHourglass();
    setEnabled(false);
    // The player lets go of the file before it is written; a failed write
    // leaves it empty.
    prog_.player().letGo();
    const std::optional<WriteFailure> failed =
        diskTrack ? writeIntoDisk(prog_, shownEntry(), tag)
                  : writeIntoSingleFile(prog_.single().path(), tag, addingTag);
    platform::showDefaultPointer();
    setEnabled(true);
    if (failed) {
        if (failed->damage)
            reportDamagedDisk(prog_, *failed->damage);
        else if (!failed->said)
            MsgBox(prog_, failed->text, Icon::Critical);
        return false;
    }
    if (!diskTrack && addingTag) {
        // Only once the record is in the file does the entry say so.
        disk::TrackEntry entry = prog_.single().entry();
        audio::noteAppendedTag(entry);
        prog_.single().setEntry(entry);
    }
    return true;
}

void FileInfoWindow::showCommittedTag(const disk::Id3Tag& tag, bool diskTrack) {
    MainWindow& f1 = *prog_.mainWindow;
    const QString title = fromUtf8(tag.title());
    const QString artist = fromUtf8(tag.artist());
    const int row = diskTrack ? prog_.disk().activeRow() : 0;
    const bool differs = trimBlanks(f1.rowTitle(row)) != trimBlanks(txtS[kTitleField]->text()) ||
                         trimBlanks(f1.rowArtist(row)) != trimBlanks(txtS[kArtistField]->text());
    const bool listToo = !diskTrack || (differs && MsgBox(prog_, info::kAskListUpdate, Icon::Question,
                                                          Buttons::OkCancel) == Answer::Ok);
    if (listToo) {
        f1.setRowTitle(row, paddedTitle(title));
        f1.setRowArtist(row, paddedArtist(artist));
        platform::processPendingEvents();
    }
    if (diskTrack && listToo && shownSlot != 0) {
        // The list now shows what the directory does not: the change waits
        // for the directory write-back like any title edit. The tag's fields
        // were written from these texts, so the entry gets the same bytes.
        prog_.disk().setTrackTexts(shownSlot, tag.title(), tag.artist());
    }
    prog_.player().handBack();
}

}  // namespace mivola
