// The ID3v1 tag editor of the file information window: the field rules while
// typing, the keys, adding a tag to an untagged MPEG file, and the commit into
// the single file and into a track of the open disk.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <map>

#include "PlayerHarness.h"
#include "core/disk/DiskRead.h"
#include "gui/info/FileInfoWindow.h"
#include "inputdialog_support.h"

using namespace mivola;
using namespace mivola::test;
using disk::Id3Tag;
using disk::TrackEntry;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using Kind = platform::ScriptedModal::Kind;

namespace {

const QString kAskCommit = QStringLiteral("設定を更新します。　よろしいですか？　　　　");
const QString kDone = QStringLiteral("ID3-TAG 更新完了！　　　　");
const QString kAskList = QStringLiteral("ディスク・リストを更新しますか　　　　");

// The tag editor's controls, found by their names.
QLineEdit* txtS(const FileInfoWindow& w, int i) { return control<QLineEdit>(w, "txtS", i); }
QComboBox* cmbS(const FileInfoWindow& w) { return control<QComboBox>(w, QStringLiteral("cmbS")); }
QPushButton* cmdEDIT(const FileInfoWindow& w) { return button(w, "cmdEDIT"); }
QPushButton* cmdCANCEL(const FileInfoWindow& w) { return button(w, "cmdCANCEL"); }
QPushButton* cmdCLOSE(const FileInfoWindow& w) { return button(w, "cmdCLOSE"); }
platform::ImageBox* imgQ(const FileInfoWindow& w) { return image(w, "imgQ"); }

// Texts of the shown messages after the first `from`.
QStringList messagesFrom(const platform::ScriptedModal& m, std::size_t from = 0) {
    QStringList out;
    const auto& p = m.prompts();
    for (std::size_t i = from; i < p.size(); ++i)
        if (p[i].kind == Kind::Message) out << p[i].text;
    return out;
}

class TagEditor : public PlayerShellTest {
protected:
    // An MPEG file opened as the single file, tagged (type 62) or not (52).
    QString openSingle(bool tagged) {
        fx::Bytes bytes = fx::mpegFrames({2, 128, 44100, false, 0.3});
        if (tagged) bytes = fx::withId3v1(bytes, {"Old", "Singer", "Album", "2001", "c", 17});
        const QString p = write(QStringLiteral("song.mp3"), bytes);
        TrackEntry e;
        e.setTypeCode(tagged ? 62 : 52);
        e.setSize(static_cast<std::int32_t>(bytes.size()));
        e.setMedia(0, 44);
        e.setMedia(1, 64);
        Id3Tag tag = Id3Tag::cleared();
        if (tagged) std::copy(bytes.end() - 128, bytes.end(), tag.raw.begin());
        holdSingle(p, QStringLiteral("song.mp3"), e, tag);
        prog->disk().setActiveRow(0);
        return p;
    }

    // Opens the window by `verb` (the single file's unless told) and runs
    // `script` on it, active; the messages it meets get `answers`.
    void run(std::initializer_list<Answer> answers, const std::function<void(FileInfoWindow&)>& script,
             void (*verb)(Program&) = showSingleFileInfo) {
        modal->handle([script](QDialog& d) {
            auto& w = static_cast<FileInfoWindow&>(d);
            activate(w);
            script(w);
            if (w.isVisible()) cmdCLOSE(w)->click();
        });
        for (Answer a : answers) modal->answer(a);
        verb(*prog);
        // A commit hands the player its file back; its opening (which may
        // fail on a spoiled file) ends here, so that a late message of the
        // player stays with the case that caused it.
        if (prog->player().source() != PlayerSource::Nothing) waitForPlayer();
    }

    // The single file's entry under another type code.
    void setSingleType(std::uint8_t type) {
        TrackEntry e = prog->single().entry();
        e.setTypeCode(type);
        prog->single().setEntry(e);
    }

    static void retype(QLineEdit* f, const QString& text) {
        f->setFocus();
        f->selectAll();
        key(f, Qt::Key_Backspace);
        type(f, text);
    }
};

TEST_F(TagEditor, TextFieldsStopAtThirtyBytes) {
    openSingle(true);
    int beeps = 0;
    QString title, after;
    run({Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        EXPECT_TRUE(w.editMode());
        EXPECT_EQ(cmdEDIT(w)->text(), QStringLiteral("更新"));
        EXPECT_FALSE(cmdEDIT(w)->isEnabled());
        EXPECT_TRUE(cmdCANCEL(w)->isEnabled());
        EXPECT_EQ(txtS(w, 3)->width(), 57);
        EXPECT_EQ(cmbS(w)->width(), 113);
        EXPECT_EQ(txtS(w, 0)->palette().color(QPalette::Base), QColor(255, 255, 192));
        EXPECT_EQ(focused(w), txtS(w, 0));
        txtS(w, 0)->clear();
        type(txtS(w, 0), QString(16, QChar(u'あ')));
        title = txtS(w, 0)->text();
        // Refused with a beep until Backspace.
        type(txtS(w, 0), QStringLiteral("xy"));
        beeps = w.beeps();
        EXPECT_EQ(txtS(w, 0)->text(), title);
        key(txtS(w, 0), Qt::Key_Backspace);
        type(txtS(w, 0), QStringLiteral("z"));
        after = txtS(w, 0)->text();
        cmdCANCEL(w)->click();
        EXPECT_EQ(txtS(w, 0)->text(), QStringLiteral("Old"));
        EXPECT_EQ(txtS(w, 0)->palette().color(QPalette::Base), QColor(192, 192, 192));
        EXPECT_EQ(txtS(w, 3)->width(), 169);
    });
    EXPECT_EQ(title, QString(15, QChar(u'あ')));
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(after, QString(14, QChar(u'あ')) + QStringLiteral("z"));
    EXPECT_EQ(messagesFrom(*modal), QStringList{QStringLiteral("入力は３０バイト以内で！　　　　")});
}

TEST_F(TagEditor, TheYearTakesFourDigitsOnly) {
    openSingle(true);
    QString afterLetter, afterFive;
    run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        key(txtS(w, 0), Qt::Key_Down);
        key(txtS(w, 1), Qt::Key_Tab);
        key(txtS(w, 2), Qt::Key_Return);
        EXPECT_EQ(focused(w), txtS(w, 3));
        txtS(w, 3)->clear();
        type(txtS(w, 3), QStringLiteral("19a"));
        afterLetter = txtS(w, 3)->text();
        type(txtS(w, 3), QStringLiteral("845"));
        afterFive = txtS(w, 3)->text();
        cmdCANCEL(w)->click();
    });
    EXPECT_EQ(afterLetter, QStringLiteral("19"));
    EXPECT_EQ(afterFive, QStringLiteral("1984"));
    EXPECT_EQ(messagesFrom(*modal), (QStringList{QStringLiteral("入力は半角数字のみです！　　　　"),
                                                 QStringLiteral("入力は半角数字４桁で！　　　　")}));
}

TEST_F(TagEditor, TheGenreListIsChosenNeverTyped) {
    openSingle(true);
    bool upToYear = false, downToComment = false;
    int genre = -1;
    run({Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        cmbS(w)->setFocus();
        const int before = cmbS(w)->currentIndex();
        type(cmbS(w), QStringLiteral("J"));
        EXPECT_EQ(cmbS(w)->currentIndex(), before);
        key(cmbS(w), Qt::Key_Up);
        upToYear = focused(w) == txtS(w, 3);
        cmbS(w)->setFocus();
        key(cmbS(w), Qt::Key_Down);
        downToComment = focused(w) == txtS(w, 5);
        // A choice from the list: the number of the name, not of the place.
        const int at = cmbS(w)->findText(QStringLiteral("JPop"));
        cmbS(w)->setCurrentIndex(at);
        emit cmbS(w)->activated(at);
        genre = w.genreNumber;
        EXPECT_TRUE(cmdEDIT(w)->isEnabled());
        EXPECT_TRUE(w.changedMark);
        EXPECT_EQ(cmbS(w)->itemText(0), QStringLiteral("Acapella"));
        cmdCANCEL(w)->click();
    });
    EXPECT_TRUE(upToYear);
    EXPECT_TRUE(downToComment);
    EXPECT_EQ(genre, 146);
    EXPECT_EQ(messagesFrom(*modal), QStringList{QStringLiteral("右の「▼」一覧から選択して下さい！　　　　")});
}

TEST_F(TagEditor, EnterInTheCommentCommitsAndAnEmptyGenreWritesNoGenre) {
    const QString path = openSingle(true);
    const auto before = fx::readFile(path.toStdString());
    run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        retype(txtS(w, 0), QStringLiteral("  新しい題 "));
        cmbS(w)->setCurrentIndex(-1);
        txtS(w, 5)->setFocus();
        key(txtS(w, 5), Qt::Key_Return);
        EXPECT_FALSE(w.editMode());
        EXPECT_EQ(cmdEDIT(w)->text(), QStringLiteral("編集"));
        EXPECT_EQ(cmbS(w)->currentText(), QStringLiteral("Unknown"));
    });
    EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, kDone}));
    const auto after = fx::readFile(path.toStdString());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end() - 128, after.begin())) << "only the tag is written";
    Id3Tag tag;
    std::copy(after.end() - 128, after.end(), tag.raw.begin());
    EXPECT_EQ(tag.title(), "新しい題");
    EXPECT_EQ(tag.artist(), "Singer");
    EXPECT_EQ(tag.year(), "2001");
    EXPECT_EQ(tag.genre(), 255);  // "Unknown", as other readers take it
    EXPECT_EQ(tag.raw, prog->single().tag().raw);
    EXPECT_EQ(label(f1(), "lblDSKt", 0)->text(), QStringLiteral("新しい題  "));
    EXPECT_EQ(label(f1(), "lblDSKa", 0)->text(), QStringLiteral("  Singer"));
    EXPECT_EQ(prog->player().player().fileName(), path);
}

TEST_F(TagEditor, ACancelledCommitOrCloseKeepsTheEdits) {
    const QString path = openSingle(true);
    const auto before = fx::readFile(path.toStdString());
    QString kept;
    bool stillOpen = false;
    run({Answer::Cancel, Answer::Cancel, Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        type(txtS(w, 1), QStringLiteral("X"));
        cmdEDIT(w)->click();  // the commit's question: Cancel
        EXPECT_TRUE(w.editMode());
        cmdCLOSE(w)->click();  // the closing's question: Cancel
        stillOpen = w.isVisible();
        kept = txtS(w, 1)->text();
        cmdCLOSE(w)->click();  // OK: closes, writing nothing
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, QStringLiteral("SingerX"));
    const QString cancelQ = QStringLiteral("設定をキャンセルします！　　　　\n\nよろしいですか？");
    EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, cancelQ, cancelQ}));
    EXPECT_EQ(modal->prompts()[2].icon, Icon::Question);
    EXPECT_EQ(fx::readFile(path.toStdString()), before);
}

TEST_F(TagEditor, AddingATagAppendsTheRecordAndRaisesTheEntry) {
    const QString path = openSingle(false);
    const auto before = fx::readFile(path.toStdString());
    const std::int32_t size = prog->single().entry().size();
    int heightBefore = 0, heightAfter = 0;
    QString shownTitle;
    run({Answer::Ok, Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        heightBefore = w.outerHeight();
        press(imgQ(w), Qt::RightButton);
        EXPECT_TRUE(w.editMode());
        EXPECT_EQ(cmbS(w)->currentText(), QStringLiteral("Unknown"));
        type(txtS(w, 0), QStringLiteral("Added"));
        cmdEDIT(w)->click();
        heightAfter = w.outerHeight();
        shownTitle = txtS(w, 0)->text();
        EXPECT_FALSE(w.editMode());
        // Only once.
        press(imgQ(w), Qt::RightButton);
    });
    EXPECT_EQ(heightBefore, 146);
    EXPECT_EQ(heightAfter, 311);
    EXPECT_EQ(shownTitle, QStringLiteral("Added"));
    EXPECT_EQ(messagesFrom(*modal),
              (QStringList{QStringLiteral("ID3TAG をファイルに追加します。\n\nよろしいですか？"), kAskCommit, kDone}));
    const auto after = fx::readFile(path.toStdString());
    ASSERT_EQ(after.size(), before.size() + 128);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(std::string(after.end() - 128, after.end() - 120), std::string("TAGAdded"));
    EXPECT_EQ(after.back(), 255);
    EXPECT_EQ(prog->single().entry().typeCode(), 62);
    EXPECT_EQ(prog->single().entry().size(), size + 128);
}

TEST_F(TagEditor, AddingIsRefusedForOtherKindsAndWhilePlaying) {
    openSingle(true);
    setSingleType(42);  // MPEG inside RIFF: no tag of its own
    run({Answer::Ok}, [&](FileInfoWindow& w) {
        press(imgQ(w), Qt::RightButton);
        EXPECT_FALSE(w.editMode());
    });
    setSingleType(52);
    prog->play().started();
    run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        press(imgQ(w), Qt::RightButton);
        cmdEDIT(w)->click();
        EXPECT_FALSE(w.editMode());
    });
    prog->play().stopped();
    EXPECT_EQ(messagesFrom(*modal),
              (QStringList{QStringLiteral("このファイルには「 ID3-TAG 」を追加できません！　　　　"),
                           QStringLiteral("再生中は ID3TAG を編集できません！　　　　"),
                           QStringLiteral("再生中は編集できません！　　　　")}));
}

// Most MP3s begin with an ID3v2 tag; a commit writes after the audio as
// ever. One whose audio does not begin where the ID3v2 tag ends is refused,
// and memory and the window stay as the file is.
TEST_F(TagEditor, AnId3v2PrefixedFileTakesACommitAndAFailedOneLeavesTheFileAsItIs) {
    const fx::Bytes front = fx::id3v2Tag(3, {{"TIT2", fx::textFrame(0, fx::bytesOf("Old v2"))}}, 500);
    for (bool audioAfterTheTag : {true, false}) {
        SCOPED_TRACE(audioAfterTheTag ? "audio after the tag" : "zeros after the tag");
        modal->clear();
        const QString path = openSingle(true);
        fx::Bytes file = front;
        // Zeros that a player skips, but that are no frame where one must begin.
        if (!audioAfterTheTag) file.insert(file.end(), 3, 0);
        const fx::Bytes old = fx::readFile(path.toStdString());
        file.insert(file.end(), old.begin(), old.end());
        ASSERT_TRUE(fx::writeFile(path.toStdString(), file));
        const Id3Tag tagBefore = prog->single().tag();

        bool editing = true;
        QString shown;
        run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
            cmdEDIT(w)->click();
            retype(txtS(w, 0), QStringLiteral("新しい題"));
            cmdEDIT(w)->click();
            editing = w.editMode();
            shown = txtS(w, 0)->text();
        });
        const fx::Bytes after = fx::readFile(path.toStdString());
        ASSERT_EQ(after.size(), file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end() - 128, after.begin())) << "only the tag is written";
        EXPECT_FALSE(editing);
        EXPECT_EQ(prog->player().player().fileName(), path);
        if (audioAfterTheTag) {
            EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, kDone}));
            EXPECT_EQ(prog->single().tag().title(), "新しい題");
            EXPECT_EQ(shown, QStringLiteral("新しい題"));
        } else {
            EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, QStringLiteral("トラブル！ FF <> 0")}));
            EXPECT_EQ(after, file);
            EXPECT_EQ(prog->single().tag(), tagBefore);
            EXPECT_EQ(shown, QStringLiteral("Old"));
        }
    }
}

// Another tagger's record: a Latin-1 artist, an ID3v1.1 track number. The
// genre is chosen by keys alone, and the commit changes its byte alone.
TEST_F(TagEditor, AGenreChosenByKeysChangesTheGenreByteAlone) {
    const QString path = openSingle(true);
    fx::Bytes file = fx::readFile(path.toStdString());
    const std::string latin1 = "Beyonc\xE9 Knowles";
    const std::size_t tagAt = file.size() - 128;
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(tagAt + 33),
              file.begin() + static_cast<std::ptrdiff_t>(tagAt + 63), 0);
    std::copy(latin1.begin(), latin1.end(), file.begin() + static_cast<std::ptrdiff_t>(tagAt + 33));
    file[tagAt + 125] = 0;
    file[tagAt + 126] = 9;
    ASSERT_TRUE(fx::writeFile(path.toStdString(), file));
    Id3Tag tag;
    std::copy(file.end() - 128, file.end(), tag.raw.begin());
    prog->single().setTag(tag);

    QString artist, chosen;
    bool opensByF4 = false, opensByAltDown = false;
    run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        artist = txtS(w, 1)->text();
        cmdEDIT(w)->click();
        cmbS(w)->setFocus();
        key(cmbS(w), Qt::Key_F4);
        opensByF4 = cmbS(w)->view()->isVisible();
        cmbS(w)->hidePopup();
        key(cmbS(w), Qt::Key_Down, Qt::AltModifier);
        opensByAltDown = cmbS(w)->view()->isVisible();
        // The arrows choose in the open list; Enter takes the choice.
        QWidget* list = cmbS(w)->view();
        key(list, Qt::Key_Down);
        key(list, Qt::Key_Return);
        chosen = cmbS(w)->currentText();
        EXPECT_TRUE(cmdEDIT(w)->isEnabled());
        cmdEDIT(w)->click();
    });
    EXPECT_EQ(artist, QStringLiteral("Beyoncé Knowles"));
    EXPECT_TRUE(opensByF4);
    EXPECT_TRUE(opensByAltDown);
    EXPECT_EQ(chosen, QStringLiteral("Rock & Roll"));  // the name after "Rock" in the sorted list
    EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, kDone}));
    const fx::Bytes after = fx::readFile(path.toStdString());
    ASSERT_EQ(after.size(), file.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < file.size(); ++i)
        if (after[i] != file[i]) differing.push_back(i);
    EXPECT_EQ(differing, std::vector<std::size_t>{file.size() - 1});
    EXPECT_EQ(after.back(), 78);
}

// A character CP932 cannot hold is refused as it is typed in every text
// field; one that came in past the keys stops the commit, naming its field.
TEST_F(TagEditor, CharactersCp932CannotHoldAreRefusedInEveryField) {
    const QString path = openSingle(true);
    const auto before = fx::readFile(path.toStdString());
    QStringList texts;
    int refused = 0;
    run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        const int beeps = w.beeps();
        for (int i : {0, 1, 2, 5}) {
            QLineEdit* f = txtS(w, i);
            f->setFocus();
            f->end(false);
            for (const QString& c : {QStringLiteral("é"), QStringLiteral("한"), QStringLiteral("😀")})
                key(f, Qt::Key_unknown, Qt::NoModifier, c);
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("😀"));
            QCoreApplication::sendEvent(f, &composed);
            QGuiApplication::clipboard()->setText(QStringLiteral("😀"));
            key(f, Qt::Key_V, Qt::ControlModifier);
            texts << f->text();
        }
        refused = w.beeps() - beeps;
        // Past the keys (the field's own menu): the commit names the field.
        txtS(w, 5)->setText(QStringLiteral("note 😀"));
        cmdEDIT(w)->click();
        EXPECT_TRUE(w.editMode());
        cmdCANCEL(w)->click();
    });
    EXPECT_EQ(texts, (QStringList{"Old", "Singer", "Album", "c"}));
    EXPECT_EQ(refused, 4 * 5);
    EXPECT_EQ(messagesFrom(*modal),
              (QStringList{kAskCommit, QStringLiteral("エラー！　「コメント」の設定を確認して下さい。　　　　")}));
    EXPECT_EQ(fx::readFile(path.toStdString()), before);
}

// Japanese is typed through an input method. What it composes (the
// pre-edit) is shown and counts for nothing; what it commits is typed text:
// counted in CP932 bytes, taken whole up to 30, cut there without halving a
// character and reported; refused with a beep, pre-edit and all, into a full
// field or when CP932 cannot hold it. The year takes half-width digits only,
// up to four, and refuses a commit of anything else whole.
TEST_F(TagEditor, ComposedTextCountsOnlyOnceCommitted) {
    openSingle(true);
    const SteadyCaret caret;
    const QString kOver30 = QStringLiteral("入力は３０バイト以内で！　　　　");
    // Narrow letters, so that no text here scrolls the field.
    const QString pad(25, QLatin1Char('i'));
    struct Seen {
        QStringList texts;
        int beeps = 0;
    };
    std::map<int, Seen> seen;
    run({Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok,
         Answer::Ok, Answer::Ok},
        [&](FileInfoWindow& w) {
            cmdEDIT(w)->click();
            for (int i : {0, 1, 2, 5}) {
                SCOPED_TRACE(i);
                QLineEdit* t = txtS(w, i);
                t->setFocus();
                t->setText(pad);
                const int beeps = w.beeps();
                QStringList& texts = seen[i].texts;

                const QImage plain = picture(t);
                preedit(t, QStringLiteral("にほんごにゅうりょく"));  // 20 bytes, none counted
                EXPECT_EQ(t->text(), pad);
                EXPECT_EQ(t->inputMethodQuery(Qt::ImSurroundingText).toString(), pad);
                EXPECT_EQ(w.fullField, 4);
                EXPECT_NE(picture(t), plain) << "the pre-edit is not shown";
                preedit(t, QString());
                EXPECT_EQ(picture(t), plain) << "a cancelled pre-edit stays shown";

                // Half-width kana, kanji and ASCII to the 30th byte: whole,
                // and without a word, as the field is not over its limit.
                preedit(t, QStringLiteral("えーかなかん"));
                commit(t, QStringLiteral("Aｶﾅ漢"));
                texts << t->text();
                EXPECT_EQ(w.fullField, 4);
                // One more character is cut off and reported.
                const QImage full = picture(t);
                preedit(t, QStringLiteral("ほ"));
                commit(t, QStringLiteral("本"));
                texts << t->text();
                EXPECT_EQ(w.fullField, i);
                EXPECT_EQ(picture(t), full);
                // The full field refuses the next commit with a beep, and its
                // pre-edit goes with it.
                preedit(t, QStringLiteral("ほ"));
                EXPECT_NE(picture(t), full);
                commit(t, QStringLiteral("本"));
                EXPECT_EQ(picture(t), full) << "the refused composition stays shown";

                // Three bytes left: of "日本" the 日 fits, 本 would be cut in half.
                key(t, Qt::Key_Backspace);
                key(t, Qt::Key_Backspace);
                commit(t, QStringLiteral("日本"));
                texts << t->text();
                // A commit replaces the selection it is typed over.
                key(t, Qt::Key_Backspace);
                t->setSelection(pad.size(), 2);
                commit(t, QStringLiteral("漢字"));
                texts << t->text();
                EXPECT_EQ(w.fullField, 4);
                // What CP932 cannot hold is refused whole, as a typed key is.
                const QImage before = picture(t);
                for (const QString& foreign : {QStringLiteral("한글"), QStringLiteral("x😀")}) {
                    preedit(t, foreign);
                    commit(t, foreign);
                }
                texts << t->text();
                EXPECT_EQ(picture(t), before);
                seen[i].beeps = w.beeps() - beeps;
            }

            QLineEdit* year = txtS(w, 3);
            year->setFocus();
            year->clear();
            const int beeps = w.beeps();
            const QImage empty = picture(year);
            preedit(year, QStringLiteral("せん"));
            EXPECT_NE(picture(year), empty);
            EXPECT_EQ(year->text(), QString());
            commit(year, QStringLiteral("19"));
            seen[3].texts << year->text();
            // Full-width digits, as a Japanese input method commits them.
            const QImage nineteen = picture(year);
            preedit(year, QStringLiteral("８４"));
            commit(year, QStringLiteral("８４"));
            seen[3].texts << year->text();
            EXPECT_EQ(picture(year), nineteen) << "the refused composition stays shown";
            commit(year, QStringLiteral("845"));
            seen[3].texts << year->text();
            EXPECT_EQ(w.fullField, 3);
            commit(year, QStringLiteral("2"));
            key(year, Qt::Key_Backspace);
            commit(year, QStringLiteral("한"));
            seen[3].texts << year->text();
            seen[3].beeps = w.beeps() - beeps;
            cmdCANCEL(w)->click();
        });
    for (int i : {0, 1, 2, 5}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].texts, (QStringList{pad + QStringLiteral("Aｶﾅ漢"), pad + QStringLiteral("Aｶﾅ漢"),
                                              pad + QStringLiteral("Aｶ日"), pad + QStringLiteral("漢字"),
                                              pad + QStringLiteral("漢字")}));
        EXPECT_EQ(seen[i].beeps, 3);
    }
    EXPECT_EQ(seen[3].texts, (QStringList{"19", "19", "1984", "198"}));
    EXPECT_EQ(seen[3].beeps, 2);
    const QString kDigitsOnly = QStringLiteral("入力は半角数字のみです！　　　　");
    const QString kFourDigits = QStringLiteral("入力は半角数字４桁で！　　　　");
    EXPECT_EQ(messagesFrom(*modal), (QStringList{kOver30, kOver30, kOver30, kOver30, kOver30, kOver30,
                                                 kOver30, kOver30, kDigitsOnly, kFourDigits}));
}

// The commit into the single file refuses a file that no longer looks as it
// did (no frame sync at its start, no "T" where its tag begins) with the
// byte found, and writes nothing; while playing it refuses and leaves edit
// mode; a tag being added can be given up with キャンセル.
TEST_F(TagEditor, TheSingleFilesCommitRefusalsAndCancellingAnAddedTag) {
    struct Case {
        const char* what;
        bool tagged;
        std::function<void(const QString&)> damage;
        bool playing;
        bool addTag;
        QString refusal;  // "" for none
    };
    const std::vector<Case> cases = {
        {"no frame sync at the start", true,
         [](const QString& p) {
             auto b = fx::readFile(p.toStdString());
             b[0] = 0;
             fx::writeFile(p.toStdString(), b);
         },
         false, false, QStringLiteral("トラブル！ FF <> 0")},
        {"no T where the tag begins", true,
         [](const QString& p) {
             auto b = fx::readFile(p.toStdString());
             b[b.size() - 128] = 'X';
             fx::writeFile(p.toStdString(), b);
         },
         false, false, QStringLiteral("トラブル！  T <> 88")},
        {"playing at the commit", true, nullptr, true, false,
         QStringLiteral("再生中は更新できません！　キャンセルします。　　　　")},
        {"cancel after adding a tag", false, nullptr, false, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        const QString path = openSingle(c.tagged);
        if (c.damage) c.damage(path);
        const auto before = fx::readFile(path.toStdString());
        const TrackEntry entry = prog->single().entry();
        bool editModeAfter = true;
        QStringList expected;
        std::vector<Answer> answers;
        if (c.addTag) {
            expected = {QStringLiteral("ID3TAG をファイルに追加します。\n\nよろしいですか？")};
            answers = {Answer::Ok};
        } else if (c.playing) {
            expected = {c.refusal};
            answers = {Answer::Ok};
        } else {
            expected = {kAskCommit, c.refusal};
            answers = {Answer::Ok, Answer::Ok};
        }
        modal->handle([&](QDialog& d) {
            auto& w = static_cast<FileInfoWindow&>(d);
            activate(w);
            if (c.addTag) {
                press(imgQ(w), Qt::RightButton);
                EXPECT_TRUE(w.editMode());
                cmdCANCEL(w)->click();
            } else {
                cmdEDIT(w)->click();
                retype(txtS(w, 0), QStringLiteral("New"));
                if (c.playing) prog->play().started();
                cmdEDIT(w)->click();
                prog->play().stopped();
            }
            editModeAfter = w.editMode();
            cmdCLOSE(w)->click();
        });
        for (Answer a : answers) modal->answer(a);
        showSingleFileInfo(*prog);
        // A refused commit gives the player its file back; its opening
        // (which may fail on the damaged file) ends before the next case.
        if (prog->player().source() == PlayerSource::SingleFile) waitForPlayer();

        QStringList seen = messagesFrom(*modal);
        EXPECT_EQ(seen.mid(0, expected.size()), expected);
        // A refused commit leaves edit mode, the fields showing the file's
        // values again.
        EXPECT_FALSE(editModeAfter);
        EXPECT_EQ(fx::readFile(path.toStdString()), before);
        EXPECT_EQ(prog->single().entry().raw, entry.raw);
        for (const auto& prompt : modal->prompts()) {
            if (prompt.text == c.refusal) {
                EXPECT_EQ(prompt.icon, c.playing ? Icon::Exclamation : Icon::Critical);
            }
        }
    }
}

// Ended by a signal, nobody answers "設定をキャンセルします！": the window
// in edit mode closes without waiting, and nothing is written.
TEST_F(TagEditor, UnattendedTheEditModeClosesWithoutAsking) {
    const QString path = openSingle(true);
    const auto before = fx::readFile(path.toStdString());
    bool closed = false;
    run({}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        retype(txtS(w, 0), QStringLiteral("Lost"));
        prog->beginUnattended();
        w.close();
        closed = !w.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messagesFrom(*modal).isEmpty());
    ASSERT_EQ(prog->unshownMessages().size(), 1);
    EXPECT_TRUE(prog->unshownMessages()[0].startsWith(QStringLiteral("設定をキャンセルします！")));
    EXPECT_EQ(fx::readFile(path.toStdString()), before);
}

// ---- a track of the open disk --------------------------------------------

class DiskTagEditor : public TagEditor {
protected:
    // A two-track disk whose first track (row 1) is a tagged MPEG track.
    QString openDisk() {
        fx::Bytes mp2 = fx::withId3v1(fx::mpegFrames({2, 128, 44100, false, 0.3}), {"Song", "Band", "", "", "", 8});
        Track t1;
        t1.bytes = mp2;
        t1.type = 62;
        t1.title = "Song";
        t1.artist = "Band";
        t1.source = "s.mp3";
        const std::vector<Track> t = {t1, track("Two")};
        diskPath = writeDisk(QStringLiteral("tags.dsk"), t);
        useDirectory(diskPath, t);
        prog->disk().markOpen();
        prog->disk().setActiveRow(1);
        Id3Tag tag;
        std::copy(mp2.end() - 128, mp2.end(), tag.raw.begin());
        prog->disk().setTag(1, tag);
        f1().setRowTitle(1, paddedTitle(QStringLiteral("Song")));
        f1().setRowArtist(1, paddedArtist(QStringLiteral("Band")));
        EXPECT_TRUE(fx::writeFile(prog->player().playFilePath().toStdString(), mp2));
        prog->player().setPlayFileMade(true);
        return diskPath;
    }
    std::string tagTitleInFile() {
        const auto b = fx::readFile(diskPath.toStdString());
        const TrackEntry& e = prog->disk().entry(1);
        Id3Tag tag;
        const auto at = static_cast<std::size_t>(disk::tagOffset(e));
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 128,
                  tag.raw.begin());
        return tag.title();
    }
    QString diskPath;
};

TEST_F(DiskTagEditor, AChangedTitleAsksToUpdateTheList) {
    openDisk();
    run({Answer::Ok, Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
        cmdEDIT(w)->click();
        retype(txtS(w, 0), QStringLiteral("新曲"));
        cmdEDIT(w)->click();
    }, showActiveTrackInfo);
    EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, kAskList, kDone}));
    EXPECT_EQ(tagTitleInFile(), "新曲");
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), QStringLiteral("新曲  "));
    EXPECT_EQ(label(f1(), "lblDSKa", 1)->text(), QStringLiteral("  Band"));
    EXPECT_EQ(prog->disk().entry(1).title(), "新曲");
    EXPECT_TRUE(prog->disk().pending());
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_TRUE(disk::verifyDisk(diskPath.toStdString()).consistent());
}

TEST_F(DiskTagEditor, AFileThatDisagreesIsNotWritten) {
    struct Case {
        const char* what;
        std::function<void(TagEditor&)> spoil;
        QString message;
    } cases[] = {
        {"count", [this](TagEditor&) { prog->disk().setTrackCount(3); },
         QStringLiteral("INCLUDENUM<>NUM ディスクファイル 不正！　　　　")},
        {"check byte",
         [this](TagEditor&) {
             TrackEntry e = prog->disk().entry(1);
             e.setCheckByte('Q');
             prog->disk().setEntry(1, e);
         },
         QStringLiteral("トラブル！ infoSPEC FID-255")},
        // A track without a tag of its own: its last 128 bytes are sound.
        {"no tag",
         [this](TagEditor&) {
             TrackEntry e = prog->disk().entry(1);
             e.setSize(e.size() - 128);
             prog->disk().setEntry(1, e);
         },
         QStringLiteral("トラブル！ infoSPEC T <> 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        openDisk();
        const auto before = fx::readFile(diskPath.toStdString());
        c.spoil(*this);
        bool editing = true, enabled = false;
        QString shown;
        run({Answer::Ok, Answer::Ok}, [&](FileInfoWindow& w) {
            cmdEDIT(w)->click();
            retype(txtS(w, 0), QStringLiteral("New"));
            cmdEDIT(w)->click();
            editing = w.editMode();
            enabled = w.isEnabled();
            shown = txtS(w, 0)->text();
        }, showActiveTrackInfo);
        EXPECT_EQ(messagesFrom(*modal), (QStringList{kAskCommit, c.message}));
        EXPECT_EQ(modal->prompts()[2].icon, Icon::Critical);
        EXPECT_EQ(fx::readFile(diskPath.toStdString()), before);
        // Memory and the window are the file's again, and the player has
        // its file back.
        EXPECT_FALSE(editing);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(shown, QStringLiteral("Song"));
        EXPECT_EQ(prog->disk().tag(1).title(), "Song");
        EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    }
}

TEST_F(DiskTagEditor, TheMenuClosesTheDiskWritingPendingTitlesFirst) {
    openDisk();
    prog->disk().setTrackTexts(2, "Renamed", prog->disk().entry(2).artist());
    ASSERT_TRUE(prog->disk().pending());
    modal->pick(QStringLiteral("mnuDISK_CLOSE")).answer(Answer::Ok);
    popUpDiskMenu(*prog, QPoint(0, 0));
    EXPECT_FALSE(prog->disk().isOpen());
    const disk::OpenResult r = disk::openDisk(diskPath.toStdString());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.entries[1].title(), "Renamed");
}

}  // namespace
