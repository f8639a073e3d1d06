// The input dialog: its four modes, the byte-limit lock, its keys, the
// results it hands back and the messages of confirming and cancelling.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "inputdialog_support.h"
#include "platform/Controls.h"

using namespace mivola;
using namespace mivola::test;
using platform::Buttons;
using platform::Icon;
using Prompt = platform::ScriptedModal::Prompt;

namespace {
const QString kCancelling = QStringLiteral("設定をキャンセルします！　　　　");
const QString kHelpBytes = QStringLiteral("入力＝ ３０バイト以内 （ 全角 １５文字、 半角 ３０文字まで ）");
const QString kHelpFileName = QStringLiteral("入力＝保存するファイル名、拡張子は「 .dsk 」になります。");

QString repeat(const QString& s, int n) { return s.repeated(n); }
}  // namespace

TEST_F(InputDialogTest, EachModeOpensWithItsCaptionsAndFields) {
    struct Case {
        InputMode mode;
        const char* caption;
        const char* label1;
        const char* label2;  // nullptr: hidden with the second field
        const char* button;
        int secondWidth;
    } cases[] = {
        {InputMode::NewDisk, "設定入力 ＝ 新規ディスク作成", "ボリューム：", "保存ファイル名：", "保存", 161},
        {InputMode::AddTrack, "設定入力 ＝ ディスクに追加", "タイトル：", "アーティスト：", "追加", 217},
        {InputMode::TrackLabels, "編集入力 ＝ ラベル・タグの変更", "タイトル：", "アーティスト：", "更新", 217},
        {InputMode::VolumeTitle, "ディスクファイルのボリューム（タイトル）変更", "ボリューム：", nullptr, "更新", 217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        modal->clear();
        mode = c.mode;
        open([&](InputDialog& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(f.outerWidth(), 437);
            EXPECT_EQ(f.outerHeight(), 117);
            EXPECT_EQ(f.Label1->text(), QString::fromUtf8(c.label1));
            EXPECT_EQ(f.Label1->pos(), QPoint(16, 10));
            EXPECT_EQ(f.Label2->pos(), QPoint(16, 34));
            EXPECT_EQ(f.txtADD->geometry(), QRect(112, 8, 217, 22));
            EXPECT_EQ(f.cmdRENEW->text(), QString::fromUtf8(c.button));
            EXPECT_EQ(f.cmdCANCEL->text(), QStringLiteral("キャンセル"));
            EXPECT_FALSE(f.cmdRENEW->isEnabled());  // nothing to fill: no disk, no file
            EXPECT_EQ(f.lblHELP->text(), kHelpBytes);
            if (c.label2 != nullptr) {
                EXPECT_TRUE(f.Label2->isVisible());
                EXPECT_TRUE(f.txtADD_2->isVisible());
                EXPECT_EQ(f.Label2->text(), QString::fromUtf8(c.label2));
                EXPECT_EQ(f.txtADD_2->geometry(), QRect(112, 32, c.secondWidth, 22));
            } else {
                EXPECT_FALSE(f.Label2->isVisible());
                EXPECT_FALSE(f.txtADD_2->isVisible());
            }
            EXPECT_EQ(focused(f), f.txtADD);
            // Tab walks the fields, then the buttons, then starts again.
            for (QWidget* next : {(QWidget*)f.txtADD_2, (QWidget*)f.cmdCANCEL, (QWidget*)f.txtADD}) {
                if (!next->isVisible()) continue;
                key(focused(f), Qt::Key_Tab);
                EXPECT_EQ(focused(f), next) << next->objectName().toStdString();
            }
        });
        ASSERT_EQ(modal->prompts().size(), 1u);
        EXPECT_EQ(modal->prompts()[0].kind, platform::ScriptedModal::Kind::Window);
        EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("InputDialog"));
        // Left open by the script: closed as by the close box, untouched.
        EXPECT_FALSE(answer);
        EXPECT_EQ(prog->inputDialog, nullptr);
    }
}

TEST_F(InputDialogTest, TypingStopsAtTheFieldsByteLimit) {
    // Beeps count the characters refused.
    const QString full = QStringLiteral("あ");
    const QString kana = QStringLiteral("ア");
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode = c.mode;
        open(1, [&](InputDialog& f) {
            QLineEdit* fld = c.second ? f.txtADD_2 : f.txtADD;
            fld->setFocus();
            type(fld, c.typed);
            EXPECT_EQ(fld->text(), c.kept);
            EXPECT_EQ(f.beeps(), c.beeps);
            EXPECT_TRUE(f.limitLock);
            EXPECT_EQ(fld->cursorPosition(), c.kept.size());
            f.cmdCANCEL->click();
        });
        ASSERT_EQ(modal->messageTexts(), QStringList{kCancelling});
        modal->clear();
    }
}

TEST_F(InputDialogTest, APasteKeepsWhatFitsAndLocks) {
    mode = InputMode::AddTrack;
    open(1, [](InputDialog& f) {
        QGuiApplication::clipboard()->setText(QStringLiteral("0123456789").repeated(4));
        key(f.txtADD, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("012345678901234567890123456789"));
        EXPECT_EQ(f.txtADD->cursorPosition(), 30);
        EXPECT_TRUE(f.limitLock);
        EXPECT_EQ(f.beeps(), 0);

        // Into the artist after an odd byte: the 30th byte would be half a
        // character, so the text stops at 29.
        f.txtADD_2->setFocus();
        type(f.txtADD_2, QStringLiteral("x"));
        QGuiApplication::clipboard()->setText(QStringLiteral("あ").repeated(20));
        key(f.txtADD_2, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("x") + QStringLiteral("あ").repeated(14));
        EXPECT_TRUE(f.limitLock);
        f.cmdCANCEL->click();
    });
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});
}

TEST_F(InputDialogTest, BackspaceDeleteAndAChangeOfFieldReleaseTheLock) {
    mode = InputMode::AddTrack;
    open(1, [](InputDialog& f) {
        const QString thirty = QStringLiteral("a").repeated(30);
        type(f.txtADD, thirty);
        ASSERT_TRUE(f.limitLock);

        // Left and Right still move the caret.
        key(f.txtADD, Qt::Key_Left);
        EXPECT_EQ(f.txtADD->cursorPosition(), 29);
        key(f.txtADD, Qt::Key_Right);
        EXPECT_EQ(f.txtADD->cursorPosition(), 30);
        EXPECT_EQ(f.beeps(), 0);

        // Delete at the end deletes nothing but opens the lock; the next
        // character is cut off again and locks once more.
        key(f.txtADD, Qt::Key_Delete);
        EXPECT_FALSE(f.limitLock);
        EXPECT_EQ(f.txtADD->text(), thirty);
        type(f.txtADD, QStringLiteral("x"));
        EXPECT_EQ(f.txtADD->text(), thirty);
        EXPECT_TRUE(f.limitLock);
        EXPECT_EQ(f.beeps(), 0);

        // One typed in the middle pushes the last character out.
        key(f.txtADD, Qt::Key_Delete);
        key(f.txtADD, Qt::Key_Left);
        type(f.txtADD, QStringLiteral("y"));
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("a").repeated(29) + "y");
        EXPECT_EQ(f.txtADD->cursorPosition(), 30);

        // Backspace opens it too, and deletes.
        type(f.txtADD, QStringLiteral("z"));
        EXPECT_EQ(f.beeps(), 1);
        key(f.txtADD, Qt::Key_Backspace);
        EXPECT_FALSE(f.limitLock);
        type(f.txtADD, QStringLiteral("z"));
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("a").repeated(29) + "z");

        // The lock holds for both fields until the focus changes field.
        type(f.txtADD_2, QStringLiteral("q"));
        EXPECT_EQ(f.txtADD_2->text(), QString());
        EXPECT_EQ(f.beeps(), 2);
        key(f.txtADD, Qt::Key_Tab);
        ASSERT_EQ(focused(f), f.txtADD_2);
        EXPECT_FALSE(f.limitLock);
        type(f.txtADD_2, QStringLiteral("q"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("q"));
        f.cmdCANCEL->click();
    });
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});
}

TEST_F(InputDialogTest, ArrowsAndEnterMoveBetweenTheFields) {
    mode = InputMode::AddTrack;
    prog->single().tag() = Id3Tag::cleared();
    prog->single().tag().setTagMark();
    prog->single().tag().setTitle("Title");
    prog->single().tag().setArtist("Artist");
    open([](InputDialog& f) {
        f.txtADD->setCursorPosition(0);
        key(f.txtADD, Qt::Key_Return);
        EXPECT_EQ(focused(f), f.txtADD_2);
        EXPECT_EQ(f.txtADD_2->cursorPosition(), 6);
        key(f.txtADD_2, Qt::Key_Down);  // swallowed
        EXPECT_EQ(focused(f), f.txtADD_2);
        f.txtADD->setCursorPosition(0);
        key(f.txtADD_2, Qt::Key_Up);
        EXPECT_EQ(focused(f), f.txtADD);
        EXPECT_EQ(f.txtADD->cursorPosition(), 5);
        key(f.txtADD, Qt::Key_Up);  // swallowed
        EXPECT_EQ(focused(f), f.txtADD);
        key(f.txtADD, Qt::Key_Down);
        EXPECT_EQ(focused(f), f.txtADD_2);

        // Escape means nothing, in a field or on a button.
        key(f.txtADD_2, Qt::Key_Escape);
        f.cmdCANCEL->setFocus();
        key(f.cmdCANCEL, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Title"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("Artist"));
        EXPECT_EQ(f.beeps(), 0);
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);

    // The volume title has no second field: Enter stays in the first.
    mode = InputMode::VolumeTitle;
    open([](InputDialog& f) {
        key(f.txtADD, Qt::Key_Return);
        EXPECT_EQ(focused(f), f.txtADD);
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_FALSE(answer);
}

TEST_F(InputDialogTest, EnterInTheSecondFieldConfirmsWhileTheButtonWaits) {
    mode = InputMode::AddTrack;
    open([](InputDialog& f) {
        ASSERT_FALSE(f.cmdRENEW->isEnabled());
        f.txtADD_2->setFocus();
        key(f.txtADD_2, Qt::Key_Enter, Qt::KeypadModifier);
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title, QString());
    EXPECT_EQ(answer->artist, QString());
    EXPECT_TRUE(modal->messageTexts().isEmpty());
}

TEST_F(InputDialogTest, NewDiskNeedsAFileNameButNoVolume) {
    mode = InputMode::NewDisk;
    open(1, [](InputDialog& f) {
        EXPECT_EQ(f.lblHELP->text(), kHelpBytes);
        type(f.txtADD, QStringLiteral("  ボリューム "));
        key(f.txtADD, Qt::Key_Return);
        EXPECT_EQ(f.lblHELP->text(), kHelpFileName);
        key(f.txtADD_2, Qt::Key_Return);  // no file name yet
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(focused(f), f.txtADD_2);
        EXPECT_FALSE(f.answer());
        type(f.txtADD_2, QStringLiteral(" song "));
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->volume, QStringLiteral("ボリューム"));
    EXPECT_EQ(answer->fileName, QStringLiteral("song"));
    ASSERT_EQ(modal->prompts().size(), 2u);
    const Prompt& m = modal->prompts()[1];
    EXPECT_EQ(m.text, QStringLiteral("保存するファイル名が必要です！　　　　"));
    EXPECT_EQ(m.title, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(m.buttons, Buttons::Ok);

    modal->clear();
    mode = InputMode::NewDisk;
    open([](InputDialog& f) {
        type(f.txtADD_2, QStringLiteral("name"));
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->volume, QString());
    EXPECT_EQ(answer->fileName, QStringLiteral("name"));
}

TEST_F(InputDialogTest, CancellingWarnsOnlyAfterAChange) {
    prog->disk().trackCount() = 1;
    prog->disk().activeRow() = 1;
    prog->disk().entry(1).setOrderNumber(1);
    prog->disk().entry(1).setTitle("Song");
    prog->disk().entry(1).setArtist("Band");
    prog->disk().header().setVolumeTitle("Disk");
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
        {"track title changed", InputMode::TrackLabels, false, [](InputDialog& f) { type(f.txtADD, "!"); }, Close::Button,
         true},
        {"track artist changed back", InputMode::TrackLabels, false,
         [](InputDialog& f) {
             type(f.txtADD_2, "x");
             key(f.txtADD_2, Qt::Key_Backspace);
         },
         Close::Button, false},
        {"track blanks added only", InputMode::TrackLabels, false, [](InputDialog& f) { type(f.txtADD, "  "); },
         Close::CloseBox, false},
        {"volume changed, close box", InputMode::VolumeTitle, false, [](InputDialog& f) { type(f.txtADD, "2"); },
         Close::CloseBox, true},
        {"add filled from the tag, untouched", InputMode::AddTrack, true, [](InputDialog&) {}, Close::Button, true},
        {"add with nothing to fill, untouched", InputMode::AddTrack, false, [](InputDialog&) {}, Close::Button, false},
        {"new disk typed in", InputMode::NewDisk, false, [](InputDialog& f) { type(f.txtADD, "v"); }, Close::CloseBox,
         true},
        {"new disk untouched", InputMode::NewDisk, false, [](InputDialog&) {}, Close::CloseBox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        mode = c.mode;
        prog->single().tag() = c.tagged ? tag : Id3Tag{};
        open(c.warns ? 1 : 0, [&](InputDialog& f) {
            c.edit(f);
            if (c.how == Close::Button)
                f.cmdCANCEL->click();
            else
                f.close();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_FALSE(answer);
        EXPECT_EQ(modal->messageTexts(), c.warns ? QStringList{kCancelling} : QStringList{});
        if (c.warns) {
            EXPECT_EQ(modal->prompts().back().icon, Icon::Information);
        }
    }
}

TEST_F(InputDialogTest, AddModeOffersTheTagBeforeTheMidiTextAndKeepsADeclinedInput) {
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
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
        prog->single().info() = QString::fromUtf8(c.singleInfo);
        prog->single().tag() = c.tagged ? tag : Id3Tag{};
        open([&](InputDialog& f) {
            EXPECT_EQ(f.txtADD->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(f.txtADD_2->text(), QString::fromUtf8(c.artist));
            EXPECT_EQ(f.txtADD->cursorPosition(), f.txtADD->text().size());
            EXPECT_EQ(f.cmdRENEW->isEnabled(), *c.title != '\0');
            EXPECT_EQ(f.changedMark, *c.title != '\0');
            key(f.txtADD_2, Qt::Key_Return);
        });
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->title, QString::fromUtf8(c.title));
        EXPECT_EQ(answer->artist, QString::fromUtf8(c.artist));
    }

    // The user changed the tag's title, then declined the add's confirmation:
    // the dialog comes back with what was given, not with the tag.
    mode = InputMode::AddTrack;
    prog->single().info().clear();
    prog->single().tag() = tag;
    open([](InputDialog& f) {
        type(f.txtADD, QStringLiteral(" 2"));
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->title, QStringLiteral("Tag title 2"));
    kept = KeptInput{answer->title, answer->artist};
    mode = InputMode::AddTrack;
    open(1, [](InputDialog& f) {
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Tag title 2"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("Tag artist"));
        EXPECT_EQ(f.txtADD->cursorPosition(), 11);
        f.cmdCANCEL->click();
    });
    EXPECT_FALSE(kept);
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});  // the kept texts count as a change
}

TEST_F(InputDialogTest, TrackAndVolumeModesOpenWithTheTextsTheyChange) {
    prog->disk().trackCount() = 3;
    prog->disk().activeRow() = 2;
    for (int slot = 1; slot <= 3; ++slot) {
        // Slot 3 holds the track with order number 2.
        prog->disk().entry(slot).setOrderNumber(static_cast<std::uint8_t>(slot == 1 ? 1 : 5 - slot));
        prog->disk().entry(slot).setTitle("Title " + std::to_string(slot));
        prog->disk().entry(slot).setArtist("Artist " + std::to_string(slot));
    }
    prog->disk().header().setVolumeTitle("  Volume  ");

    mode = InputMode::TrackLabels;
    open([](InputDialog& f) {
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Title 3"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("Artist 3"));
        EXPECT_EQ(f.lblT->text(), QStringLiteral("Title 3"));
        EXPECT_EQ(f.lblA->text(), QStringLiteral("Artist 3"));
        EXPECT_EQ(f.txtADD->cursorPosition(), 7);
        EXPECT_TRUE(f.cmdRENEW->isEnabled());
        type(f.txtADD_2, QStringLiteral(" "));
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title, QStringLiteral("Title 3"));
    EXPECT_EQ(answer->artist, QStringLiteral("Artist 3"));

    mode = InputMode::VolumeTitle;
    open([](InputDialog& f) {
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Volume"));
        EXPECT_EQ(f.lblT->text(), QStringLiteral("Volume"));
        EXPECT_EQ(f.lblA->text(), QString());
        f.txtADD->clear();
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->volume, QString());
    EXPECT_EQ(answer->artist, QString());
    EXPECT_TRUE(modal->messageTexts().isEmpty());
}

TEST_F(InputDialogTest, ALockLeftAtClosingDoesNotOutliveTheDialog) {
    mode = InputMode::AddTrack;
    open([](InputDialog& f) {
        type(f.txtADD, QStringLiteral("a").repeated(30));
        ASSERT_TRUE(f.limitLock);
        f.cmdRENEW->click();
    });
    mode = InputMode::AddTrack;
    open([](InputDialog& f) {
        EXPECT_FALSE(f.limitLock);
        type(f.txtADD, QStringLiteral("b"));
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("b"));
        EXPECT_EQ(f.beeps(), 0);
        f.cmdRENEW->click();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title, QStringLiteral("b"));
}
