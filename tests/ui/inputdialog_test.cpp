// The input dialog: its four modes, the byte-limit lock, its keys, the
// results it hands back and the messages of confirming and cancelling.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "../support/AudioFixtures.h"
#include "inputdialog_support.h"
#include "platform/Controls.h"

using namespace mivola;
using namespace mivola::test;
using disk::DiskHeader;
using disk::Id3Tag;
using disk::TrackEntry;
using platform::Buttons;
using platform::Icon;
using Prompt = platform::ScriptedModal::Prompt;

namespace {
// The warning shown on cancelling after a change; messageTexts lists message boxes only, not the
// window prompt, so comparing with this one-element list also shows that no other message came.
const QString kCancelling = QStringLiteral("設定をキャンセルします！　　　　");
// The byte-limit help line, which every mode shows on opening; NewDisk replaces it with
// kHelpFileName once Enter moves on to the file-name field.
const QString kHelpBytes = QStringLiteral("入力＝ ３０バイト以内 （ 全角 １５文字、 半角 ３０文字まで ）");
const QString kHelpFileName = QStringLiteral("入力＝保存するファイル名、拡張子は「 .dsk 」になります。");

// Repeats s n times; repeat("ア", 11), for example, gives 22 CP932 bytes, one full-width character
// past a 20-byte field.
QString repeat(const QString& s, int n) { return s.repeated(n); }
}  // namespace

// Each mode is opened in turn from one table and checked for its captions, geometry, hidden fields
// and tab order.
TEST_F(InputDialogTest, EachModeOpensWithItsCaptionsAndFields) {
    struct Case {
        InputMode mode;
        const char* caption;
        const char* label1;
        const char* label2;  // nullptr: hidden with the second field
        const char* button;
        // The second field's width per mode: 161 for NewDisk's file name, and 217, the first
        // field's width, in the others.
        int secondWidth;
    } cases[] = {
        {InputMode::NewDisk, "設定入力 ＝ 新規ディスク作成", "ボリューム：", "保存ファイル名：", "保存", 161},
        {InputMode::AddTrack, "設定入力 ＝ ディスクに追加", "タイトル：", "アーティスト：", "追加", 217},
        {InputMode::TrackLabels, "編集入力 ＝ ラベル・タグの変更", "タイトル：", "アーティスト：", "更新", 217},
        {InputMode::VolumeTitle, "ディスクファイルのボリューム（タイトル）変更", "ボリューム：", nullptr, "更新", 217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Clearing the recorded prompts before each opening lets the size-1 check below see only
        // this case's window.
        modal->clear();
        mode = c.mode;
        // No messages are expected: the script changes nothing, so closing the dialog afterwards
        // raises no cancel warning.
        open([&](InputDialog& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(f.outerWidth(), 437);
            EXPECT_EQ(f.outerHeight(), 117);
            EXPECT_EQ(Label1(f)->text(), QString::fromUtf8(c.label1));
            // Label2's position is checked in every case, VolumeTitle included, where it is only
            // hidden.
            EXPECT_EQ(Label1(f)->pos(), QPoint(16, 10));
            EXPECT_EQ(Label2(f)->pos(), QPoint(16, 34));
            EXPECT_EQ(txtADD(f)->geometry(), QRect(112, 8, 217, 22));
            EXPECT_EQ(cmdRENEW(f)->text(), QString::fromUtf8(c.button));
            EXPECT_EQ(cmdCANCEL(f)->text(), QStringLiteral("キャンセル"));
            EXPECT_FALSE(cmdRENEW(f)->isEnabled());  // nothing to fill: no disk, no file
            EXPECT_EQ(lblHELP(f)->text(), kHelpBytes);
            if (c.label2 != nullptr) {
                EXPECT_TRUE(Label2(f)->isVisible());
                EXPECT_TRUE(txtADD_2(f)->isVisible());
                EXPECT_EQ(Label2(f)->text(), QString::fromUtf8(c.label2));
                EXPECT_EQ(txtADD_2(f)->geometry(), QRect(112, 32, c.secondWidth, 22));
            } else {
                EXPECT_FALSE(Label2(f)->isVisible());
                EXPECT_FALSE(txtADD_2(f)->isVisible());
            }
            EXPECT_EQ(focused(f), txtADD(f));
            // Tab walks the fields, then the buttons, then starts again.
            for (QWidget* next : {(QWidget*)txtADD_2(f), (QWidget*)cmdCANCEL(f), (QWidget*)txtADD(f)}) {
                // Hidden widgets are skipped, so in VolumeTitle Tab goes from txtADD straight to
                // cmdCANCEL; the walk lists no cmdRENEW, which is disabled here.
                if (!next->isVisible()) continue;
                key(focused(f), Qt::Key_Tab);
                EXPECT_EQ(focused(f), next) << next->objectName().toStdString();
            }
        });
        // The one prompt is the dialog's own window: an untouched dialog closed by its close box
        // shows no message.
        ASSERT_EQ(modal->prompts().size(), 1u);
        EXPECT_EQ(modal->prompts()[0].kind, platform::ScriptedModal::Kind::Window);
        EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("InputDialog"));
        // Left open by the script: closed as by the close box, untouched.
        EXPECT_FALSE(answer);
        // Once closed, the program holds no pointer to the dialog.
        EXPECT_EQ(prog->inputDialog, nullptr);
    }
}

// Fields count CP932 bytes: two for a full-width character, one for ASCII or half-width katakana.
// Reaching the limit locks the field with no beep; each key that arrives while it is locked is
// refused with a beep. With 16 "あ", the first 15 make 30 bytes and lock, and the 16th beeps once.
TEST_F(InputDialogTest, TypingStopsAtTheFieldsByteLimit) {
    // Beeps count the characters refused.
    const QString full = QStringLiteral("あ");
    // Full-width katakana, two bytes each: 10 of them fill NewDisk's 20-byte file name.
    const QString kana = QStringLiteral("ア");
    // Half-width katakana, one byte each: 30 of them fill a 30-byte field.
    const QString halfKana = QStringLiteral("ｱ");
    struct Case {
        const char* what;
        InputMode mode;
        bool second;
        QString typed;
        QString kept;
        int beeps;
    } cases[] = {
        {"15 full-width accepted, the 16th refused", InputMode::AddTrack, false, repeat(full, 16), repeat(full, 15), 1},
        {"30 half-width accepted, the 31st refused", InputMode::AddTrack, false, repeat("a", 31), repeat("a", 30), 1},
        {"half-width katakana take one byte each", InputMode::TrackLabels, false, repeat(halfKana, 31),
         repeat(halfKana, 30), 1},
        {"a full-width character cut in half is dropped", InputMode::AddTrack, false, repeat("a", 29) + full + "b",
         repeat("a", 29), 1},
        {"the artist stops at 30 bytes", InputMode::AddTrack, true, repeat("c", 32), repeat("c", 30), 2},
        {"the file name stops at 20 bytes", InputMode::NewDisk, true, repeat(kana, 11), repeat(kana, 10), 1},
        {"the new disk's volume stops at 30", InputMode::NewDisk, false, repeat(kana, 16), repeat(kana, 15), 1},
        {"a volume title stops at 30", InputMode::VolumeTitle, false, repeat("v", 31), repeat("v", 30), 1},
    };
    // In the cut-in-half case the 29 "a" leave one byte; "あ" needs two and is dropped whole, which
    // locks without a beep, so only the "b" after it beeps. The artist case beeps twice, for the
    // 31st and 32nd "c".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode = c.mode;
        // Every case cancels after typing, so one cancel warning is expected and answered OK.
        open(1, [&](InputDialog& f) {
            QLineEdit* fld = c.second ? txtADD_2(f) : txtADD(f);
            fld->setFocus();
            type(fld, c.typed);
            EXPECT_EQ(fld->text(), c.kept);
            EXPECT_EQ(f.beeps(), c.beeps);
            EXPECT_TRUE(f.limitLock);
            // The caret stays right after the kept text.
            EXPECT_EQ(fld->cursorPosition(), c.kept.size());
            cmdCANCEL(f)->click();
        });
        ASSERT_EQ(modal->messageTexts(), QStringList{kCancelling});
        // Cleared so that the next case sees only its own warning.
        modal->clear();
    }
}

// A paste is cut to what fits rather than refused: of 40 digits the first 30 stay, the field
// locks, and no beep sounds.
TEST_F(InputDialogTest, APasteKeepsWhatFitsAndLocks) {
    mode = InputMode::AddTrack;
    open(1, [](InputDialog& f) {
        QGuiApplication::clipboard()->setText(QStringLiteral("0123456789").repeated(4));
        key(txtADD(f), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("012345678901234567890123456789"));
        EXPECT_EQ(txtADD(f)->cursorPosition(), 30);
        EXPECT_TRUE(f.limitLock);
        EXPECT_EQ(f.beeps(), 0);

        // Into the artist after an odd byte: the 30th byte would be half a
        // character, so the text stops at 29.
        txtADD_2(f)->setFocus();
        // The "x" takes one byte, leaving 29: 14 "あ" take 28 of them, and a 15th would need bytes
        // 30 and 31, so the field stops at 29 bytes.
        type(txtADD_2(f), QStringLiteral("x"));
        QGuiApplication::clipboard()->setText(QStringLiteral("あ").repeated(20));
        key(txtADD_2(f), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("x") + QStringLiteral("あ").repeated(14));
        EXPECT_TRUE(f.limitLock);
        cmdCANCEL(f)->click();
    });
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});
}

// Backspace, Delete and a move of focus to the other field release the lock; the caret keys do
// not.
TEST_F(InputDialogTest, BackspaceDeleteAndAChangeOfFieldReleaseTheLock) {
    mode = InputMode::AddTrack;
    open(1, [](InputDialog& f) {
        const QString thirty = QStringLiteral("a").repeated(30);
        // 30 one-byte "a" fill the title to its limit exactly, which locks it with no beep.
        type(txtADD(f), thirty);
        ASSERT_TRUE(f.limitLock);

        // Left and Right still move the caret.
        key(txtADD(f), Qt::Key_Left);
        // Left and Right leave the lock on and beep nothing.
        EXPECT_EQ(txtADD(f)->cursorPosition(), 29);
        key(txtADD(f), Qt::Key_Right);
        EXPECT_EQ(txtADD(f)->cursorPosition(), 30);
        EXPECT_EQ(f.beeps(), 0);

        // Delete at the end deletes nothing but opens the lock; the next
        // character is cut off again and locks once more.
        key(txtADD(f), Qt::Key_Delete);
        EXPECT_FALSE(f.limitLock);
        EXPECT_EQ(txtADD(f)->text(), thirty);
        // The "x" comes while the field is unlocked, so it is cut off silently rather than beeped,
        // and the full field locks again.
        type(txtADD(f), QStringLiteral("x"));
        EXPECT_EQ(txtADD(f)->text(), thirty);
        EXPECT_TRUE(f.limitLock);
        EXPECT_EQ(f.beeps(), 0);

        // One typed in the middle pushes the last character out.
        key(txtADD(f), Qt::Key_Delete);
        // After Delete releases the lock, Left puts the caret at 29; "y" inserted there makes 31
        // bytes, the last "a" is cut to keep 30, and the full field locks again.
        key(txtADD(f), Qt::Key_Left);
        type(txtADD(f), QStringLiteral("y"));
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("a").repeated(29) + "y");
        // The caret follows the inserted "y" to position 30.
        EXPECT_EQ(txtADD(f)->cursorPosition(), 30);

        // Backspace opens it too, and deletes.
        type(txtADD(f), QStringLiteral("z"));
        // That lock refuses "z", which is the first beep of the test.
        EXPECT_EQ(f.beeps(), 1);
        // Backspace deletes the "y" and releases the lock, so the next "z" fits into the freed
        // byte.
        key(txtADD(f), Qt::Key_Backspace);
        EXPECT_FALSE(f.limitLock);
        type(txtADD(f), QStringLiteral("z"));
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("a").repeated(29) + "z");

        // The lock holds for both fields until the focus changes field.
        type(txtADD_2(f), QStringLiteral("q"));
        // The lock belongs to the dialog, not to one field: the empty artist refuses "q" and beeps
        // a second time.
        EXPECT_EQ(txtADD_2(f)->text(), QString());
        EXPECT_EQ(f.beeps(), 2);
        // Tab moves focus from the title to the artist, and that change of field clears the lock.
        key(txtADD(f), Qt::Key_Tab);
        ASSERT_EQ(focused(f), txtADD_2(f));
        EXPECT_FALSE(f.limitLock);
        type(txtADD_2(f), QStringLiteral("q"));
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("q"));
        cmdCANCEL(f)->click();
    });
    // The typed text counts as a change, so cancelling warns once.
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});
}

// Enter, Up and Down move between the two fields, and each move puts the caret at the end of the
// field it reaches.
TEST_F(InputDialogTest, ArrowsAndEnterMoveBetweenTheFields) {
    mode = InputMode::AddTrack;
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle("Title");
    tag.setArtist("Artist");
    // The tag given to prog->single() fills AddTrack's fields: "Title", 5 characters, and
    // "Artist", 6.
    prog->single().setTag(tag);
    open([](InputDialog& f) {
        // The caret is set to 0 first so that the checks prove a move into a field puts the caret
        // at its end, not where it was left.
        txtADD(f)->setCursorPosition(0);
        key(txtADD(f), Qt::Key_Return);
        EXPECT_EQ(focused(f), txtADD_2(f));
        EXPECT_EQ(txtADD_2(f)->cursorPosition(), 6);
        key(txtADD_2(f), Qt::Key_Down);  // swallowed
        EXPECT_EQ(focused(f), txtADD_2(f));
        // Reset again so that the Up move below has to set the caret to 5, the length of "Title".
        txtADD(f)->setCursorPosition(0);
        key(txtADD_2(f), Qt::Key_Up);
        EXPECT_EQ(focused(f), txtADD(f));
        EXPECT_EQ(txtADD(f)->cursorPosition(), 5);
        key(txtADD(f), Qt::Key_Up);  // swallowed
        EXPECT_EQ(focused(f), txtADD(f));
        // Down from the title goes to the artist.
        key(txtADD(f), Qt::Key_Down);
        EXPECT_EQ(focused(f), txtADD_2(f));

        // Escape means nothing, in a field or on a button.
        key(txtADD_2(f), Qt::Key_Escape);
        // After Escape in the artist comes Escape on the cancel button: neither one closes the
        // dialog, changes a field or beeps.
        cmdCANCEL(f)->setFocus();
        key(cmdCANCEL(f), Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("Title"));
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("Artist"));
        EXPECT_EQ(f.beeps(), 0);
        // The tag's texts enable the button, so clicking it confirms and hands back an answer.
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);

    // The volume title has no second field: Enter stays in the first.
    mode = InputMode::VolumeTitle;
    // The script leaves the dialog open; closed as by its close box with the volume unchanged, it
    // hands back nothing, and with no messages expected it warns of nothing.
    open([](InputDialog& f) {
        key(txtADD(f), Qt::Key_Return);
        EXPECT_EQ(focused(f), txtADD(f));
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_FALSE(answer);
}

// Enter in the second field confirms even while cmdRENEW is disabled for want of text; the answer
// then holds two empty texts.
TEST_F(InputDialogTest, EnterInTheSecondFieldConfirmsWhileTheButtonWaits) {
    mode = InputMode::AddTrack;
    open([](InputDialog& f) {
        ASSERT_FALSE(cmdRENEW(f)->isEnabled());
        txtADD_2(f)->setFocus();
        // The keypad's Enter, sent with KeypadModifier, acts here as Return does.
        key(txtADD_2(f), Qt::Key_Enter, Qt::KeypadModifier);
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title, QString());
    EXPECT_EQ(answer->artist, QString());
    EXPECT_TRUE(modal->messageTexts().isEmpty());
}

// NewDisk confirms only with a file name; an empty volume is accepted, and both texts come back
// trimmed of blanks.
TEST_F(InputDialogTest, NewDiskNeedsAFileNameButNoVolume) {
    mode = InputMode::NewDisk;
    open(1, [](InputDialog& f) {
        EXPECT_EQ(lblHELP(f)->text(), kHelpBytes);
        // The volume is typed with blanks around it, which the answer below no longer has.
        type(txtADD(f), QStringLiteral("  ボリューム "));
        key(txtADD(f), Qt::Key_Return);
        // The help line changes once focus reaches the file-name field.
        EXPECT_EQ(lblHELP(f)->text(), kHelpFileName);
        // Enter with an empty file name raises the message answered by open(1); the dialog stays
        // open, with focus left in the file-name field.
        key(txtADD_2(f), Qt::Key_Return);  // no file name yet
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(focused(f), txtADD_2(f));
        // f.answer() stays empty while the dialog refuses to confirm.
        EXPECT_FALSE(f.answer());
        type(txtADD_2(f), QStringLiteral(" song "));
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->volume, QStringLiteral("ボリューム"));
    EXPECT_EQ(answer->fileName, QStringLiteral("song"));
    // prompts()[0] is the dialog's window, so the message about the missing file name is the
    // second prompt.
    ASSERT_EQ(modal->prompts().size(), 2u);
    const Prompt& m = modal->prompts()[1];
    EXPECT_EQ(m.text, QStringLiteral("保存するファイル名が必要です！　　　　"));
    EXPECT_EQ(m.title, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(m.buttons, Buttons::Ok);

    // In the second run only a file name is typed, and the volume comes back empty.
    modal->clear();
    mode = InputMode::NewDisk;
    open([](InputDialog& f) {
        type(txtADD_2(f), QStringLiteral("name"));
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->volume, QString());
    EXPECT_EQ(answer->fileName, QStringLiteral("name"));
}

// Cancelling, by the button or by the close box, warns only when the fields hold a change: an edit
// still there after blanks are trimmed, or AddTrack texts filled in from a tag.
TEST_F(InputDialogTest, CancellingWarnsOnlyAfterAChange) {
    DiskHeader header;
    header.setVolumeTitle("Disk");
    TrackEntry entry;
    entry.setOrderNumber(1);
    entry.setTitle("Song");
    entry.setArtist("Band");
    // The held disk supplies the texts that the TrackLabels and VolumeTitle cases open with.
    holdDisk(header, {entry}, 1, false);
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle("Tagged");

    enum class Close { Button, CloseBox };
    struct Case {
        const char* what;
        InputMode mode;
        bool tagged;
        std::function<void(InputDialog&)> edit;
        Close how;
        bool warns;
    } cases[] = {
        {"track labels untouched", InputMode::TrackLabels, false, [](InputDialog&) {}, Close::Button, false},
        {"track title changed", InputMode::TrackLabels, false, [](InputDialog& f) { type(txtADD(f), "!"); },
         Close::Button, true},
        {"track artist changed back", InputMode::TrackLabels, false,
         [](InputDialog& f) {
             // Typing "x" and then Backspace leaves the artist as it opened, so nothing counts as
             // changed.
             type(txtADD_2(f), "x");
             key(txtADD_2(f), Qt::Key_Backspace);
         },
         Close::Button, false},
        {"track blanks added only", InputMode::TrackLabels, false,
         [](InputDialog& f) { type(txtADD(f), "  "); }, Close::CloseBox, false},
        {"volume changed, close box", InputMode::VolumeTitle, false,
         [](InputDialog& f) { type(txtADD(f), "2"); }, Close::CloseBox, true},
        {"add filled from the tag, untouched", InputMode::AddTrack, true, [](InputDialog&) {}, Close::Button, true},
        {"add with nothing to fill, untouched", InputMode::AddTrack, false, [](InputDialog&) {}, Close::Button, false},
        {"new disk typed in", InputMode::NewDisk, false, [](InputDialog& f) { type(txtADD(f), "v"); },
         Close::CloseBox, true},
        {"new disk untouched", InputMode::NewDisk, false, [](InputDialog&) {}, Close::CloseBox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        mode = c.mode;
        // The tag is reset per case, so only the case filled from the tag opens with offered
        // texts.
        prog->single().setTag(c.tagged ? tag : Id3Tag{});
        // A warning is answered only where one is expected, and messageTexts below checks that
        // exactly that many came.
        open(c.warns ? 1 : 0, [&](InputDialog& f) {
            c.edit(f);
            if (c.how == Close::Button)
                cmdCANCEL(f)->click();
            else
                f.close();
            // Both ways of closing hide the dialog before open returns.
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_FALSE(answer);
        EXPECT_EQ(modal->messageTexts(), c.warns ? QStringList{kCancelling} : QStringList{});
        if (c.warns) {
            // The cancel warning carries the information icon.
            EXPECT_EQ(modal->prompts().back().icon, Icon::Information);
        }
    }
}

// AddTrack fills its fields from the file's tag when there is one, otherwise fills the title from
// the MIDI text, and texts handed back through kept win over both.
TEST_F(InputDialogTest, AddModeOffersTheTagBeforeTheMidiTextAndKeepsADeclinedInput) {
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    // The blanks around this title are trimmed when it is offered.
    tag.setTitle(" Tag title ");
    tag.setArtist("Tag artist");
    struct Case {
        const char* what;
        const char* singleInfo;
        bool tagged;
        const char* title;
        const char* artist;
    } cases[] = {
        {"MIDI text only", "Midi name", false, "Midi name", ""},
        {"the tag wins over the MIDI text", "Midi name", true, "Tag title", "Tag artist"},
        {"nothing to offer", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode = InputMode::AddTrack;
        // Each case starts from forget(), and setProbed then gives this case's tag and MIDI text.
        prog->single().forget();
        prog->single().setProbed({}, c.tagged ? tag : Id3Tag{}, QString::fromUtf8(c.singleInfo));
        open([&](InputDialog& f) {
            EXPECT_EQ(txtADD(f)->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(txtADD_2(f)->text(), QString::fromUtf8(c.artist));
            // Offered text leaves the caret at its end.
            EXPECT_EQ(txtADD(f)->cursorPosition(), txtADD(f)->text().size());
            // The button is enabled exactly when a title was offered, and changedMark is set with
            // it, so cancelling such a dialog warns.
            EXPECT_EQ(cmdRENEW(f)->isEnabled(), *c.title != '\0');
            EXPECT_EQ(f.changedMark, *c.title != '\0');
            // Enter in the second field confirms, so the answer holds what was offered.
            key(txtADD_2(f), Qt::Key_Return);
        });
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->title, QString::fromUtf8(c.title));
        EXPECT_EQ(answer->artist, QString::fromUtf8(c.artist));
    }

    // The user changed the tag's title, then declined the add's confirmation:
    // the dialog comes back with what was given, not with the tag.
    mode = InputMode::AddTrack;
    prog->single().forget();
    prog->single().setTag(tag);
    open([](InputDialog& f) {
        // The caret starts at the end, so " 2" is appended, giving "Tag title 2".
        type(txtADD(f), QStringLiteral(" 2"));
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->title, QStringLiteral("Tag title 2"));
    // The answer goes back in through kept, the input that a declined confirmation returns to the
    // dialog.
    kept = KeptInput{answer->title, answer->artist};
    mode = InputMode::AddTrack;
    // open(1): the kept texts count as a change, so cancelling warns.
    open(1, [](InputDialog& f) {
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("Tag title 2"));
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("Tag artist"));
        // 11 is the length of "Tag title 2": the caret ends the kept title.
        EXPECT_EQ(txtADD(f)->cursorPosition(), 11);
        cmdCANCEL(f)->click();
    });
    // The opening used up kept, so it is empty again.
    EXPECT_FALSE(kept);
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});  // the kept texts count as a change
}

// Most MP3s name themselves only in an ID3v2 tag: without an ID3v1 tag the
// add mode offers its title and artist, in each of the text encodings.
TEST_F(InputDialogTest, AddModeOffersTheId3v2TextsOfAFileWithoutAnId3v1Tag) {
    namespace fx = mivola::fixtures;
    // Each case writes its ID3v2 tag, followed by MPEG audio frames, to a file in this temporary
    // directory.
    QTemporaryDir dir;
    const fx::Bytes audio = fx::mpegFrames({2, 128, 44100, false, 0.1});
    // The UTF-8 bytes of two full-width characters and 42 "x": in CP932 that is 4 + 42 = 46 bytes,
    // so the title keeps both characters and 26 "x", 30 bytes in all.
    const std::string sixteen = std::string("あ").append(std::string("い")).append(std::string(42, 'x'));
    // The first argument of textFrame is the ID3v2 text-encoding byte (0 ISO-8859-1, 1 UTF-16 with
    // a byte-order mark, 2 UTF-16BE, 3 UTF-8), as the case names say; "Café" and "Zoë" hold
    // characters CP932 lacks, so both fields open empty.
    struct Case {
        const char* what;
        fx::Bytes tag;
        const char* title;
        const char* artist;
    } cases[] = {
        {"ISO-8859-1 in 2.3",
         fx::id3v2Tag(3, {{"TIT2", fx::textFrame(0, fx::bytesOf("Song \xA7" "5"))},
                          {"TPE1", fx::textFrame(0, fx::bytesOf("Band"))}}),
         "Song §5", "Band"},
        {"UTF-16 with its mark in 2.3",
         fx::id3v2Tag(3, {{"TPE1", fx::textFrame(1, fx::utf16(u"歌手", false, true))},
                          {"TIT2", fx::textFrame(1, fx::utf16(u"春の歌", false, true))}}),
         "春の歌", "歌手"},
        {"UTF-16BE in 2.4",
         fx::id3v2Tag(4, {{"TIT2", fx::textFrame(2, fx::utf16(u"夏の歌", true, false))},
                          {"TPE1", fx::textFrame(2, fx::utf16(u"Duo", true, false))}}),
         "夏の歌", "Duo"},
        {"UTF-8 in 2.4, cut to 30 bytes",
         fx::id3v2Tag(4, {{"TIT2", fx::textFrame(3, fx::bytesOf(sixteen))}, {"TPE1", fx::textFrame(3, fx::bytesOf("A"))}}),
         "あい" "xxxxxxxxxxxxxxxxxxxxxxxxxx", "A"},
        {"2.2", fx::id3v2Tag(2, {{"TT2", fx::textFrame(0, fx::bytesOf("Old"))}}), "Old", ""},
        {"a title CP932 cannot hold is left to the user",
         fx::id3v2Tag(4, {{"TIT2", fx::textFrame(3, fx::bytesOf("Café"))}, {"TPE1", fx::textFrame(3, fx::bytesOf("Zoë"))}}),
         "", ""},
        {"an artist alone", fx::id3v2Tag(3, {{"TPE1", fx::textFrame(0, fx::bytesOf("Solo"))}}), "", "Solo"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tag's bytes come first, and the audio is appended after them.
        fx::Bytes file = c.tag;
        file.insert(file.end(), audio.begin(), audio.end());
        // A distinct name per case (f0.mp3, f1.mp3 and so on) keeps any case from reading an
        // earlier case's file.
        const QString path = dir.filePath(QStringLiteral("f%1.mp3").arg(n++));
        ASSERT_TRUE(fx::writeFile(path.toStdString(), file));
        prog->single().forget();
        prog->single().setProbePath(path, QStringLiteral("f.mp3"));
        // The cleared ID3v1 tag and the empty MIDI text leave the ID3v2 frames as the only source
        // of texts.
        prog->single().setProbed({}, Id3Tag::cleared(), QString());
        prog->single().setKind(52);
        prog->single().beginOpening();
        mode = InputMode::AddTrack;
        open([&](InputDialog& f) {
            EXPECT_EQ(txtADD(f)->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(txtADD_2(f)->text(), QString::fromUtf8(c.artist));
            // changedMark is set when either field was filled, so the case with only an artist
            // counts as changed too.
            EXPECT_EQ(f.changedMark, *c.title != '\0' || *c.artist != '\0');
            // Enter in the artist confirms whatever was offered, even an empty title.
            key(txtADD_2(f), Qt::Key_Return);
        });
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->title, QString::fromUtf8(c.title));
    }
}

// A character CP932 cannot hold would be stored as "?": it is refused where
// it is typed, by key, by input method or by paste, as a full field refuses
// a key, and one that comes in another way goes at once.
TEST_F(InputDialogTest, CharactersCp932CannotHoldAreRefusedAsTyped) {
    // Every mode is covered, and within it every visible field.
    for (InputMode m : {InputMode::NewDisk, InputMode::AddTrack, InputMode::TrackLabels, InputMode::VolumeTitle}) {
        mode = m;
        // One warning is expected, because each field ends up holding text it did not open with.
        open(1, [](InputDialog& f) {
            for (QLineEdit* field : {txtADD(f), txtADD_2(f)}) {
                if (!field->isVisible()) continue;
                field->setFocus();
                // Each field starts from "ab", which fits, so any refusal below comes from the
                // characters alone and not from the limit.
                field->setText(QStringLiteral("ab"));
                const int beeps = f.beeps();
                // Three keys, one commit and one paste are refused, five beeps in all; the paste
                // "x😀" is refused whole, its "x" included.
                for (const QString& c : {QStringLiteral("é"), QStringLiteral("한"), QStringLiteral("😀")})
                    key(field, Qt::Key_unknown, Qt::NoModifier, c);
                QInputMethodEvent composed;
                composed.setCommitString(QStringLiteral("😀"));
                QCoreApplication::sendEvent(field, &composed);
                QGuiApplication::clipboard()->setText(QStringLiteral("x😀"));
                key(field, Qt::Key_V, Qt::ControlModifier);
                EXPECT_EQ(field->text(), QStringLiteral("ab"));
                EXPECT_EQ(f.beeps(), beeps + 5);
                // What CP932 can hold is typed as ever.
                type(field, QStringLiteral("春"));
                EXPECT_EQ(field->text(), QStringLiteral("ab春"));
                // A drop or the field's own menu: the rest stays.
                field->setText(QStringLiteral("c😀d"));
                // Text set directly loses only the character CP932 cannot hold, and the rest
                // stays.
                EXPECT_EQ(field->text(), QStringLiteral("cd"));
            }
            cmdCANCEL(f)->click();
        });
    }
}

// Japanese is typed through an input method. What it composes (the
// pre-edit) is shown in the field and counts for nothing; what it commits is
// typed text, counted in CP932 bytes: kept whole up to the field's limit,
// cut there without halving a character, and refused whole, pre-edit and
// all, when the field is locked or CP932 cannot hold it. Every field of every
// mode, at its own limit.
TEST_F(InputDialogTest, ComposedTextCountsOnlyOnceCommitted) {
    // The caret is kept from blinking so that two pictures of the field differ only in what it
    // shows.
    const SteadyCaret caret;
    struct Case {
        InputMode mode;
        const char* field;
        int limit;
    } cases[] = {
        {InputMode::NewDisk, "txtADD", 30},     {InputMode::NewDisk, "txtADD_2", 20},
        {InputMode::AddTrack, "txtADD", 30},    {InputMode::AddTrack, "txtADD_2", 30},
        {InputMode::TrackLabels, "txtADD", 30}, {InputMode::TrackLabels, "txtADD_2", 30},
        {InputMode::VolumeTitle, "txtADD", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in mode " + std::to_string(static_cast<int>(c.mode)));
        modal->clear();
        mode = c.mode;
        // Narrow letters, so that no text here scrolls the field.
        const QString pad(c.limit - 5, QLatin1Char('i'));
        open(1, [&](InputDialog& f) {
            // The field is found by the object name given in the table.
            QLineEdit* t = control<QLineEdit>(f, QLatin1String(c.field));
            t->setFocus();
            t->setText(pad);
            // Beeps are compared against the count at this point.
            const int beeps = f.beeps();

            // Composing: 20 bytes on show, none of them counted.
            const QImage plain = picture(t);
            // Ten kana would be 20 bytes if counted, far past the five free bytes, yet the text,
            // the surrounding text an input method queries, and the lock all stay as they were.
            preedit(t, QStringLiteral("にほんごにゅうりょく"));
            EXPECT_EQ(t->text(), pad);
            EXPECT_EQ(t->inputMethodQuery(Qt::ImSurroundingText).toString(), pad);
            EXPECT_FALSE(f.limitLock);
            EXPECT_NE(picture(t), plain) << "the pre-edit is not shown";
            // An empty pre-edit ends the composition, and the picture returns to the plain one.
            preedit(t, QString());
            EXPECT_EQ(picture(t), plain) << "a cancelled pre-edit stays shown";

            // Half-width kana, kanji and ASCII filling the field to its last
            // byte: taken whole, and the full field locks.
            preedit(t, QStringLiteral("えーかなかん"));
            // A 1 + ｶ 1 + ﾅ 1 + 漢 2 = 5 bytes, exactly the free space, so the commit is taken
            // whole and locks the field.
            commit(t, QStringLiteral("Aｶﾅ漢"));
            EXPECT_EQ(t->text(), pad + QStringLiteral("Aｶﾅ漢"));
            EXPECT_TRUE(f.limitLock);

            // Locked: the commit is refused with a beep and its pre-edit
            // leaves the field with it.
            const QImage full = picture(t);
            // While the field is locked the pre-edit is still drawn; it is the commit that is
            // refused.
            preedit(t, QStringLiteral("ほん"));
            EXPECT_NE(picture(t), full);
            commit(t, QStringLiteral("本"));
            EXPECT_EQ(t->text(), pad + QStringLiteral("Aｶﾅ漢"));
            // One beep for the refused commit.
            EXPECT_EQ(f.beeps(), beeps + 1);
            EXPECT_EQ(picture(t), full) << "the refused composition stays shown";

            // Three bytes left: of "日本" the 日 fits, 本 would be cut in half.
            key(t, Qt::Key_Backspace);
            // With the Backspace above, these remove 漢 and ﾅ, which frees three bytes and releases
            // the lock.
            key(t, Qt::Key_Backspace);
            EXPECT_FALSE(f.limitLock);
            // 日 takes two of the three free bytes; 本 would need two with only one left, so it is
            // dropped whole and the field locks at limit - 1 bytes.
            commit(t, QStringLiteral("日本"));
            EXPECT_EQ(t->text(), pad + QStringLiteral("Aｶ日"));
            EXPECT_TRUE(f.limitLock);

            // A commit replaces the selection it is typed over: the bytes it
            // frees count, so "漢字" fits where "ｶ日" stood.
            key(t, Qt::Key_Backspace);
            // The Backspace above removed 日, leaving pad + "Aｶ"; this selects those two one-byte
            // characters, so with their 2 bytes freed there are 5 free, and 漢字 at 4 bytes fits
            // with one to spare.
            t->setSelection(pad.size(), 2);
            commit(t, QStringLiteral("漢字"));
            EXPECT_EQ(t->text(), pad + QStringLiteral("漢字"));
            // One byte is still free, so the field stays unlocked.
            EXPECT_FALSE(f.limitLock);

            // What CP932 cannot hold is refused whole, as a typed key is.
            const QImage before = picture(t);
            for (const QString& foreign :
                 {QStringLiteral("한글"), QStringLiteral("x😀"), QStringLiteral("é")}) {
                // Each text is composed and then committed; the commit is refused whole with a
                // beep.
                preedit(t, foreign);
                commit(t, foreign);
            }
            EXPECT_EQ(t->text(), pad + QStringLiteral("漢字"));
            // One beep comes from the locked commit and three from these.
            EXPECT_EQ(f.beeps(), beeps + 4);
            // Equal pictures show that the refused pre-edits leave nothing drawn.
            EXPECT_EQ(picture(t), before);
            cmdCANCEL(f)->click();
        });
        // The changed field makes cancelling warn, and the warning is the last prompt.
        EXPECT_EQ(modal->prompts().back().text, kCancelling);
    }
}

// TrackLabels and VolumeTitle open with the held disk's current texts, shown both in the fields
// and in lblT and lblA.
TEST_F(InputDialogTest, TrackAndVolumeModesOpenWithTheTextsTheyChange) {
    std::vector<TrackEntry> entries(3);
    for (int slot = 1; slot <= 3; ++slot) {
        // Slot 3 holds the track with order number 2.
        TrackEntry& e = entries[static_cast<std::size_t>(slot - 1)];
        // Order numbers: slot 1 gets 1, slot 2 gets 5 - 2 = 3, and slot 3 gets 5 - 3 = 2, so the
        // track numbered 2 does not sit in slot 2.
        e.setOrderNumber(static_cast<std::uint8_t>(slot == 1 ? 1 : 5 - slot));
        e.setTitle("Title " + std::to_string(slot));
        e.setArtist("Artist " + std::to_string(slot));
    }
    DiskHeader header;
    header.setVolumeTitle("  Volume  ");
    holdDisk(header, entries, 2, false);

    mode = InputMode::TrackLabels;
    open([](InputDialog& f) {
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("Title 3"));
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("Artist 3"));
        // lblT and lblA show the texts being changed, next to the fields.
        EXPECT_EQ(lblT(f)->text(), QStringLiteral("Title 3"));
        EXPECT_EQ(lblA(f)->text(), QStringLiteral("Artist 3"));
        // 7 is the length of "Title 3".
        EXPECT_EQ(txtADD(f)->cursorPosition(), 7);
        EXPECT_TRUE(cmdRENEW(f)->isEnabled());
        // Only a blank is added to the artist, and it is trimmed from the answer.
        type(txtADD_2(f), QStringLiteral(" "));
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title, QStringLiteral("Title 3"));
    EXPECT_EQ(answer->artist, QStringLiteral("Artist 3"));

    mode = InputMode::VolumeTitle;
    open([](InputDialog& f) {
        // The volume's surrounding blanks are trimmed before it is shown.
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("Volume"));
        EXPECT_EQ(lblT(f)->text(), QStringLiteral("Volume"));
        // VolumeTitle has no artist, so lblA is empty.
        EXPECT_EQ(lblA(f)->text(), QString());
        // An emptied volume title is accepted and comes back as an empty volume, with no message.
        txtADD(f)->clear();
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->volume, QString());
    EXPECT_EQ(answer->artist, QString());
    EXPECT_TRUE(modal->messageTexts().isEmpty());
}

// A lock left on by one dialog is gone when the next one opens.
TEST_F(InputDialogTest, ALockLeftAtClosingDoesNotOutliveTheDialog) {
    mode = InputMode::AddTrack;
    open([](InputDialog& f) {
        // 30 bytes fill the title and lock it, and confirming then closes the dialog with the lock
        // still on.
        type(txtADD(f), QStringLiteral("a").repeated(30));
        ASSERT_TRUE(f.limitLock);
        cmdRENEW(f)->click();
    });
    mode = InputMode::AddTrack;
    open([](InputDialog& f) {
        // The new dialog starts unlocked, so "b" is taken without a beep.
        EXPECT_FALSE(f.limitLock);
        type(txtADD(f), QStringLiteral("b"));
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("b"));
        EXPECT_EQ(f.beeps(), 0);
        cmdRENEW(f)->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title, QStringLiteral("b"));
}
