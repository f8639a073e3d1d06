// Making disks from the edit panel: a new disk, the single file added to the
// open disk, and tracks moved up and down.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "PlayerHarness.h"
#include "inputdialog_support.h"
#include "core/disk/DiskRead.h"
#include "gui/dialogs/InputDialog.h"
#include "gui/disk/DiskOpen.h"
#include "gui/disk/DiskCreate.h"
#include "gui/disk/Reorder.h"
#include "gui/files/OpenFiles.h"
#include "gui/playback/Selection.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::ScriptedModal;

namespace {

// The question the new-disk command asks first, with OK and Cancel; it is shown before the input
// dialog opens, so it is the first text in every creation below.
const QString kAskNew = QStringLiteral(
    "新規ディスクの 「 ボリューム （ タイトル ） 」 と 「 保存するファイル名 」 を入力して下さい。　　　　");
const QString kCreated = QStringLiteral("新規 ディスク統合ファイル 作成完了！　　　　");
const QString kAskAdd = QStringLiteral("追加ファイルの「タイトル」と「アーティスト」を入力して下さい。　　　　");
const QString kAdded = QStringLiteral("ディスクファイルに追加　完了　　　　");
const QString kCloseQuestion = QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　");

// The name the save dialog proposes: a name ending in ".dsk" or ".d_" plus a letter keeps that
// ending, lower-cased, and anything else gets ".dsk" appended. For example "abc.d_1" ends in a
// digit, so it becomes "abc.dsk", and "song.mp3" becomes "song.mp3.dsk".
TEST(DiskNames, TheSaveDialogProposesADiskNameForWhatWasTyped) {
    // The last two pairs show that only the ASCII letters A to Z count, as the code compares them;
    // a letter that upper-cases to one of them under full Unicode rules still makes the name get
    // ".dsk".
    const std::pair<const char*, const char*> names[] = {
        {"abc", "abc.dsk"},         {"abc.DSK", "abc.dsk"},          {"abc.D_X", "abc.d_x"},
        {"abc.d_1", "abc.dsk"},     {"song.mp3", "song.mp3.dsk"},    {"ab", "ab.dsk"},
        {"ディスク.d_q", "ディスク.d_q"},
        // Letters that only a full Unicode upper-casing makes A to Z.
        {"abc.d_ı", "abc.dsk"},     {"abc.d_ſ", "abc.dsk"},
    };
    for (const auto& [typed, proposed] : names)
        EXPECT_EQ(proposedDiskName(QString::fromUtf8(typed)), QString::fromUtf8(proposed)) << typed;

    // Accepted are ".dsk" in any case and ".d_" plus one letter A to Z in any case. Refused are a
    // digit or an underscore in place of that letter, other extensions, "dsk" with no dot before
    // it, and the same non-ASCII letters as above.
    for (const char* ok : {"/a/x.dsk", "/a/x.DSK", "/a/x.d_a", "/a/x.D_Z"}) EXPECT_TRUE(isDiskExtension(ok)) << ok;
    for (const char* bad : {"/a/x.d_1", "/a/x.dsx", "/a/x.wav", "dsk", "/a/x.d__", "/a/x.d_ı", "/a/x.d_ſ"})
        EXPECT_FALSE(isDiskExtension(bad)) << bad;
}

// The helpers queue the answers on `modal` before a button is clicked. The modal then gives them
// out in the order the command asks, so each script must list its answers in exactly the order of
// the prompts.
class DiskCommands : public PlayerShellTest {
protected:
    // Confirms the input dialog with these texts in its two fields.
    void fillDialog(const QString& first, const QString& second,
                    const std::function<void(InputDialog&)>& check = {}) {
        // The handler takes the next modal window and casts it to InputDialog, so it must be
        // queued where the command opens that dialog and nothing else.
        modal->handle([=](QDialog& w) {
            auto& f = static_cast<InputDialog&>(w);
            // The check runs before the fields are overwritten, so it sees the texts the dialog
            // opened with.
            if (check) check(f);
            txtADD(f)->setText(first);
            txtADD_2(f)->setText(second);
            cmdRENEW(f)->click();
        });
    }
    void cancelDialog() {
        modal->handle([](QDialog& w) { cmdCANCEL(static_cast<InputDialog&>(w))->click(); });
    }

    // cmdNEW answered so far as a user would: the question, the two texts,
    // then the save dialog's choices (each followed by `answers`).
    void startNew(const QString& volume, const QString& fileName) {
        // OK to the opening question; the caller then queues the save dialog's path and the answer
        // to what follows it.
        modal->answer(Answer::Ok);
        fillDialog(volume, fileName);
    }

    // Opens a file with the open button; the player gets nothing to open
    // from an empty disk.
    void open(const QString& file, bool playerOpens = true) {
        // The open button asks for its file through the scripted file dialog, so the path is
        // queued before the click.
        modal->choose(file);
        button(f1(), "cmdOPEN")->click();
        // An empty disk gives the player nothing to load, so a wait here would find no player;
        // such callers pass false.
        if (playerOpens) {
            ASSERT_TRUE(waitForPlayer());
        }
    }

    // cmdADD to the end: the summary and the final message are confirmed.
    void add(const QString& title, const QString& artist, std::optional<Answer> tagAnswer = std::nullopt) {
        // The order matters. An MPEG file without a tag is asked about first, then OK goes to the
        // add question, then the two texts, then OK to the summary and OK to the completion
        // message.
        if (tagAnswer) modal->answer(*tagAnswer);
        modal->answer(Answer::Ok);
        fillDialog(title, artist);
        modal->answer(Answer::Ok);
        modal->answer(Answer::Ok);
        button(f3(), "cmdADD")->click();
    }

    // Only message boxes are listed; the input dialog and file dialogs are left out. That is why a
    // creation with four prompts shows two texts.
    QStringList texts() { return modal->messageTexts(); }

    // The tone is 440 Hz for 0.3 seconds unless the caller asks otherwise. A length of 1.2 seconds
    // is shown as 00：01 further down.
    QString wave(const QString& name, int pitch = 440, double seconds = 0.3) {
        return write(name, fx::wave(fx::Tone{double(pitch), seconds, 0.2, 8000, 1, 8}));
    }

    // Reads the disk file afresh with default options, apart from what the program holds in
    // memory, so the assertions see only what reached the file.
    disk::OpenResult reread(const QString& diskPath) {
        return disk::openDisk(diskPath.toStdString(), disk::OpenOptions{});
    }
};

// ---- a new disk -------------------------------------------------------------

TEST_F(DiskCommands, ANewDiskIsWrittenWhereTheUserChoseAndOpened) {
    // Typed as "abc.D_Q": the save dialog proposes it lower-cased, but the path chosen keeps the
    // capitals, and the opened disk reports its extension as that path spells it.
    startNew(QStringLiteral("新しいボリューム"), QStringLiteral("abc.D_Q"));
    const QString where = path(QStringLiteral("abc.D_Q"));
    modal->choose(where);
    modal->answer(Answer::Ok);
    button(f3(), "cmdNEW")->click();

    EXPECT_EQ(texts(), (QStringList{kAskNew, kCreated}));
    // The four prompts are the question, the input dialog, the save dialog and the completion
    // message.
    ASSERT_EQ(modal->prompts().size(), 4u);
    EXPECT_EQ(modal->prompts()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(modal->prompts()[2].kind, ScriptedModal::Kind::FileDialog);
    EXPECT_EQ(modal->prompts()[2].request.fileName, QStringLiteral("abc.d_q"));
    EXPECT_EQ(modal->prompts()[2].request.kind, platform::FileRequest::Kind::Save);

    // A new disk is a header alone: magic and volume title set, no tracks, 38 bytes in all. Every
    // track size below is counted on top of these 38 bytes.
    disk::DiskHeader h;
    h.setMagic();
    h.setVolumeTitle("新しいボリューム");
    const auto bytes = fx::readFile(where.toStdString());
    EXPECT_EQ(bytes, fx::Bytes(h.raw.begin(), h.raw.end()));
    EXPECT_EQ(bytes.size(), 38u);

    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().path(), where);
    EXPECT_EQ(prog->disk().openedExt(), QStringLiteral(".D_Q")) << "the extension as the path spells it";
    EXPECT_EQ(prog->disk().trackCount(), 0);
    EXPECT_EQ(prog->ui().creating, DiskCreation::None);
    EXPECT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("新しいボリューム"));
    EXPECT_EQ(label(f1(), "lblVOL", 1)->text(), QStringLiteral("abc.D_Q"));
    EXPECT_EQ(label(f1(), "lblVOL", 2)->text(), QStringLiteral("00：00"));
    EXPECT_EQ(label(f1(), "lblVOL", 3)->text(), QStringLiteral("38 Byte"));
    EXPECT_TRUE(button(f3(), "cmdNEW")->isEnabled());
    // A new disk opened with no single file beside it has nothing to add.
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled()) << "no single file to add";
    EXPECT_FALSE(platform::hourglassShown());
}

// Cancel, then keep the settings, then a wrong extension, then an existing,
// longer file: the dialog comes back each time and the last choice is
// replaced whole by the new disk.
TEST_F(DiskCommands, TheSaveDialogComesBackUntilAValidPathIsChosen) {
    // The old file is 5000 bytes, so its later size of 38 shows that it was truncated and not
    // merely overwritten at its start.
    const QString old = write(QStringLiteral("old.dsk"), fx::Bytes(5000, 0x55));
    startNew(QStringLiteral("V"), QStringLiteral("old"));
    // An empty choice cancels the save dialog, and the discard question follows. Cancel keeps the
    // settings, so the dialog opens again. A ".wav" path is then refused with its extension shown
    // in capitals, OK reopens the dialog, and the old file is finally chosen and confirmed.
    modal->choose(QString());
    modal->answer(Answer::Cancel);
    modal->choose(path(QStringLiteral("song.wav")));
    modal->answer(Answer::Ok);
    modal->choose(old);
    modal->answer(Answer::Ok);
    button(f3(), "cmdNEW")->click();

    EXPECT_EQ(texts(), (QStringList{kAskNew, QStringLiteral("設定を破棄しますか？　　　　"),
                                    QStringLiteral("ファイル拡張子無効 ＝ .WAV"), kCreated}));
    EXPECT_EQ(QFileInfo(old).size(), 38);
    EXPECT_EQ(prog->disk().path(), old);
    // The refused path is never created.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("song.wav"))));
}

// Every way of giving up leaves no disk open and the panel as it was.
TEST_F(DiskCommands, GivingUpACreationLeavesNothingOpen) {
    struct Case {
        const char* what;
        std::function<void()> script;
        QStringList messages;
    } cases[] = {
        {"the input dialog cancelled",
         [&] {
             modal->answer(Answer::Ok);
             cancelDialog();
         },
         {kAskNew}},
        {"the save dialog cancelled and the settings discarded",
         [&] {
             startNew(QStringLiteral("V"), QStringLiteral("x"));
             modal->choose(QString());
             modal->answer(Answer::Ok);
         },
         {kAskNew, QStringLiteral("設定を破棄しますか？　　　　")}},
        {"no dot four characters from the end",
         [&] {
             // "x.dsk1" has no dot four characters from the end. That is refused with a message
             // that discards the settings at once, unlike ".wav" above, which gets the save dialog
             // back.
             startNew(QStringLiteral("V"), QStringLiteral("x"));
             modal->choose(path(QStringLiteral("x.dsk1")));
             modal->answer(Answer::Ok);
         },
         {kAskNew, QStringLiteral("ファイル名が不正です！　設定を破棄します。　　　　")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case recorded, so each case's texts are compared alone.
        modal->clear();
        c.script();
        button(f3(), "cmdNEW")->click();
        EXPECT_EQ(texts(), c.messages);
        EXPECT_FALSE(prog->disk().isOpen());
        EXPECT_TRUE(prog->disk().path().isEmpty());
        EXPECT_TRUE(prog->disk().openedExt().isEmpty());
        EXPECT_EQ(prog->ui().creating, DiskCreation::None);
        // Labels 0 to 3 of lblVOL hold the volume title, the file name, the playing time and the
        // size, as the new-disk test shows; none may keep a value.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(label(f1(), "lblVOL", i)->text().isEmpty());
        EXPECT_TRUE(button(f3(), "cmdNEW")->isEnabled());
        EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
        EXPECT_TRUE(f1().isEnabled());
        EXPECT_FALSE(platform::hourglassShown());
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.dsk1"))));
}

// The open disk is left for the new one with its pending changes written;
// the single file that was open becomes the new disk's addable entry.
TEST_F(DiskCommands, ANewDiskReplacesTheOpenOneAndMayTakeTheSingleFile) {
    // The single file is opened while the disk stays open, so both are held. The move then leaves
    // an order change pending in memory only.
    const QString first = writeDisk(QStringLiteral("first.dsk"), tracks(3));
    open(first);
    const QString song = wave(QStringLiteral("song.wav"));
    open(song);
    ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
    // The directory is the last 300 bytes, one 100-byte entry per track, with the order number at
    // offset 3 of each entry. Moving row 1 down gives track 1 order 2 and track 2 order 1.
    auto expected = fx::readFile(first.toStdString());
    expected[expected.size() - 300 + 3] = 2;
    expected[expected.size() - 200 + 3] = 1;

    // The write-back is a rewrite: the hourglass shows while it runs.
    std::optional<bool> busyWhileWriting;
    // Records the hourglass once, at the first change that leaves the disk open with nothing
    // pending, which is the moment the write-back has ended but the old disk is not yet closed.
    QObject::connect(&prog->disk(), &OpenDisk::changed, prog.get(), [&] {
        if (!busyWhileWriting && prog->disk().isOpen() && !prog->disk().pending())
            busyWhileWriting = platform::hourglassShown();
    });

    modal->clear();
    // Closing the open disk is asked before the new-disk question, as the expected texts show.
    modal->answer(Answer::Ok);  // close the open disk
    startNew(QStringLiteral("V"), QStringLiteral("second"));
    modal->choose(path(QStringLiteral("second.dsk")));
    modal->answer(Answer::Ok);
    button(f3(), "cmdNEW")->click();

    EXPECT_EQ(texts(), (QStringList{kCloseQuestion, kAskNew, kCreated}));
    EXPECT_EQ(busyWhileWriting, std::optional<bool>(true));
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_EQ(fx::readFile(first.toStdString()), expected);
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(prog->disk().path(), path(QStringLiteral("second.dsk")));
    EXPECT_EQ(label(f1(), "lblVOL", 2)->text(), QStringLiteral("00：00"));
    // The new disk and the single file are now both open; the single file stays the player's and
    // can be added.
    EXPECT_EQ(prog->editState(), EditState::Both);
    EXPECT_TRUE(prog->ui().addReady);
    EXPECT_TRUE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
    EXPECT_EQ(prog->player().player().fileName(), song);
}

// A creation given up in the save dialog after the disk it left had a track
// active beside the single file: the player is handed back the single file,
// its row is lit again, and the disc plays it.
TEST_F(DiskCommands, GivingUpANewDiskGivesThePlayerTheSingleFileBack) {
    const QString song = wave(QStringLiteral("song.wav"), 440, 1.0);
    open(song);
    // Opening the disk after the single file makes its row 1 active, and the player takes the play
    // file copied from that track.
    open(writeDisk(QStringLiteral("first.dsk"), tracks(2)));
    ASSERT_EQ(prog->disk().activeRow(), 1);
    ASSERT_EQ(prog->player().source(), PlayerSource::PlayFile);

    modal->clear();
    modal->answer(Answer::Ok);  // close the open disk
    startNew(QStringLiteral("V"), QStringLiteral("second"));
    modal->choose(QString());
    modal->answer(Answer::Ok);  // discard the settings
    // Calls the command directly; the button runs the same command.
    newDiskCommand(*prog);

    EXPECT_EQ(texts(), (QStringList{kCloseQuestion, kAskNew, QStringLiteral("設定を破棄しますか？　　　　")}));
    EXPECT_FALSE(prog->disk().isOpen());
    EXPECT_EQ(prog->editState(), EditState::SingleFile);
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
    EXPECT_EQ(prog->player().player().fileName(), song);
    // Row 0 is the single file's row, beside the disk's rows 1 to 10.
    EXPECT_TRUE(lit(0));
    ASSERT_TRUE(waitForPlayer());

    // Playing for real, with a wait of up to 5000 ms for each change of phase, shows that the
    // player holds the song and not a stale play file.
    playOrStop(*prog);
    EXPECT_TRUE(waitUntil([&] { return prog->play().phase() == PlayPhase::Playing; }, 5000));
    EXPECT_EQ(prog->player().player().fileName(), song);
    stopPlaying(*prog);
    EXPECT_TRUE(waitUntil([&] { return prog->play().phase() == PlayPhase::Idle; }, 5000));
}

// ---- adding the single file ------------------------------------------------

TEST_F(DiskCommands, AddingToAnEmptyDiskPutsTheFileFirstAndLightsItsRow) {
    // An empty disk gives the player nothing to open, hence false.
    const QString d = writeDisk(QStringLiteral("empty.dsk"), {});
    open(d, false);
    const QString song = wave(QStringLiteral("song.wav"), 440, 1.2);
    open(song);
    const auto songBytes = fx::readFile(song.toStdString());
    ASSERT_TRUE(button(f3(), "cmdADD")->isEnabled());

    modal->clear();
    add(QStringLiteral("さくら"), QStringLiteral("合奏団"));

    const QString summary = QStringLiteral(
        "　　******   情報確認   ******　　　　\r\n\r\n　　　タイトル名　：　さくら　　\r\n"
        "　アーティスト名　：　合奏団\r\n　　　再生タイム　：　00：01\r\n元のファイル名　：　song.wav\r\n\r\n"
        "．．．よろしいですか？　　　　\r\n");
    EXPECT_EQ(texts(), (QStringList{kAskAdd, summary, kAdded}));

    const auto r = reread(d);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.count(), 1);
    // Positions count from 1: the 38-byte header ends at byte 38, so the first track starts at 39.
    // The file grows by the track's bytes plus its 100-byte directory entry.
    EXPECT_EQ(r.entries[0].position(), 39);
    EXPECT_EQ(r.entries[0].orderNumber(), 1);
    EXPECT_EQ(r.entries[0].title(), "さくら");
    EXPECT_EQ(r.entries[0].seconds(), 1);
    EXPECT_EQ(QFileInfo(d).size(), static_cast<qint64>(38 + songBytes.size() + 100));
    EXPECT_EQ(playFile(), songBytes);

    EXPECT_EQ(prog->disk().trackCount(), 1);
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(0));
    // The title label is padded with two trailing spaces and the artist label with two leading
    // ones.
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), QStringLiteral("さくら  "));
    EXPECT_EQ(label(f1(), "lblDSKm", 1)->text(), QStringLiteral("00：01"));
    EXPECT_EQ(label(f1(), "lblDSKa", 1)->text(), QStringLiteral("  合奏団"));
    EXPECT_EQ(label(f1(), "lblVOL", 2)->text(), QStringLiteral("00：01"));
    EXPECT_EQ(label(f1(), "lblVOL", 3)->text(),
              QString::fromStdString(util::sizeText(static_cast<std::int64_t>(songBytes.size()))) +
                  QStringLiteral(" Byte"));
    // A successful add closes the single file and empties its label, leaving only the disk to
    // edit.
    EXPECT_FALSE(prog->single().isOpen());
    EXPECT_TRUE(prog->single().path().isEmpty());
    EXPECT_TRUE(label(f1(), "lblADD")->text().isEmpty());
    EXPECT_EQ(prog->editState(), EditState::Disk);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    // Moving down is off because the only track is also the last row.
    EXPECT_FALSE(button(f3(), "cmdDOWN")->isEnabled());
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_TRUE(f3().isEnabled());
}

// MPEG audio: a tag the file has travels into the disk's tag table; a file
// without one may receive a provisional tag, on each add's own answer.
TEST_F(DiskCommands, MpegFilesKeepTheirTagOrReceiveAProvisionalOneOnRequest) {
    const QString tagQuestion = QStringLiteral(
        "この MP3ファイルには「 ID3-TAG 」がありません。\r\n\r\n"
        "（ディスクファイルに追加してからは、「 ID3-TAG 」を追加出来ません）\r\n\r\n"
        "仮設定 TAG (128 バイト)を追加しますか？");
    // `plain` has no ID3 tag, and `tagged` is the same frames with an ID3v1 tag appended, so each
    // case differs only in its tag.
    const fx::Bytes plain = fx::mpegFrames({2, 128, 44100, false, 0.5});
    const fx::Bytes tagged = fx::withId3v1(plain, {"Tagged", "Someone", "", "", "", 255});
    const QString d = writeDisk(QStringLiteral("mpeg.dsk"), {});
    open(d, false);
    struct Case {
        const char* what;
        fx::Bytes file;
        std::optional<Answer> tagAnswer;
        bool tagAdded;
    } cases[] = {
        {"a tagged file", tagged, std::nullopt, false},
        {"an untagged file, the tag accepted", plain, Answer::Ok, true},
        {"an untagged file, the tag declined", plain, Answer::Cancel, false},
    };
    // All three cases add to the same disk, so `n` is both the case number and the track count
    // after each add.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString song = write(QStringLiteral("song%1.mp3").arg(n), c.file);
        open(song);
        // The type code the single file was given when it was opened; accepting a provisional tag
        // adds 10 to it.
        const std::uint8_t probed = prog->single().entry().typeCode();
        modal->clear();
        add(QStringLiteral("タイトル%1").arg(n), QStringLiteral("Artist"), c.tagAnswer);
        // The tag question is asked only when an answer for it was queued, giving four texts
        // instead of three.
        EXPECT_EQ(texts().size(), c.tagAnswer ? 4 : 3);
        if (c.tagAnswer) {
            EXPECT_EQ(texts()[0], tagQuestion);
            EXPECT_EQ(modal->prompts()[0].icon, Icon::Information);
            EXPECT_EQ(modal->prompts()[0].buttons, Buttons::OkCancel);
        }

        const auto r = reread(d);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.count(), n);
        const disk::TrackEntry& e = r.entries[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(e.typeCode(), c.tagAdded ? probed + 10 : probed);
        // An accepted tag adds 128 bytes to the stored size; a declined one adds nothing.
        EXPECT_EQ(e.size(), static_cast<std::int32_t>(c.file.size() + (c.tagAdded ? 128 : 0)));
        const auto diskBytes = fx::readFile(d.toStdString());
        // position() counts from 1, hence the -1 to index the file's bytes.
        const fx::Bytes stored(diskBytes.begin() + e.position() - 1,
                               diskBytes.begin() + e.position() - 1 + e.size());
        // The provisional tag expected is a cleared tag with its mark set and the title and artist
        // fields copied from the new entry. Its last byte is 255.
        fx::Bytes want = c.file;
        if (c.tagAdded) {
            disk::Id3Tag t = disk::Id3Tag::cleared();
            t.setTagMark();
            std::copy(e.titleField().begin(), e.titleField().end(), t.titleField().begin());
            std::copy(e.artistField().begin(), e.artistField().end(), t.artistField().begin());
            EXPECT_EQ(t.raw[127], 255);
            want.insert(want.end(), t.raw.begin(), t.raw.end());
        }
        EXPECT_EQ(stored, want);
        EXPECT_EQ(playFile(), want);
        const auto& tag = r.tags[static_cast<std::size_t>(n - 1)];
        // For a file that had a tag, the disk's tag table holds that file's last 128 bytes. A
        // declined tag leaves an entry without the mark. The accepted case is checked through the
        // stored bytes above.
        if (c.tagAnswer == std::nullopt) {
            EXPECT_TRUE(std::equal(tag.raw.begin(), tag.raw.end(), c.file.end() - 128));
        } else if (c.tagAnswer == Answer::Cancel) {
            EXPECT_FALSE(tag.hasTagMark());
        }
    }
}

// Declining the summary reopens the input dialog filled with the texts just typed. Two refusals in
// a row prove that each reopening carries the latest texts, and only the final texts reach the
// file.
TEST_F(DiskCommands, ADeclinedSummaryReopensTheDialogWithTheTextsTyped) {
    const QString d = writeDisk(QStringLiteral("d.dsk"), tracks(1));
    open(d);
    open(wave(QStringLiteral("song.wav")));
    modal->clear();
    modal->answer(Answer::Ok);
    fillDialog(QStringLiteral("一"), QStringLiteral("A"));
    modal->answer(Answer::Cancel);
    fillDialog(QStringLiteral("二"), QStringLiteral("B"), [](InputDialog& f) {
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("一"));
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("A"));
    });
    modal->answer(Answer::Cancel);
    fillDialog(QStringLiteral("三"), QStringLiteral("C"), [](InputDialog& f) {
        EXPECT_EQ(txtADD(f)->text(), QStringLiteral("二"));
        EXPECT_EQ(txtADD_2(f)->text(), QStringLiteral("B"));
    });
    modal->answer(Answer::Ok);
    modal->answer(Answer::Ok);
    button(f3(), "cmdADD")->click();

    const auto r = reread(d);
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(r.entries[1].title(), "三");
    EXPECT_EQ(r.entries[1].artist(), "C");
    EXPECT_EQ(texts().last(), kAdded);
}

// Ten tracks fill the disk: the new track is row 10 and active, and adding is switched off.
TEST_F(DiskCommands, TheTenthTrackFillsTheDisk) {
    const QString d = writeDisk(QStringLiteral("nine.dsk"), tracks(9));
    open(d);
    open(wave(QStringLiteral("song.wav")));
    modal->clear();
    add(QStringLiteral("10"), QStringLiteral("A"));
    EXPECT_EQ(reread(d).count(), 10);
    EXPECT_TRUE(prog->disk().full());
    EXPECT_EQ(prog->disk().activeRow(), 10);
    EXPECT_TRUE(lit(10));
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
}

// A disk file changed behind the window's back is refused: the file and
// memory stay as they were, and the single file can still be added.
TEST_F(DiskCommands, AFailedAddLeavesTheFileAndMemoryAsTheyWere) {
    const QString d = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    open(d);
    const QString song = wave(QStringLiteral("song.wav"));
    open(song);
    // Byte 3 of the header is its track count. Changing it in the file only makes the file
    // disagree with the two tracks held in memory.
    auto bytes = fx::readFile(d.toStdString());
    bytes[3] = 3;  // the header now counts three tracks
    fx::writeFile(d.toStdString(), bytes);
    const auto single = prog->single().entry().raw;
    const auto header = prog->disk().header().raw;

    modal->clear();
    modal->answer(Answer::Ok);
    fillDialog(QStringLiteral("T"), QStringLiteral("A"));
    modal->answer(Answer::Ok);
    modal->answer(Answer::Ok);
    button(f3(), "cmdADD")->click();

    // The add stops with an error code of 0 and writes nothing.
    EXPECT_EQ(texts().last(), QStringLiteral("エラー！　0-"));
    EXPECT_EQ(fx::readFile(d.toStdString()), bytes);
    EXPECT_EQ(prog->disk().trackCount(), 2);
    EXPECT_EQ(prog->single().entry().raw, single);
    EXPECT_EQ(prog->disk().header().raw, header);
    // Slot 3 is still a default entry, so the add put nothing into memory before it failed.
    EXPECT_EQ(prog->disk().entry(3).raw, disk::TrackEntry{}.raw);
    EXPECT_TRUE(prog->single().isOpen());
    EXPECT_EQ(prog->ui().adding, AddStage::None);
    EXPECT_TRUE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
    EXPECT_EQ(prog->player().player().fileName(), song);
}

// The file reached its place but its folder could not be flushed after
// (here: a folder the user may write into but not read). The creation and
// the add are done, and one message says so and what failed.
TEST_F(DiskCommands, AnUnflushedFolderIsToldInTheCompletionMessageAlone) {
    // A process running as root can read a folder without read permission, so the flush failure
    // cannot be produced.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder: it cannot be refused here";
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString created = locked + QStringLiteral("/new.dsk");
    const QString song = wave(QStringLiteral("song.wav"));
    open(song);
    // Mode 0300 lets the owner create files in the folder but not read it, so writing the disk
    // succeeds and only the flush of the folder fails.
    ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0300), 0);
    // The note is appended to the completion message, followed by the error. startsWith is used
    // because the error text after it depends on the system.
    const QString note = QStringLiteral(
        "\r\n\r\nただし、フォルダへの書き込みを確定できませんでした。"
        "電源が切れると、この変更が失われることがあります。\r\nエラー！　");

    modal->clear();
    startNew(QStringLiteral("V"), QStringLiteral("new"));
    modal->choose(created);
    modal->answer(Answer::Ok);
    button(f3(), "cmdNEW")->click();
    ASSERT_EQ(texts().size(), 2);
    EXPECT_TRUE(texts()[1].startsWith(kCreated + note)) << texts()[1].toStdString();
    // The note changes the completion message's icon to an exclamation.
    EXPECT_EQ(modal->prompts().back().icon, Icon::Exclamation);
    EXPECT_TRUE(prog->disk().isOpen());

    modal->clear();
    // The folder gets its read permission back right after the add, before the ASSERT below can
    // end the test early.
    add(QStringLiteral("T"), QStringLiteral("A"));
    ::chmod(locked.toLocal8Bit().constData(), 0700);
    ASSERT_EQ(texts().size(), 3);
    EXPECT_TRUE(texts()[2].startsWith(kAdded + note)) << texts()[2].toStdString();
    EXPECT_EQ(reread(created).count(), 1);
    EXPECT_EQ(prog->disk().trackCount(), 1);
}

// The add's refusals before anything is written, each with its message,
// and the disk file and memory untouched.
TEST_F(DiskCommands, AnAddIsRefusedWithItsMessageAndChangesNothing) {
    // Each case opens the disk and the single file afresh, changes one thing, and must leave the
    // file's bytes and the track count as they were.
    const QString d = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    const QString song = wave(QStringLiteral("song.wav"));
    const QString kMissingTail = QStringLiteral(" 」 が見つかりません！　　　　");
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> answers;
        QStringList messages;
        bool addEnabledAfter;
    };
    // Playing and a missing single file are refused before any question. The header mismatch is
    // found after the add question but before the input dialog. The missing files are found only
    // after the summary, just before writing.
    const std::vector<Case> cases = {
        {"playing",
         [&] { prog->play().started(); },
         [&] { oks(1); },
         {msg::kStopFirst},
         true},
        {"no single file beside the disk",
         [&] { closeSingleFile(*prog); },
         [&] { oks(1); },
         {QStringLiteral("追加ファイルとディスクファイルが必要です！　　　　")},
         false},
        {"the header counts other tracks than memory",
         [&] {
             // Memory keeps two tracks while the header it holds counts three.
             std::vector<disk::TrackEntry> held(prog->disk().entries().begin(), prog->disk().entries().end());
             disk::DiskHeader h = prog->disk().header();
             h.setTrackCount(3);
             prog->disk().holdRead(h, held, {});
             prog->disk().setTrackCount(2);
             prog->disk().markOpen();
         },
         [&] { oks(2); },
         {kAskAdd, QStringLiteral("エラー！　INCLUDENUM <> dskINnum")},
         true},
        {"the disk file is gone",
         [&] { QFile::rename(d, d + QStringLiteral(".away")); },
         [&] {
             modal->answer(Answer::Ok);
             fillDialog(QStringLiteral("T"), QStringLiteral("A"));
             oks(2);
         },
         {kAskAdd, QStringLiteral("（summary）"), QStringLiteral("ディスクファイル 「 d.dsk") + kMissingTail},
         true},
        {"the single file is gone",
         [&] { QFile::rename(song, song + QStringLiteral(".away")); },
         [&] {
             modal->answer(Answer::Ok);
             fillDialog(QStringLiteral("T"), QStringLiteral("A"));
             oks(2);
         },
         {kAskAdd, QStringLiteral("（summary）"), QStringLiteral("追加するファイル 「 song.wav") + kMissingTail},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearDisk(*prog);
        closeSingleFile(*prog);
        // Puts back a file moved away by an earlier case; when nothing was moved the rename just
        // fails.
        QFile::rename(d + QStringLiteral(".away"), d);
        QFile::rename(song + QStringLiteral(".away"), song);
        open(d);
        open(song);
        ASSERT_TRUE(button(f3(), "cmdADD")->isEnabled());
        const auto before = fx::readFile(d.toStdString());
        c.setUp();
        modal->clear();
        c.answers();
        button(f3(), "cmdADD")->click();
        // Ends the playback the first case started, so the next cases do not see it.
        prog->play().stopped();

        QStringList seen = texts();
        // A third text can only be the summary, whose wording is checked elsewhere.
        if (seen.size() == 3) seen[1] = QStringLiteral("（summary）");
        EXPECT_EQ(seen, c.messages);
        EXPECT_EQ(prog->disk().trackCount(), 2);
        EXPECT_EQ(button(f3(), "cmdADD")->isEnabled(), c.addEnabledAfter);
        EXPECT_EQ(prog->ui().adding, AddStage::None);
        // The file is moved back before its bytes are compared, so the missing-disk case is
        // compared too.
        QFile::rename(d + QStringLiteral(".away"), d);
        EXPECT_EQ(fx::readFile(d.toStdString()), before);
        EXPECT_TRUE(f1().isEnabled());
    }
}

// A disk that cannot be written where the user chose gives up the creation
// with its two messages; the single file that was open stays the player's.
TEST_F(DiskCommands, AFailedCreationGivesUpAndKeepsTheSingleFile) {
    const QString song = wave(QStringLiteral("song.wav"));
    open(song);
    modal->clear();
    startNew(QStringLiteral("V"), QStringLiteral("x"));
    modal->choose(path(QStringLiteral("no/such/folder/x.dsk")));
    oks(2);
    button(f3(), "cmdNEW")->click();

    ASSERT_EQ(texts().size(), 3);
    EXPECT_TRUE(texts()[1].startsWith(QStringLiteral("CREATE_DISK エラー！　%1-").arg(ENOENT)))
        << texts()[1].toStdString();
    EXPECT_EQ(texts()[2], QStringLiteral("設定を破棄します。　　　　"));
    EXPECT_EQ(modal->prompts().back().icon, Icon::Information);
    EXPECT_FALSE(prog->disk().isOpen());
    EXPECT_EQ(prog->ui().creating, DiskCreation::None);
    EXPECT_EQ(prog->editState(), EditState::SingleFile);
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
    EXPECT_EQ(prog->player().player().fileName(), song);
    EXPECT_TRUE(button(f3(), "cmdNEW")->isEnabled());
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_FALSE(platform::hourglassShown());
}

// ---- moving tracks ----------------------------------------------------------

TEST_F(DiskCommands, MovingRowTwoUpExchangesTheRowsAndKeepsTheTrackActive) {
    const auto t = tracks(3);
    open(writeDisk(QStringLiteral("d.dsk"), t));
    // Row 2 becomes active, and the player gets track 2's play file.
    selectRow(*prog, 2);
    ASSERT_TRUE(waitForPlayer());
    const QString row1 = label(f1(), "lblDSKt", 1)->text();
    const QString row2 = label(f1(), "lblDSKt", 2)->text();

    button(f3(), "cmdUP")->click();
    ASSERT_TRUE(waitForPlayer());
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), row2);
    EXPECT_EQ(label(f1(), "lblDSKt", 2)->text(), row1);
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(2));
    // entry(n) is the slot in the file and its order number is the row: after the move, slot 2
    // (track 2) has order 1 and slot 1 has order 2.
    EXPECT_EQ(prog->disk().entry(2).orderNumber(), 1);
    EXPECT_EQ(prog->disk().entry(1).orderNumber(), 2);
    EXPECT_TRUE(prog->disk().pending());
    // The ＜更新＞ marker shows that changes are pending and not yet written.
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ　＜更新＞"));
    EXPECT_FALSE(button(f3(), "cmdUP")->isEnabled());
    EXPECT_TRUE(button(f3(), "cmdDOWN")->isEnabled());
    EXPECT_TRUE(f3().isEnabled());
    EXPECT_EQ(playFile(), t[1].bytes);

    // The button is now disabled, so the click does nothing and shows no message.
    button(f3(), "cmdUP")->click();  // row 1 cannot go up
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(texts().isEmpty());
}

// A move while playing is refused with its message; ▼ on the last row and
// ▲ on the first disable themselves without one.
TEST_F(DiskCommands, MovesAreRefusedWhilePlayingAndAtTheEnds) {
    open(writeDisk(QStringLiteral("d.dsk"), tracks(3)));
    modal->clear();
    prog->play().started();
    oks(1);
    moveActiveTrackDown(*prog);
    EXPECT_EQ(texts(), QStringList{msg::kStopFirst});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Exclamation);
    EXPECT_FALSE(prog->disk().pending());
    prog->play().stopped();

    modal->clear();
    for (auto [row, up, name] : {std::tuple{3, false, "cmdDOWN"}, std::tuple{1, true, "cmdUP"}}) {
        SCOPED_TRACE(name);
        selectRow(*prog, row);
        ASSERT_TRUE(waitForPlayer());
        // The button is switched on by hand and the command is called directly, so that the
        // command itself, at the end row, turns it off again and shows no message.
        f3().setEnabled(up ? EditCommand::Up : EditCommand::Down, true);
        if (up)
            moveActiveTrackUp(*prog);
        else
            moveActiveTrackDown(*prog);
        EXPECT_FALSE(button(f3(), name)->isEnabled());
        EXPECT_EQ(prog->disk().activeRow(), row);
    }
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_FALSE(prog->disk().pending());
}

// Moves change only order numbers, which reach the file when the disk is
// closed; opened again, the disk plays in the new order.
TEST_F(DiskCommands, MovesReachTheFileAsOrderBytesOnlyWhenTheDiskCloses) {
    const auto t = tracks(3);
    const QString d = writeDisk(QStringLiteral("d.dsk"), t);
    const auto before = fx::readFile(d.toStdString());
    open(d);
    // From row 1, track 1 goes down twice and up once, ending in row 2; track 2 ends in row 1 and
    // track 3 stays in row 3.
    for (QPushButton* b : {button(f3(), "cmdDOWN"), button(f3(), "cmdDOWN"), button(f3(), "cmdUP")}) {
        b->click();
        ASSERT_TRUE(waitForPlayer());
    }
    EXPECT_EQ(fx::readFile(d.toStdString()), before) << "nothing written before the close";

    // OK to the close question, which writes the pending order before closing.
    modal->answer(Answer::Ok);
    closeDisk(*prog);
    auto expected = before;
    // Entries are 100 bytes each at the end of the file, with the order number at offset 3; only
    // the two changed order bytes differ.
    const std::size_t dir = expected.size() - 300;
    expected[dir + 3] = 2;        // track 1 in row 2
    expected[dir + 100 + 3] = 1;  // track 2 in row 1
    EXPECT_EQ(fx::readFile(d.toStdString()), expected);
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ"));

    open(d);
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), QStringLiteral("Track 2  "));
    EXPECT_EQ(label(f1(), "lblDSKt", 2)->text(), QStringLiteral("Track 1  "));
    EXPECT_EQ(label(f1(), "lblDSKt", 3)->text(), QStringLiteral("Track 3  "));
    // Row 1 is active after opening, so the play file is track 2's bytes.
    EXPECT_EQ(playFile(), t[1].bytes);
}

}  // namespace
