// The file information window as the left press on the single file's picture
// or on the disk icon opens it: the opening switch on the type code, what the
// window shows for each kind of file, and the disk icon's pop-up menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <vector>

#include "Harness.h"
#include "gui/art/Artwork.h"
#include "gui/info/FileInfoWindow.h"
#include "gui/disk/DiskOpen.h"

using namespace mivola;
using namespace mivola::test;
using disk::DiskHeader;
using disk::Id3Tag;
using disk::TrackEntry;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using Kind = platform::ScriptedModal::Kind;

namespace {

// What the window showed while it was open.
struct Shown {
    // Window title, read while the window was open.
    QString caption;
    QStringList lines;     // lblD(0..5)
    QStringList captions;  // lblM(1..5)
    int height = 0;        // outer
    int width = 0;
    QImage picture;
    QStringList tag;  // txtS(0..3), txtS(5), then cmbS's text
};

class FileInfo : public ShellTest {
protected:
    // Every test starts with the windows loaded and open.
    void SetUp() override {
        ShellTest::SetUp();
        loadAndOpen();
    }

    // A single file, active, whose entry is what the probe left; it keeps
    // the tag record it held.
    void single(int type, std::int32_t size, int seconds, int m1, int m2, int m3) {
        // Builds the entry field by field. The m1–m3 values go into the three media bytes, which
        // the tests read through the shown text.
        TrackEntry e;
        e.setTypeCode(static_cast<std::uint8_t>(type));
        e.setSize(size);
        e.setSeconds(static_cast<std::int16_t>(seconds));
        e.setMedia(0, static_cast<std::uint8_t>(m1));
        e.setMedia(1, static_cast<std::uint8_t>(m2));
        e.setMedia(2, static_cast<std::uint8_t>(m3));
        // The current tag is passed on, so calling single() again keeps a tag set earlier by
        // setTag.
        const Id3Tag tag = prog->single().tag();
        holdSingle(QString(), QStringLiteral("file.bin"), e, tag);
        prog->disk().setActiveRow(0);
    }

    // Opens the window by `verb` (showSingleFileInfo, showActiveTrackInfo),
    // or as `opening` does, and notes what it shows.
    Shown look(void (*verb)(Program&)) { return look([&] { verb(*prog); }); }
    // The handler runs while the modal window is shown. It reads every field, then clicks close,
    // so the window is gone by the time opening() returns.
    Shown look(const std::function<void()>& opening) {
        Shown s;
        modal->handle([&s](QDialog& d) {
            auto& w = static_cast<FileInfoWindow&>(d);
            s.caption = w.windowTitle();
            for (int i = 0; i <= 5; ++i) s.lines << label(w, "lblD", i)->text();
            for (int i = 1; i <= 5; ++i) s.captions << label(w, "lblM", i)->text();
            s.height = w.outerHeight();
            s.width = w.outerWidth();
            s.picture = image(w, "imgQ")->picture().toImage();
            // Index 4 of txtS is not read.
            for (int i : {0, 1, 2, 3, 5}) s.tag << control<QLineEdit>(w, "txtS", i)->text();
            s.tag << control<QComboBox>(w, QStringLiteral("cmbS"))->currentText();
            button(w, "cmdCLOSE")->click();
        });
        opening();
        return s;
    }
    // The artwork for kind `i`, compared with the window's imgQ picture.
    QImage picture(int i) { return art::fileKind(i).toImage(); }
};

TEST_F(FileInfo, WaveFilesShowTheirFormat) {
    // Type 10 with media bytes 44, 8 and 1 is shown as a PCM wave at 44,100 Hz, 16 bits, mono. The
    // size gets thousands separators, and 83 seconds shows as 01：23.
    single(10, 1234567, 83, 44, 8, 1);
    Shown s = look(showSingleFileInfo);
    EXPECT_EQ(s.caption, QStringLiteral("ファイル情報 * file.bin"));
    EXPECT_EQ(s.lines, (QStringList{QStringLiteral("***  < RIFF >  PCM - WAVE  ***"),
                                    QStringLiteral("1,234,567 byte"), QStringLiteral("01：23"),
                                    QStringLiteral("44,100 Hz"), QStringLiteral("16 ビット"),
                                    QStringLiteral("モノラル")}));
    EXPECT_EQ(s.captions, (QStringList{QStringLiteral("ファイルサイズ ＝"), QStringLiteral("再生時間 ＝"),
                                       QStringLiteral("サンプルレート ＝"), QStringLiteral("ビットレート ＝"),
                                       QStringLiteral("チャンネル ＝")}));
    EXPECT_EQ(s.width, 269);
    EXPECT_EQ(s.height, 146);
    EXPECT_EQ(s.picture, picture(1));

    // With media bytes 4 and 2, each case shows 8 bits and stereo, while the first byte gives the
    // rate: 11 shows 11,000 Hz, 8 shows 8,000 Hz, 22 shows 22,050 Hz.
    const std::pair<int, const char*> rates[] = {{11, "11,000 Hz"}, {8, "8,000 Hz"}, {22, "22,050 Hz"}};
    for (auto [m1, text] : rates) {
        single(10, 100, 1, m1, 4, 2);
        s = look(showSingleFileInfo);
        EXPECT_EQ(s.lines[3], QString::fromUtf8(text));
        EXPECT_EQ(s.lines[4], QStringLiteral("8 ビット"));
        EXPECT_EQ(s.lines[5], QStringLiteral("ステレオ"));
    }
}

TEST_F(FileInfo, MidiFilesShowFormatTracksAndResolution) {
    struct Case {
        // Media bytes two and three form the resolution as hi * 256 + lo: 0x01 and 0xE0 give 480,
        // and 0x01 and 0x08 give 264.
        int type, tracks, hi, lo;
        QStringList lines;  // lblD(0), (3), (4), (5)
        int picture;
    } cases[] = {
        {31, 18, 0x01, 0xE0,
         {QStringLiteral("***   MIDI   ***"), QStringLiteral("Format 1"), QStringLiteral("18 トラック"),
          QStringLiteral("480 ／４分音符")},
         2},
        {30, 1, 0x01, 0x08,
         {QStringLiteral("***   MIDI   ***"), QStringLiteral("Format 0"), QStringLiteral("1 トラック"),
          QStringLiteral("264 ／４分音符")},
         2},
        // 300 tracks are stored as 255.
        {21, 255, 0, 96,
         {QStringLiteral("*** <RIFF>  MIDI   ***"), QStringLiteral("Format 1"),
          QStringLiteral("255 トラック 以上"), QStringLiteral("96 ／４分音符")},
         7},
        // A RIFF MIDI file whose header chunk length was wrong.
        {29, 2, 0, 96,
         {QStringLiteral("***  ？？？？  ***"), QStringLiteral("Format 9"), QStringLiteral("2 トラック"),
          QStringLiteral("96 ／４分音符")},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Size 5000 shows as 5,000 byte, and 125 seconds as 02：05.
        single(c.type, 5000, 125, c.tracks, c.hi, c.lo);
        const Shown s = look(showSingleFileInfo);
        EXPECT_EQ((QStringList{s.lines[0], s.lines[3], s.lines[4], s.lines[5]}), c.lines);
        EXPECT_EQ(s.lines[1], QStringLiteral("5,000 byte"));
        EXPECT_EQ(s.lines[2], QStringLiteral("02：05"));
        EXPECT_EQ(s.captions.mid(2), (QStringList{QStringLiteral("フォーマット ＝"), QStringLiteral("トラック数 ＝"),
                                                  QStringLiteral("分解能 ＝")}));
        EXPECT_EQ(s.picture, picture(c.picture));
        EXPECT_EQ(s.height, 146);
    }
}

TEST_F(FileInfo, MpegFilesShowLayerRateAndModeAndATaggedOneItsTag) {
    // Type 67 with media bytes 24, 32 and 3 shows 24,000 Hz, 64 Kbit/sec and a single channel. The
    // rate shown is twice the second byte, as 64 giving 128 in the loop below also shows.
    single(67, 48000, 6, 24, 32, 3);
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle("春の歌");
    tag.setArtist("Singer");
    tag.setAlbum("Album");
    tag.setYear("1999");
    tag.setComment("note");
    // Genre 255 shows as Unknown.
    tag.setGenre(255);
    prog->single().setTag(tag);
    Shown s = look(showSingleFileInfo);
    EXPECT_EQ(s.lines, (QStringList{QStringLiteral("***   MPEG-2 Audio Layer3   ***"),
                                    QStringLiteral("48,000 byte"), QStringLiteral("00：06"),
                                    QStringLiteral("24,000 Hz"), QStringLiteral("64 Kbit/sec"),
                                    QStringLiteral("シングル")}));
    // A tagged file adds the tag section: 311 high instead of 146.
    EXPECT_EQ(s.height, 311);
    EXPECT_EQ(s.picture, picture(3));
    EXPECT_EQ(s.tag, (QStringList{QStringLiteral("春の歌"), QStringLiteral("Singer"), QStringLiteral("Album"),
                                  QStringLiteral("1999"), QStringLiteral("note"), QStringLiteral("Unknown")}));

    // A genre is found by its name in the sorted list.
    tag.setGenre(17);
    prog->single().setTag(tag);
    EXPECT_EQ(look(showSingleFileInfo).tag.last(), QStringLiteral("Rock"));

    struct Case {
        int type, m1, m3;
        QString kind, rate, mode;
        int picture;
    } cases[] = {
        {42, 44, 1, QStringLiteral("*** <RIFF>  MPEG-1 Audio Layer3   ***"), QStringLiteral("44,100 Hz"),
         QStringLiteral("ジョイントステレオ"), 4},
        {52, 48, 0, QStringLiteral("***   MPEG-1 Audio Layer3   ***"), QStringLiteral("48,000 Hz"),
         QStringLiteral("ステレオ"), 3},
        {50, 32, 2, QStringLiteral("***   MPEG-1 Audio Layer1   ***"), QStringLiteral("32,000 Hz"),
         QStringLiteral("デュアルチャンネル"), 6},
        {56, 22, 0, QStringLiteral("***   MPEG-2 Audio Layer2   ***"), QStringLiteral("22,050 Hz"),
         QStringLiteral("ステレオ"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        single(c.type, 1000, 1, c.m1, 64, c.m3);
        s = look(showSingleFileInfo);
        EXPECT_EQ(s.lines[0], c.kind);
        EXPECT_EQ(s.lines[3], c.rate);
        EXPECT_EQ(s.lines[4], QStringLiteral("128 Kbit/sec"));
        EXPECT_EQ(s.lines[5], c.mode);
        EXPECT_EQ(s.picture, picture(c.picture));
        EXPECT_EQ(s.height, 146) << "no tag section without a tag";
    }
}

// Each case answers with exactly one message and opens no window. Kinds outside the window's range
// get their own texts, and some differ by whether the disk icon or the single file's picture
// asked.
TEST_F(FileInfo, TheOpeningSwitchAnswersKindsWithoutAView) {
    struct Case {
        int type;
        bool fromIcon;
        QString message;
        Icon icon;
    } cases[] = {
        {0, false, QStringLiteral("ファイル情報を取得できません！　　　　"), Icon::Exclamation},
        {70, false, QStringLiteral("ＡＩＦファイル情報は表示できません！　　　"), Icon::Exclamation},
        {80, false, QStringLiteral("おはよう？！　　　"), Icon::Question},
        {80, true, QStringLiteral("こんばんわ？！　　　80"), Icon::Question},
        {70, true, QStringLiteral("ＡＩＦファイル情報は表示できません！　　　"), Icon::Exclamation},
        // Within the window's range but without a view: it closes at once.
        {39, false, QStringLiteral(".iTag=39"), Icon::None},
        {68, true, QStringLiteral(".iTag=68"), Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        modal->clear();
        // From the icon, the single file is dropped and a one-track disk with that type becomes
        // active.
        if (c.fromIcon) {
            prog->single().forget();
            TrackEntry e;
            e.setOrderNumber(1);
            e.setTypeCode(static_cast<std::uint8_t>(c.type));
            holdDisk(DiskHeader{}, {e}, 1, true);
        } else {
            prog->disk().close();
            single(c.type, 10, 1, 0, 0, 0);
        }
        // One OK for the one message each case expects.
        modal->answer(Answer::Ok);
        if (c.fromIcon)
            showActiveTrackInfo(*prog);
        else
            showSingleFileInfo(*prog);
        ASSERT_EQ(modal->prompts().size(), 1u);
        EXPECT_EQ(modal->prompts()[0].kind, Kind::Message);
        EXPECT_EQ(modal->prompts()[0].text, c.message);
        EXPECT_EQ(modal->prompts()[0].icon, c.icon);
        EXPECT_EQ(modal->prompts()[0].buttons, Buttons::Ok);
    }
    // No information window is left behind by any case.
    EXPECT_EQ(prog->fileInfoWindow, nullptr);
}

TEST_F(FileInfo, TheDiskIconShowsTheActiveTrackAndOpensTheMenu) {
    // The active row's track sits in slot 2.
    std::vector<TrackEntry> entries(2);
    entries[0].setOrderNumber(2);
    entries[0].setTypeCode(10);
    entries[1].setOrderNumber(1);
    entries[1].setTypeCode(31);
    entries[1].setTitle("二番");
    // Row 1 is active. Its track is the entry whose order number is 1, the second entry, so the
    // caption shows its title.
    holdDisk(DiskHeader{}, entries, 1, true);
    EXPECT_EQ(look([this] { press(image(f1(), "imgICON"), Qt::LeftButton); }).caption,
              QStringLiteral("ファイル情報 * 二番"));

    // Nothing without an active track, nor for the single file's picture
    // while a track is active.
    holdSingle(QString(), QStringLiteral("file.bin"), TrackEntry{}, Id3Tag::cleared());
    // A track is still active here, so the picture press opens nothing.
    press(image(f1(), "imgFILE"), Qt::LeftButton);
    prog->disk().setActiveRow(0);
    press(image(f1(), "imgICON"), Qt::LeftButton);
    EXPECT_EQ(modal->prompts().size(), 1u);

    // The other button opens the menu with every entry offered, and refuses
    // while playing.
    modal->clear();
    // Disabled so the list shows that entries turned off are left out of what is offered.
    action(f1(), "mnuICON_EDIT")->setEnabled(false);
    QStringList offered;
    // Reads the menu's entries while its prompt is up, keeping each enabled entry that is not a
    // separator.
    modal->onPrompt = [&](const platform::ScriptedModal::Prompt& p) {
        if (p.kind != Kind::Menu) return;
        for (QAction* a : control<QMenu>(f1(), QStringLiteral("mnuPOP_UP"))->actions())
            if (!a->isSeparator() && a->isEnabled()) offered << a->text();
    };
    // Queues an empty choice for the menu prompt.
    modal->pick(QString());
    press(image(f1(), "imgICON"), Qt::RightButton);
    ASSERT_EQ(modal->prompts().size(), 1u);
    EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("mnuPOP_UP"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("ディスクファイルを閉じる"), QStringLiteral("関連づけアイコン登録"),
                                    QStringLiteral("リフレッシュ(アイコン更新)")}));

    modal->clear();
    // While playing, the right press gives an exclamation instead of the menu.
    prog->play().started();
    modal->answer(Answer::Ok);
    press(image(f1(), "imgICON"), Qt::RightButton);
    EXPECT_EQ(modal->messageTexts(), QStringList{QStringLiteral("再生中はアクセスできません！　　　　")});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Exclamation);
    prog->play().stopped();
}

}  // namespace
