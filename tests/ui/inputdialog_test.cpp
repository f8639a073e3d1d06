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

enum class Mode { NewDisk, Add, TrackLabel, Volume };

void setMode(SharedState& S, Mode m) {
    S.NewDiskState = m == Mode::NewDisk ? 1 : 0;
    S.InputMode = m == Mode::Add ? 1 : m == Mode::TrackLabel ? 10 : m == Mode::Volume ? 20 : 0;
}

QString repeat(const QString& s, int n) { return s.repeated(n); }
}  // namespace

TEST_F(InputDialogTest, EachModeOpensWithItsCaptionsAndFields) {
    struct Case {
        Mode mode;
        const char* caption;
        const char* label1;
        const char* label2;  // nullptr: hidden with the second field
        const char* button;
        int secondWidth;
    } cases[] = {
        {Mode::NewDisk, "設定入力 ＝ 新規ディスク作成", "ボリューム：", "保存ファイル名：", "保存", 161},
        {Mode::Add, "設定入力 ＝ ディスクに追加", "タイトル：", "アーティスト：", "追加", 217},
        {Mode::TrackLabel, "編集入力 ＝ ラベル・タグの変更", "タイトル：", "アーティスト：", "更新", 217},
        {Mode::Volume, "ディスクファイルのボリューム（タイトル）変更", "ボリューム：", nullptr, "更新", 217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        modal->clear();
        setMode(S(), c.mode);
        S().Cancelled = false;
        open([&](Form4& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(f.Width(), 437);
            EXPECT_EQ(f.Height(), 117);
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
        EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("Form4"));
        // Left open by the script: closed as by the close box, untouched.
        EXPECT_TRUE(S().Cancelled);
        EXPECT_EQ(prog->form4, nullptr);
    }
}

TEST_F(InputDialogTest, TypingStopsAtTheFieldsByteLimit) {
    // Beeps count the characters refused.
    const QString full = QStringLiteral("あ");
    const QString kana = QStringLiteral("ア");
    const QString halfKana = QStringLiteral("ｱ");
    struct Case {
        const char* what;
        Mode mode;
        bool second;
        QString typed;
        QString kept;
        int beeps;
    } cases[] = {
        {"15 full-width accepted, the 16th refused", Mode::Add, false, repeat(full, 16), repeat(full, 15), 1},
        {"30 half-width accepted, the 31st refused", Mode::Add, false, repeat("a", 31), repeat("a", 30), 1},
        {"half-width katakana take one byte each", Mode::TrackLabel, false, repeat(halfKana, 31),
         repeat(halfKana, 30), 1},
        {"a full-width character cut in half is dropped", Mode::Add, false, repeat("a", 29) + full + "b",
         repeat("a", 29), 1},
        {"the artist stops at 30 bytes", Mode::Add, true, repeat("c", 32), repeat("c", 30), 2},
        {"the file name stops at 20 bytes", Mode::NewDisk, true, repeat(kana, 11), repeat(kana, 10), 1},
        {"the new disk's volume stops at 30", Mode::NewDisk, false, repeat(kana, 16), repeat(kana, 15), 1},
        {"a volume title stops at 30", Mode::Volume, false, repeat("v", 31), repeat("v", 30), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMode(S(), c.mode);
        open(1, [&](Form4& f) {
            QLineEdit* fld = c.second ? f.txtADD_2 : f.txtADD;
            fld->setFocus();
            type(fld, c.typed);
            EXPECT_EQ(fld->text(), c.kept);
            EXPECT_EQ(f.beeps(), c.beeps);
            EXPECT_TRUE(f.LimitLock);
            EXPECT_EQ(fld->cursorPosition(), c.kept.size());
            f.cmdCANCEL->click();
        });
        ASSERT_EQ(modal->messageTexts(), QStringList{kCancelling});
        modal->clear();
        S().Cancelled = false;
    }
}

TEST_F(InputDialogTest, APasteKeepsWhatFitsAndLocks) {
    setMode(S(), Mode::Add);
    open(1, [](Form4& f) {
        QGuiApplication::clipboard()->setText(QStringLiteral("0123456789").repeated(4));
        key(f.txtADD, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("012345678901234567890123456789"));
        EXPECT_EQ(f.txtADD->cursorPosition(), 30);
        EXPECT_TRUE(f.LimitLock);
        EXPECT_EQ(f.beeps(), 0);

        // Into the artist after an odd byte: the 30th byte would be half a
        // character, so the text stops at 29.
        f.txtADD_2->setFocus();
        type(f.txtADD_2, QStringLiteral("x"));
        QGuiApplication::clipboard()->setText(QStringLiteral("あ").repeated(20));
        key(f.txtADD_2, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("x") + QStringLiteral("あ").repeated(14));
        EXPECT_TRUE(f.LimitLock);
        f.cmdCANCEL->click();
    });
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});
}

TEST_F(InputDialogTest, BackspaceDeleteAndAChangeOfFieldReleaseTheLock) {
    setMode(S(), Mode::Add);
    open(1, [](Form4& f) {
        const QString thirty = QStringLiteral("a").repeated(30);
        type(f.txtADD, thirty);
        ASSERT_TRUE(f.LimitLock);

        // Left and Right still move the caret.
        key(f.txtADD, Qt::Key_Left);
        EXPECT_EQ(f.txtADD->cursorPosition(), 29);
        key(f.txtADD, Qt::Key_Right);
        EXPECT_EQ(f.txtADD->cursorPosition(), 30);
        EXPECT_EQ(f.beeps(), 0);

        // Delete at the end deletes nothing but opens the lock; the next
        // character is cut off again and locks once more.
        key(f.txtADD, Qt::Key_Delete);
        EXPECT_FALSE(f.LimitLock);
        EXPECT_EQ(f.txtADD->text(), thirty);
        type(f.txtADD, QStringLiteral("x"));
        EXPECT_EQ(f.txtADD->text(), thirty);
        EXPECT_TRUE(f.LimitLock);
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
        EXPECT_FALSE(f.LimitLock);
        type(f.txtADD, QStringLiteral("z"));
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("a").repeated(29) + "z");

        // The lock holds for both fields until the focus changes field.
        type(f.txtADD_2, QStringLiteral("q"));
        EXPECT_EQ(f.txtADD_2->text(), QString());
        EXPECT_EQ(f.beeps(), 2);
        key(f.txtADD, Qt::Key_Tab);
        ASSERT_EQ(focused(f), f.txtADD_2);
        EXPECT_FALSE(f.LimitLock);
        type(f.txtADD_2, QStringLiteral("q"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("q"));
        f.cmdCANCEL->click();
    });
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});
}

TEST_F(InputDialogTest, ArrowsAndEnterMoveBetweenTheFields) {
    setMode(S(), Mode::Add);
    S().TagTable[0] = Id3Tag::cleared();
    S().TagTable[0].setTagMark();
    S().TagTable[0].setTitle("Title");
    S().TagTable[0].setArtist("Artist");
    open([](Form4& f) {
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
    EXPECT_EQ(S().InputMode, 2);
    EXPECT_FALSE(S().Cancelled);

    // The volume title has no second field: Enter stays in the first.
    setMode(S(), Mode::Volume);
    open([](Form4& f) {
        key(f.txtADD, Qt::Key_Return);
        EXPECT_EQ(focused(f), f.txtADD);
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_TRUE(S().Cancelled);
}

TEST_F(InputDialogTest, EnterInTheSecondFieldConfirmsWhileTheButtonWaits) {
    setMode(S(), Mode::Add);
    S().InputTitle = QStringLiteral("old");  // emptied by the opening
    open([](Form4& f) {
        ASSERT_FALSE(f.cmdRENEW->isEnabled());
        f.txtADD_2->setFocus();
        key(f.txtADD_2, Qt::Key_Enter, Qt::KeypadModifier);
    });
    EXPECT_EQ(S().InputMode, 2);
    EXPECT_FALSE(S().Cancelled);
    EXPECT_EQ(S().InputTitle, QString());
    EXPECT_EQ(S().InputArtist, QString());
    EXPECT_TRUE(modal->messageTexts().isEmpty());
}

TEST_F(InputDialogTest, NewDiskNeedsAFileNameButNoVolume) {
    setMode(S(), Mode::NewDisk);
    open(1, [this](Form4& f) {
        EXPECT_EQ(f.lblHELP->text(), kHelpBytes);
        type(f.txtADD, QStringLiteral("  ボリューム "));
        key(f.txtADD, Qt::Key_Return);
        EXPECT_EQ(f.lblHELP->text(), kHelpFileName);
        key(f.txtADD_2, Qt::Key_Return);  // no file name yet
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(focused(f), f.txtADD_2);
        EXPECT_EQ(S().NewDiskState, 1);
        EXPECT_EQ(S().InputVolume, QStringLiteral("ボリューム"));
        EXPECT_EQ(S().InputFileName, QString());
        type(f.txtADD_2, QStringLiteral(" song "));
        f.cmdRENEW->click();
    });
    EXPECT_EQ(S().NewDiskState, 2);
    EXPECT_EQ(S().InputVolume, QStringLiteral("ボリューム"));
    EXPECT_EQ(S().InputFileName, QStringLiteral("song"));
    EXPECT_FALSE(S().Cancelled);
    ASSERT_EQ(modal->prompts().size(), 2u);
    const Prompt& m = modal->prompts()[1];
    EXPECT_EQ(m.text, QStringLiteral("保存するファイル名が必要です！　　　　"));
    EXPECT_EQ(m.title, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(m.buttons, Buttons::Ok);

    modal->clear();
    setMode(S(), Mode::NewDisk);
    open([](Form4& f) {
        type(f.txtADD_2, QStringLiteral("name"));
        f.cmdRENEW->click();
    });
    EXPECT_EQ(S().NewDiskState, 2);
    EXPECT_EQ(S().InputVolume, QString());
    EXPECT_EQ(S().InputFileName, QStringLiteral("name"));
}

TEST_F(InputDialogTest, BothModesAtOnceAreRefusedAndTheDialogStays) {
    S().NewDiskState = 1;
    S().InputMode = 1;
    open(2, [](Form4& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("設定入力 ＝ 新規ディスク作成"));
        type(f.txtADD_2, QStringLiteral("name"));
        f.cmdRENEW->click();
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(S().NewDiskState, 1);
    EXPECT_EQ(S().InputMode, 1);
    EXPECT_EQ(S().InputFileName, QString());
    ASSERT_EQ(modal->prompts().size(), 3u);
    EXPECT_EQ(modal->prompts()[1].text, QStringLiteral("おかしい！"));
    EXPECT_EQ(modal->prompts()[1].icon, Icon::None);
    EXPECT_EQ(modal->prompts()[1].buttons, Buttons::Ok);
    EXPECT_EQ(modal->prompts()[2].text, kCancelling);  // then closed by the close box
}

TEST_F(InputDialogTest, CancellingWarnsOnlyAfterAChange) {
    S().dskINnum = 1;
    S().ActiveTrack = 1;
    S().TrackTable[1].setOrderNumber(1);
    S().TrackTable[1].setTitle("Song");
    S().TrackTable[1].setArtist("Band");
    S().Header.setVolumeTitle("Disk");
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle("Tagged");

    enum class Close { Button, CloseBox };
    struct Case {
        const char* what;
        Mode mode;
        bool tagged;
        std::function<void(Form4&)> edit;
        Close how;
        bool warns;
    } cases[] = {
        {"track labels untouched", Mode::TrackLabel, false, [](Form4&) {}, Close::Button, false},
        {"track title changed", Mode::TrackLabel, false, [](Form4& f) { type(f.txtADD, "!"); }, Close::Button,
         true},
        {"track artist changed back", Mode::TrackLabel, false,
         [](Form4& f) {
             type(f.txtADD_2, "x");
             key(f.txtADD_2, Qt::Key_Backspace);
         },
         Close::Button, false},
        {"track blanks added only", Mode::TrackLabel, false, [](Form4& f) { type(f.txtADD, "  "); },
         Close::CloseBox, false},
        {"volume changed, close box", Mode::Volume, false, [](Form4& f) { type(f.txtADD, "2"); },
         Close::CloseBox, true},
        {"add filled from the tag, untouched", Mode::Add, true, [](Form4&) {}, Close::Button, true},
        {"add with nothing to fill, untouched", Mode::Add, false, [](Form4&) {}, Close::Button, false},
        {"new disk typed in", Mode::NewDisk, false, [](Form4& f) { type(f.txtADD, "v"); }, Close::CloseBox,
         true},
        {"new disk untouched", Mode::NewDisk, false, [](Form4&) {}, Close::CloseBox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        setMode(S(), c.mode);
        S().Cancelled = false;
        S().TagTable[0] = c.tagged ? tag : Id3Tag{};
        open(c.warns ? 1 : 0, [&](Form4& f) {
            c.edit(f);
            if (c.how == Close::Button)
                f.cmdCANCEL->click();
            else
                f.close();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_TRUE(S().Cancelled);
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
        setMode(S(), Mode::Add);
        S().SingleInfo = QString::fromUtf8(c.singleInfo);
        S().TagTable[0] = c.tagged ? tag : Id3Tag{};
        open([&](Form4& f) {
            EXPECT_EQ(f.txtADD->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(f.txtADD_2->text(), QString::fromUtf8(c.artist));
            EXPECT_EQ(f.txtADD->cursorPosition(), f.txtADD->text().size());
            EXPECT_EQ(f.cmdRENEW->isEnabled(), *c.title != '\0');
            EXPECT_EQ(f.ChangedMark, *c.title != '\0');
            key(f.txtADD_2, Qt::Key_Return);
        });
        EXPECT_EQ(S().InputMode, 2);
        EXPECT_EQ(S().InputTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(S().InputArtist, QString::fromUtf8(c.artist));
    }

    // The user changed the tag's title, then declined the add's confirmation:
    // the dialog comes back with what was given, not with the tag.
    setMode(S(), Mode::Add);
    S().SingleInfo.clear();
    S().TagTable[0] = tag;
    open([](Form4& f) {
        type(f.txtADD, QStringLiteral(" 2"));
        f.cmdRENEW->click();
    });
    ASSERT_EQ(S().InputTitle, QStringLiteral("Tag title 2"));
    S().AddInputKept = true;
    setMode(S(), Mode::Add);
    open(1, [](Form4& f) {
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Tag title 2"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("Tag artist"));
        EXPECT_EQ(f.txtADD->cursorPosition(), 11);
        f.cmdCANCEL->click();
    });
    EXPECT_FALSE(S().AddInputKept);
    EXPECT_EQ(modal->messageTexts(), QStringList{kCancelling});  // the kept texts count as a change
}

TEST_F(InputDialogTest, TrackAndVolumeModesOpenWithTheTextsTheyChange) {
    S().dskINnum = 3;
    S().ActiveTrack = 2;
    for (int slot = 1; slot <= 3; ++slot) {
        // Slot 3 holds the track with order number 2.
        S().TrackTable[slot].setOrderNumber(static_cast<std::uint8_t>(slot == 1 ? 1 : 5 - slot));
        S().TrackTable[slot].setTitle("Title " + std::to_string(slot));
        S().TrackTable[slot].setArtist("Artist " + std::to_string(slot));
    }
    S().Header.setVolumeTitle("  Volume  ");

    setMode(S(), Mode::TrackLabel);
    open([](Form4& f) {
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Title 3"));
        EXPECT_EQ(f.txtADD_2->text(), QStringLiteral("Artist 3"));
        EXPECT_EQ(f.lblT->text(), QStringLiteral("Title 3"));
        EXPECT_EQ(f.lblA->text(), QStringLiteral("Artist 3"));
        EXPECT_EQ(f.txtADD->cursorPosition(), 7);
        EXPECT_TRUE(f.cmdRENEW->isEnabled());
        type(f.txtADD_2, QStringLiteral(" "));
        f.cmdRENEW->click();
    });
    EXPECT_EQ(S().InputMode, 11);
    EXPECT_EQ(S().InputTitle, QStringLiteral("Title 3"));
    EXPECT_EQ(S().InputArtist, QStringLiteral("Artist 3"));

    setMode(S(), Mode::Volume);
    S().InputArtist = QStringLiteral("stale");
    open([](Form4& f) {
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("Volume"));
        EXPECT_EQ(f.lblT->text(), QStringLiteral("Volume"));
        EXPECT_EQ(f.lblA->text(), QString());
        f.txtADD->clear();
        f.cmdRENEW->click();
    });
    EXPECT_EQ(S().InputMode, 21);
    EXPECT_EQ(S().InputTitle, QString());
    EXPECT_EQ(S().InputArtist, QString());
    EXPECT_TRUE(modal->messageTexts().isEmpty());
}

TEST_F(InputDialogTest, ALockLeftAtClosingDoesNotOutliveTheDialog) {
    setMode(S(), Mode::Add);
    open([](Form4& f) {
        type(f.txtADD, QStringLiteral("a").repeated(30));
        ASSERT_TRUE(f.LimitLock);
        f.cmdRENEW->click();
    });
    setMode(S(), Mode::Add);
    open([](Form4& f) {
        EXPECT_FALSE(f.LimitLock);
        type(f.txtADD, QStringLiteral("b"));
        EXPECT_EQ(f.txtADD->text(), QStringLiteral("b"));
        EXPECT_EQ(f.beeps(), 0);
        f.cmdRENEW->click();
    });
    EXPECT_EQ(S().InputTitle, QStringLiteral("b"));
}
