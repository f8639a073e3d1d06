// Opening files with the open button and from the command line, the save
// dialog of a new disk, and closing the single file by hand.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "PlayerHarness.h"
#include "gui/art/Artwork.h"
#include "gui/files/OpenFiles.h"
#include "gui/disk/DiskCreate.h"
#include "gui/disk/DiskOpen.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::ScriptedModal;

namespace {

// Fixture for the open button and command-line opening. Each helper queues the scripted dialog
// choice and the message-box answers on `modal` before it triggers the action, because the dialog
// and the boxes run inside the click.
class OpeningFiles : public PlayerShellTest {
protected:
    // Presses the open button, chooses path in the dialog and gives the
    // answers to the message boxes that follow.
    void choose(const QString& chosen, std::initializer_list<Answer> answers = {}) {
        // The chosen path goes to the file dialog. An empty QString stands for cancelling it, as
        // the first test uses.
        modal->choose(chosen);
        // Answers are used in order, one for each message box that follows the dialog.
        for (Answer a : answers) modal->answer(a);
        // The click runs the whole opening road at once. Anything the tests check straight after
        // `choose`, before `waitForPlayer`, has already happened inside this call.
        button(f1(), "cmdOPEN")->click();
    }
    // Opens and waits until the player has finished the opening.
    void chooseAndWait(const QString& chosen, std::initializer_list<Answer> answers = {}) {
        choose(chosen, answers);
        // In gtest an ASSERT inside a helper only returns from the helper. The failure is still
        // recorded on the test.
        ASSERT_TRUE(waitForPlayer());
    }
    // Only the pitch varies. The other tone settings are fixed, so callers get a short wave
    // written into the test folder.
    QString wave(const QString& name, int pitch = 440) {
        return write(name, fx::wave(fx::Tone{double(pitch), 0.3, 0.2, 8000, 1, 8}));
    }
    // Keeps only message-box prompts and drops file-dialog requests, so the indexes used by
    // `expectMessages` and the tests count message boxes alone.
    std::vector<ScriptedModal::Prompt> messages() {
        std::vector<ScriptedModal::Prompt> out;
        for (const auto& p : modal->prompts())
            if (p.kind == ScriptedModal::Kind::Message) out.push_back(p);
        return out;
    }
    // Compares text and icon pair by pair, in order, and requires the program's title on every
    // box. The size ASSERT stops the loop before it could index past `got`.
    void expectMessages(const std::vector<std::pair<QString, Icon>>& want) {
        const auto got = messages();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].first);
            EXPECT_EQ(got[i].icon, want[i].second);
            EXPECT_EQ(got[i].title, QStringLiteral("ミヴォラ"));
        }
    }
};

// A disk is opened first so the cancelled dialog has state it could have disturbed: the open disk,
// its active row 1, the player source and the play file's bytes.
TEST_F(OpeningFiles, TheDialogAsksForAnExistingFileAndCancellingChangesNothing) {
    const auto t = tracks(2);
    const QString disk = writeDisk(QStringLiteral("a.dsk"), t);
    chooseAndWait(disk);
    const auto before = playFile();

    // Clearing here means the single prompt counted below is the cancelled dialog alone.
    modal->clear();
    choose(QString());
    // One prompt means the dialog only. Cancelling raises no message box.
    ASSERT_EQ(modal->prompts().size(), 1u);
    const auto& req = modal->prompts()[0].request;
    EXPECT_EQ(req.kind, platform::FileRequest::Kind::Open);
    EXPECT_EQ(req.filter,
              QStringLiteral("対応オーディオファイル (MP3, MID, WAV, DSK, D_? etc)|*.wav;*.mid;*.rmi;"
                             "*.mp3;*.rmp;*.mp2;*.mp1;*.mpg;*.aif;*.dsk;*.d_?"));
    EXPECT_TRUE(req.mustExist);
    // The open dialog is given no preset file name.
    EXPECT_TRUE(req.fileName.isEmpty());
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().path(), disk);
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_EQ(playFile(), before);
    // The hourglass must not be left showing after a cancel.
    EXPECT_FALSE(platform::hourglassShown());
}

// While playing, the button shows only the refusal box.
TEST_F(OpeningFiles, TheOpenButtonRefusesWhilePlaying) {
    prog->play().started();
    oks(1);
    button(f1(), "cmdOPEN")->click();
    expectMessages({{QStringLiteral("再生を停止して下さい！　　　　"), Icon::Exclamation}});
    // The refusal is the only prompt, so no file dialog was opened.
    EXPECT_EQ(modal->prompts().size(), 1u) << "no dialog";
}

TEST_F(OpeningFiles, TheExtensionChoosesTheRoadWhateverItsCase) {
    // SONG.mp3 is an audio file, x.d_1 is neither, x.D_q is a disk.
    const QString song = write(QStringLiteral("SONG.mp3"), fx::mpegFrames({2, 128, 44100, false, 0.3}));
    chooseAndWait(song);
    EXPECT_TRUE(prog->single().isOpen());
    EXPECT_EQ(prog->single().path(), song);
    EXPECT_EQ(prog->single().type(), 50);
    EXPECT_EQ(prog->single().entry().typeCode(), 51);
    // The label shows the name as written; the extension's case is kept.
    EXPECT_EQ(label(f1(), "lblADD")->text(), QStringLiteral("SONG.mp3"));

    modal->clear();
    // The file holds a valid disk, yet `.d_1` is refused by its extension alone. The message shows
    // the extension upper-cased and is answered with Ok.
    choose(writeDisk(QStringLiteral("x.d_1"), tracks(1)), {Answer::Ok});
    expectMessages({{QStringLiteral("ファイル拡張子無効 ＝ .D_1"), Icon::None}});
    EXPECT_FALSE(prog->disk().isOpen());

    modal->clear();
    const QString disk = writeDisk(QStringLiteral("x.D_q"), tracks(2));
    chooseAndWait(disk);
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().name(), QStringLiteral("x.D_q"));
    // `name()` keeps the case as written, while `openedExt()` is upper-cased, as in `.D_q` giving
    // `.D_Q`.
    EXPECT_EQ(prog->disk().openedExt(), QStringLiteral(".D_Q"));
    // The mp3 opened above is still open, so a disk beside it gives `EditState::Both`.
    EXPECT_EQ(prog->editState(), EditState::Both);
    EXPECT_TRUE(prog->single().isOpen()) << "the single file stays open beside the disk";
}

// Both names have 26 letters. The message shortens them to the first 18 letters plus `~` before
// the extension, so `ABCDEFGHIJKLMNOPQRSTUVWXYZ.wav` becomes `ABCDEFGHIJKLMNOPQR~.wav`.
TEST_F(OpeningFiles, ChoosingTheOpenFileAgainSaysItIsOpenByItsShortName) {
    const QString song = wave(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ.wav"));
    const QString disk = writeDisk(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ.dsk"), tracks(1));
    chooseAndWait(song);
    chooseAndWait(disk);
    modal->clear();
    // Neither second choice opens anything, so no wait is needed. Each gives exactly one
    // Ok-answered box.
    choose(song, {Answer::Ok});
    choose(disk, {Answer::Ok});
    expectMessages({{QStringLiteral("「 ABCDEFGHIJKLMNOPQR~.wav 」 は現在 既に 開いています！　　　"),
                     Icon::Exclamation},
                    {QStringLiteral("「 ABCDEFGHIJKLMNOPQR~.dsk 」 は現在 既に 開いています！　　　"),
                     Icon::Exclamation}});
}

// Corrupting the first byte makes the disk fail to open. Choosing it again gives the same damage
// message, not the already-open one, so a failed disk is not kept as the open path.
TEST_F(OpeningFiles, ADiskThatFailedToOpenCanBeChosenAgain) {
    disktest::Bytes bad = disktest::makeDisk(tracks(1));
    bad[0] = 'X';
    const QString disk = write(QStringLiteral("bad.dsk"), bad);
    choose(disk, {Answer::Ok});
    choose(disk, {Answer::Ok});
    const QString damaged = QStringLiteral("ディスクファイル 不正！1　　　　");
    expectMessages({{damaged, Icon::Critical}, {damaged, Icon::Critical}});
}

TEST_F(OpeningFiles, AnotherDiskAsksToCloseTheOpenOneAndWritesItsPendingChangesFirst) {
    const QString first = writeDisk(QStringLiteral("first.dsk"), tracks(3));
    const QString second = writeDisk(QStringLiteral("second.dsk"), tracks(2));
    chooseAndWait(first);
    // Moving row 1 down leaves a reorder pending in memory. The file on disk still has the old
    // order, as the snapshot on the next line records.
    ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
    const auto unchanged = disktest::readFile(first.toStdString());
    const QString close = QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　");
    const QString merge = QStringLiteral(
        "現在のディスクファイルに「選択されたディスクファイルの全曲」を　　　　\n\n追加します。　よろしいです"
        "か？");

    // No, and Cancel then Cancel: nothing happens.
    modal->clear();
    // No on the close question ends the road with nothing changed.
    choose(second, {Answer::No});
    // Cancel on the close question leads on to the merge question, and Cancel there stops it. That
    // is why three boxes appear in all.
    choose(second, {Answer::Cancel, Answer::Cancel});
    expectMessages({{close, Icon::Question}, {close, Icon::Question}, {merge, Icon::Question}});
    EXPECT_EQ(messages()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(messages()[2].buttons, Buttons::OkCancel);
    EXPECT_EQ(prog->disk().path(), first);
    EXPECT_TRUE(prog->disk().pending());
    // Both refusals leave the pending reorder unwritten and the first disk's file byte for byte as
    // it was.
    EXPECT_EQ(disktest::readFile(first.toStdString()), unchanged);

    // Yes: the pending reorder reaches the first disk before it is left.
    modal->clear();
    // Yes writes the pending change into the first disk before the second one is opened.
    chooseAndWait(second, {Answer::Yes});
    auto expected = unchanged;
    // The test treats the last 300 bytes as the directory, with entries 100 bytes apart and each
    // entry's order at offset 3. After the move, entry 1 holds order 2 and entry 2 holds order 1.
    const std::size_t dir = expected.size() - 300;
    expected[dir + 3] = 2;
    expected[dir + 100 + 3] = 1;
    EXPECT_EQ(disktest::readFile(first.toStdString()), expected);
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(prog->disk().path(), second);
    EXPECT_EQ(prog->disk().trackCount(), 2);
    // The new disk's first track is loaded into the play file.
    EXPECT_EQ(playFile(), tracks(2)[0].bytes);
}

// The third answer of the close question leads to merging; its checks and
// the counts question come before any change.
TEST_F(OpeningFiles, TheMergeRoadChecksTheAddedDiskAndAsksAboutTheCounts) {
    // The base disk has 4 tracks, so the counts check gives 4 + 6 = 10, which is asked about. With
    // 4 + 7 = 11 the merge is refused, since 10 is the limit the message names.
    const QString base = writeDisk(QStringLiteral("base.dsk"), tracks(4));
    chooseAndWait(base);
    const auto baseBytes = disktest::readFile(base.toStdString());
    disktest::Bytes badMagic = disktest::makeDisk(tracks(1));
    // Corrupting byte 1 gives the merge road's own damage message, which differs from the one for
    // byte 0 at open.
    badMagic[1] = 'X';
    struct Case {
        QString name;
        disktest::Bytes bytes;
        QString message;
        Icon icon;
        Buttons buttons;
    } cases[] = {
        {QStringLiteral("six.dsk"), disktest::makeDisk(tracks(6)),
         QStringLiteral("元になるディスク内のファイル数 ＝ 4\n\n追加するディスク内のファイル数 ＝ 6\n\n"
                        "合計 ＝ 10　になります。　続行しますか？　　　　"),
         Icon::Question, Buttons::OkCancel},
        {QStringLiteral("seven.dsk"), disktest::makeDisk(tracks(7)),
         QStringLiteral("制限曲数オーバー！　 11\n\n１０曲を越えますので追加できません！　　　　"),
         Icon::Critical, Buttons::Ok},
        {QStringLiteral("empty.dsk"), disktest::makeDisk({}),
         QStringLiteral("追加ディスクファイルには内容がありません！　　　　"), Icon::Critical, Buttons::Ok},
        {QStringLiteral("bad.dsk"), badMagic, QStringLiteral("ディスクファイル 不正！ <> DSK　　　　"),
         Icon::Critical, Buttons::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        modal->clear();
        // The counts question is cancelled; the refusals have only OK.
        choose(write(c.name, c.bytes),
               {Answer::Cancel, Answer::Ok, c.buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok});
        const auto got = messages();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[2].text, c.message);
        EXPECT_EQ(got[2].icon, c.icon);
        EXPECT_EQ(got[2].buttons, c.buttons);
        // Nothing has changed, whatever the answer.
        EXPECT_EQ(prog->disk().path(), base);
        EXPECT_EQ(prog->disk().trackCount(), 4);
        EXPECT_EQ(disktest::readFile(base.toStdString()), baseBytes);
        // Both forms are enabled again after each case, whichever way the road ended.
        EXPECT_TRUE(f1().isEnabled());
        EXPECT_TRUE(f3().isEnabled());
        EXPECT_FALSE(platform::hourglassShown());
    }
}

// Opening a disk lights row 1 and writes the play file for its first track.
TEST_F(OpeningFiles, AnAudioFileChosenBesideADiskReleasesTheDiskTrackFirst) {
    chooseAndWait(writeDisk(QStringLiteral("a.dsk"), tracks(3)));
    ASSERT_TRUE(lit(1));
    ASSERT_TRUE(playFileExists());

    const QString song = wave(QStringLiteral("a.wav"));
    // No wait here. The release checked below must already be done when the click returns, before
    // the player takes the wave.
    choose(song);
    // Released before the player has the single file.
    EXPECT_FALSE(lit(1));
    // Active row 0 means no disk track is active, and the play file is deleted.
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_FALSE(playFileExists());
    ASSERT_TRUE(waitForPlayer());
    EXPECT_EQ(prog->player().player().fileName(), song);
    EXPECT_TRUE(lit(0));
    EXPECT_EQ(prog->editState(), EditState::Both);
    // With both a disk and a single file open, adding is ready and the `cmdADD` button is enabled.
    EXPECT_TRUE(prog->ui().addReady);
    EXPECT_TRUE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
}

// An empty disk opened in place of a disk whose track was active beside the
// single file: the player is handed back the single file, as its source says.
TEST_F(OpeningFiles, AnEmptyDiskOpenedOverADiskTrackGivesThePlayerTheSingleFileBack) {
    const QString song = wave(QStringLiteral("a.wav"));
    chooseAndWait(song);
    chooseAndWait(writeDisk(QStringLiteral("a.dsk"), tracks(2)));
    // The disk was opened after the wave, so its track 1 is active and the player plays the play
    // file.
    ASSERT_EQ(prog->disk().activeRow(), 1);
    ASSERT_EQ(prog->player().source(), PlayerSource::PlayFile);

    modal->clear();
    // Only the close question is asked. An empty disk brings no further box.
    choose(writeDisk(QStringLiteral("empty.dsk"), {}), {Answer::Yes});
    expectMessages({{QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　"), Icon::Question}});
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().trackCount(), 0);
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_TRUE(lit(0));
    // The source returns to the single file right inside the click, before `waitForPlayer` below.
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
    EXPECT_EQ(prog->player().player().fileName(), song);
    ASSERT_TRUE(waitForPlayer());
    EXPECT_FALSE(platform::hourglassShown());
}

TEST_F(OpeningFiles, AFileTheProbeRefusesIsNotOpenedAndTheSingleFileBeforeItStaysClosed) {
    // The wave open before each case is closed by the refused file and never reopened. The second
    // case then starts with no single file at all.
    chooseAndWait(wave(QStringLiteral("a.wav")));
    ASSERT_TRUE(prog->single().isOpen());
    const struct {
        const char* name;
        fx::Bytes bytes;
        QString message;  // empty: none
    } cases[] = {
        {"v2.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, QString()},
        {"sync.mp3", fx::Bytes(300, 0xC0), QStringLiteral("MPEG Audio ファイルではありません！　　　C")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modal->clear();
        fx::Bytes bytes = c.bytes;
        // Only the case that expects a message gets its first byte set to 0xFF. The other 299
        // bytes stay 0xC0.
        if (c.message.size()) bytes[0] = 0xFF;
        const QString file = write(QString::fromLatin1(c.name), bytes);
        // No box is expected for the first case, so no answer is queued for it.
        if (c.message.isEmpty())
            choose(file);
        else
            choose(file, {Answer::Ok});
        if (c.message.isEmpty())
            expectMessages({});
        else
            expectMessages({{c.message, Icon::None}});
        EXPECT_FALSE(prog->single().isOpen());
        EXPECT_TRUE(prog->single().path().isEmpty());
        EXPECT_EQ(prog->single().type(), 0);
        // With no disk open, closing the single file leaves `EditState::Nothing` and an empty
        // player file name.
        EXPECT_EQ(prog->editState(), EditState::Nothing);
        EXPECT_TRUE(label(f1(), "lblADD")->text().isEmpty());
        EXPECT_TRUE(prog->player().player().fileName().isEmpty());
        EXPECT_FALSE(platform::hourglassShown());
    }
}

TEST_F(OpeningFiles, TheRightPressOnTheFileIconClosesTheSingleFileAndReloadsTheFirstTrack) {
    auto t = tracks(3);
    // The orders are swapped, so `t[1]` is first by order. It is the track expected back once the
    // single file closes.
    t[0].order = 2;
    t[1].order = 1;
    chooseAndWait(writeDisk(QStringLiteral("a.dsk"), t));
    chooseAndWait(wave(QStringLiteral("a.wav")));
    ASSERT_EQ(prog->editState(), EditState::Both);
    ASSERT_EQ(prog->disk().activeRow(), 0);

    // Not the left button, not while playing, not on Cancel.
    modal->clear();
    // A left press raises nothing; the expected messages below hold no box for it.
    press(image(f1(), "imgFILE"), Qt::LeftButton);
    prog->play().started();
    oks(1);
    // While playing, the right press shows only the refusal, answered by the queued OK.
    press(image(f1(), "imgFILE"), Qt::RightButton);
    prog->play().stopped();
    modal->answer(Answer::Cancel);
    // Cancel on the close question leaves the single file open.
    press(image(f1(), "imgFILE"), Qt::RightButton);
    expectMessages(
        {{QStringLiteral("再生中は単ファイルを閉じられません！　　　　"), Icon::Exclamation},
         {QStringLiteral("現在の単ファイルを閉じます。　よろしいですか？　　　　"), Icon::Question}});
    EXPECT_TRUE(prog->single().isOpen());

    modal->clear();
    modal->answer(Answer::Ok);
    // A middle press closes the file too, so only the left button is excluded.
    press(image(f1(), "imgFILE"), Qt::MiddleButton);
    EXPECT_FALSE(prog->single().isOpen());
    EXPECT_TRUE(prog->single().path().isEmpty());
    EXPECT_TRUE(label(f1(), "lblADD")->text().isEmpty() && label(f1(), "lblDSKm", 0)->text().isEmpty());
    // The file icon goes back to the picture of kind 0.
    EXPECT_EQ(image(f1(), "imgFILE")->picture().toImage(), art::fileKind(0).toImage());
    // The track first by order, `t[1]`, goes into the play file, and its row 1 lights.
    EXPECT_EQ(playFile(), t[1].bytes);
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(0));
    EXPECT_EQ(prog->editState(), EditState::Disk);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    ASSERT_TRUE(waitForPlayer());
    EXPECT_FALSE(platform::hourglassShown());
}

TEST_F(OpeningFiles, ClosingTheSingleFileWithoutDiskTracksLoadsNothing) {
    // Both cases end with no disk track to load. The source becomes Nothing and no play file is
    // written.
    for (bool emptyDisk : {false, true}) {
        SCOPED_TRACE(emptyDisk ? "empty disk" : "no disk");
        modal->clear();
        // No disk is open yet, so an empty disk opens with no question.
        if (emptyDisk) choose(writeDisk(QStringLiteral("empty.dsk"), {}));
        chooseAndWait(wave(QStringLiteral("a.wav")));
        modal->answer(Answer::Ok);
        press(image(f1(), "imgFILE"), Qt::RightButton);
        EXPECT_FALSE(prog->single().isOpen());
        EXPECT_EQ(prog->editState(), emptyDisk ? EditState::Disk : EditState::Nothing);
        EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
        EXPECT_TRUE(prog->player().player().fileName().isEmpty());
        EXPECT_FALSE(playFileExists());
        EXPECT_EQ(prog->disk().activeRow(), 0);
    }
}

TEST_F(OpeningFiles, TheSaveModeAsksForANewDisksNameAndCancelSaysSo) {
    // The path is queued before the call, because `askNewDiskPath` shows the save dialog itself.
    modal->choose(path(QStringLiteral("新しい.dsk")));
    const std::optional<QString> chosen = askNewDiskPath(*prog, QStringLiteral("新しい.dsk"));
    ASSERT_EQ(modal->prompts().size(), 1u);
    const auto& req = modal->prompts()[0].request;
    EXPECT_EQ(req.kind, platform::FileRequest::Kind::Save);
    EXPECT_EQ(req.fileName, QStringLiteral("新しい.dsk"));
    EXPECT_TRUE(req.askOverwrite);
    // Unlike the open dialog's single `*.d_?`, the save filter lists each letter from `.d_a` to
    // `.d_z`.
    EXPECT_EQ(req.filter,
              QStringLiteral("対応ディスク統合ファイル (.DSK, .D_?)|*.dsk;*.d_a;*.d_b;*.d_c;*.d_d;*.d_e;"
                             "*.d_f;*.d_g;*.d_h;*.d_i;*.d_j;*.d_k;*.d_l;*.d_m;*.d_n;*.d_o;*.d_p;*.d_q;"
                             "*.d_r;*.d_s;*.d_t;*.d_u;*.d_v;*.d_w;*.d_x;*.d_y;*.d_z"));
    EXPECT_EQ(chosen, path(QStringLiteral("新しい.dsk")));

    modal->choose(QString());
    // A cancelled save dialog gives `std::nullopt`, not an empty path.
    EXPECT_EQ(askNewDiskPath(*prog, QStringLiteral("新しい.dsk")), std::nullopt);
}

TEST_F(OpeningFiles, TheCommandLineOpensEachKindWithoutAsking) {
    oks(1);
    openCommandLine(*prog, path(QStringLiteral("notes.txt")));
    // From the command line the invalid-extension box has the Exclamation icon. The open dialog's
    // box for the same case has none.
    expectMessages({{QStringLiteral("ファイル拡張子無効 ＝ .TXT"), Icon::Exclamation}});

    modal->clear();
    openCommandLine(*prog, writeDisk(QStringLiteral("a.d_z"), tracks(2)));
    ASSERT_TRUE(waitForPlayer());
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().openedExt(), QStringLiteral(".D_Z"));

    fx::MidiTune tune;
    // The track name is stored Shift-JIS encoded in the MIDI file and read back as the Unicode
    // `子守唄`.
    tune.trackName = sjis("子守唄");
    openCommandLine(*prog, write(QStringLiteral("tune.mid"), fx::midi(tune)));
    ASSERT_TRUE(waitForPlayer());
    // Neither the disk nor the MIDI file raised any prompt since the clear at the start of this
    // step.
    EXPECT_TRUE(modal->prompts().empty());
    EXPECT_TRUE(prog->single().isOpen());
    EXPECT_EQ(prog->single().info(), QStringLiteral("子守唄"));
    EXPECT_EQ(label(f1(), "lblDSKt", 0)->text(), QStringLiteral("子守唄"));
    // The disk opened above stays open beside the MIDI file.
    EXPECT_EQ(prog->editState(), EditState::Both);
}

}  // namespace
