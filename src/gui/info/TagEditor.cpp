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

#include "core/audio/Genres.h"
#include "core/audio/TagWrite.h"
#include "core/disk/DiskEdit.h"
#include "core/text/Cp932.h"
#include "gui/info/FileInfoWindow.h"
#include "gui/info/InfoTexts.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "media/MediaPlayer.h"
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

// A failure of the commit's file step: its message, critical.
void reportFailure(const QString& text) { MsgBox(p, text, Icon::Critical); }

QString systemError(int number, const std::string& description) {
    return msg::kErrorHead + QString::number(number) + QStringLiteral("-") + fromUtf8(description);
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
    if (prog_.state.play.playing()) {
        MsgBox(p, info::kNoEditWhilePlaying, Icon::Exclamation);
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
    SharedState& S = prog_.state;
    if (tagShown || addingTag || outerHeight() == info::kTallHeight) return;
    const int t = S.tracks[static_cast<std::size_t>(shownSlot)].typeCode();
    if (!disk::type::isUntaggedMpeg(t) || t > 57) {
        MsgBox(p, info::kCannotAddTag, Icon::Information);
        return;
    }
    if (S.play.playing()) {
        MsgBox(p, info::kNoTagEditWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, info::kAskAddTag, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    filling_ = true;
    for (QLineEdit* f : txtS) f->clear();
    filling_ = false;
    fillGenreList();
    genreNumber = audio::kUnknownGenre;
    cmbS->setCurrentIndex(cmbS->findText(fromUtf8(std::string(audio::genreName(genreNumber)))));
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
        MsgBox(p, info::kOver30Bytes, Icon::Exclamation);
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
        MsgBox(p, info::kYearDigits, Icon::Exclamation);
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
    // The character the key types, if any.
    const QString text = e->text();
    if (text.isEmpty()) return swallowed;
    if (digitRefusal) {
        digitRefusal = false;
        MsgBox(p, info::kDigitsOnly, Icon::Exclamation);
        return true;
    }
    const char16_t c = text.at(0).unicode();
    if (c == 19 || c == 9) return true;  // Ctrl+S, Tab
    return swallowed;
}

bool FileInfoWindow::fieldInputMethod(int, QInputMethodEvent* e) {
    // Text composed with an input method is typed text too.
    if (editMode_ && fullField != 4 && !e->commitString().isEmpty()) {
        beep();
        return true;
    }
    return false;
}

bool FileInfoWindow::comboKeyDown(QKeyEvent* e) {
    if (!editMode_) return true;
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
    if (!e->text().isEmpty()) MsgBox(p, info::kChooseFromList, Icon::Information);
    return true;
}

void FileInfoWindow::beep() {
    ++beeps_;
    QApplication::beep();
}

// ---- the commit -------------------------------------------------------------

void FileInfoWindow::commit() {
    Program& p = prog_;
    SharedState& S = p.state;
    MainWindow& f1 = *p.mainWindow;
    // 1.
    if (S.play.playing()) {
        MsgBox(p, info::kNoCommitWhilePlaying, Icon::Exclamation);
        leaveEditMode();
        return;
    }
    // 2.
    if (MsgBox(p, info::kAskCommit, Icon::Question, Buttons::OkCancel) != Answer::Ok) {
        giveFocusBack();
        return;
    }
    // 3. The texts as typed, blanks included.
    for (int i : {kTitleField, kArtistField, kAlbumField, kYearField, kCommentField}) {
        returnField = i;
        const std::size_t limit = i == kYearField ? kYearLimit : kTextLimit;
        if (text::byteLength(txtS[static_cast<std::size_t>(i)]->text().toStdString()) > limit) {
            MsgBox(p, info::checkField(info::kFieldLabels[static_cast<std::size_t>(i)]), Icon::Exclamation);
            giveFocusBack();
            return;
        }
    }
    returnField = kGenreField;
    const std::optional<int> genre = audio::genreFromListText(cmbS->currentText().toStdString());
    if (!genre) {
        MsgBox(p, info::checkField(info::kFieldLabels[kGenreField]), Icon::Exclamation);
        giveFocusBack();
        return;
    }
    genreNumber = *genre;

    // 4.
    platform::showHourglass();
    setEnabled(false);
    auto restore = [&] {
        platform::showDefaultPointer();
        setEnabled(true);
    };

    // 5.
    audio::TagFields fields;
    fields.title = txtS[kTitleField]->text().toStdString();
    fields.artist = txtS[kArtistField]->text().toStdString();
    fields.album = txtS[kAlbumField]->text().toStdString();
    fields.year = txtS[kYearField]->text().toStdString();
    fields.comment = txtS[kCommentField]->text().toStdString();
    fields.genre = genreNumber;
    const std::size_t slot = static_cast<std::size_t>(shownSlot);
    Id3Tag& tag = S.tags[slot];
    tag = audio::buildTag(fields);

    // 6. The player lets go of the file before it is written.
    S.player.source = PlayerSource::Nothing;
    p.ActMovi->setFileName(QString());
    platform::processPendingEvents();

    // 7. and 8.
    const bool diskTrack = S.disk.activeRow != 0;
    if (diskTrack) {
        disk::TagWriteInput in;
        in.diskPath = platform::fsPath(S.disk.path);
        in.trackCount = S.disk.trackCount;
        in.entry = S.tracks[slot];
        in.tag = tag;
        const disk::TagWriteResult r = disk::writeTrackTag(in);
        if (!r.ok()) {
            restore();
            switch (r.status) {
                case disk::TagWriteStatus::BadMagic:
                    reportFailure(info::kBadId);
                    break;
                case disk::TagWriteStatus::EmptyDisk:
                    reportFailure(info::kEmptyDisk);
                    break;
                case disk::TagWriteStatus::CountMismatch:
                    reportFailure(info::kCountMismatch);
                    break;
                case disk::TagWriteStatus::CheckMismatch:
                    reportFailure(info::kCheckByte + QString::number(r.byteFound));
                    break;
                case disk::TagWriteStatus::NoTag:
                    reportFailure(info::kTrackNoTag + QString::number(r.byteFound));
                    break;
                case disk::TagWriteStatus::Damaged:
                    // Writing into a disk that breaks a rule of the format
                    // would carry the damage forward.
                    reportFailure(msg::kBadDisk);
                    reportFailure(fromUtf8(r.problem.what));
                    break;
                case disk::TagWriteStatus::IoError:
                case disk::TagWriteStatus::Ok:
                    reportFailure(systemError(r.error.number, r.error.description));
                    break;
            }
            return;
        }
    } else {
        const audio::TagWriteMode mode = addingTag ? audio::TagWriteMode::Append : audio::TagWriteMode::Overwrite;
        const audio::TagWriteResult r = audio::writeSingleFileTag(platform::fsPath(S.single.path), tag, mode);
        if (!r.ok()) {
            restore();
            switch (r.status) {
                case audio::TagWriteStatus::NotMpeg:
                    reportFailure(info::kNotMpeg + QString::number(r.foundByte));
                    break;
                case audio::TagWriteStatus::NoTag:
                    reportFailure(info::kFileNoTag + QString::number(r.foundByte));
                    break;
                case audio::TagWriteStatus::IoError:
                case audio::TagWriteStatus::Ok:
                    reportFailure(systemError(r.errorNumber, r.description));
                    break;
            }
            return;
        }
        // Only once the record is in the file does the entry say so.
        if (addingTag) audio::noteAppendedTag(S.tracks[0]);
    }
    restore();

    // 9. The list and the player.
    const QString title = fromUtf8(tag.title());
    const QString artist = fromUtf8(tag.artist());
    if (diskTrack) {
        const std::size_t row = static_cast<std::size_t>(S.disk.activeRow);
        const bool differs = trimBlanks(f1.lblDSKt[row]->text()) != trimBlanks(txtS[kTitleField]->text()) ||
                             trimBlanks(f1.lblDSKa[row]->text()) != trimBlanks(txtS[kArtistField]->text());
        if (differs && MsgBox(p, info::kAskListUpdate, Icon::Question, Buttons::OkCancel) == Answer::Ok) {
            f1.lblDSKt[row]->setText(title + QStringLiteral("  "));
            f1.lblDSKa[row]->setText(QStringLiteral("  ") + artist);
            platform::processPendingEvents();
            TrackEntry& e = S.tracks[slot];
            std::ranges::copy(tag.titleField(), e.titleField().begin());
            std::ranges::copy(tag.artistField(), e.artistField().begin());
            // The list now shows what the directory does not: the change
            // waits for the directory write-back like any title edit.
            S.disk.directoryDirty = true;
            f1.setWindowTitle(msg::kDirtyTitle);
        }
        S.player.source = PlayerSource::PlayFile;
        p.ActMovi->setFileName(S.player.playFilePath);
    } else {
        f1.lblDSKt[0]->setText(title + QStringLiteral("  "));
        f1.lblDSKa[0]->setText(QStringLiteral("  ") + artist);
        platform::processPendingEvents();
        S.player.source = PlayerSource::SingleFile;
        p.ActMovi->setFileName(S.single.path);
    }

    // 10.
    platform::processPendingEvents();
    changedMark = false;
    leaveEditMode();
    MsgBox(p, info::kTagDone, Icon::Information);
}

}  // namespace mivola
