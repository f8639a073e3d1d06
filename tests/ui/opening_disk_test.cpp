// Opening a disk into the main window (loadDisk), forgetting it (clearDisk)
// and closing it from the pop-up menu: the failure table, the rows of a
// permuted disk, the empty disk, a full disk, and the write-back of pending
// changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <cerrno>
#include <cstring>

#include "PlayerHarness.h"
#include "gui/art/Artwork.h"
#include "gui/dialogs/LabelEdits.h"
#include "gui/disk/DiskOpen.h"
#include "gui/disk/Reorder.h"
#include "gui/disk/TrackAdd.h"
#include "gui/playback/Selection.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Icon;

namespace {

// Tests opening a sound disk into the main window, forgetting it with clearDisk, and closing it
// from the pop-up menu. Each test writes a disk with the disktest helpers, sometimes spoils bytes
// of it, and opens it as the file dialog does. It then checks the prompts the scripted modal
// recorded, the row labels, the disk model's state and the player's source. Answers and OK counts
// must be queued before the action that raises the prompts. Cases that loop clear the modal first,
// so each case sees only its own prompts.
class OpeningDisk : public PlayerShellTest {
protected:
    // Goes through the same path as the file dialog, so the window, the player and the edit state
    // all update as they do in use.
    void open(const QString& diskPath) { openDiskAsTheDialogDoes(diskPath); }
    // Returns the index of the first visible of the four imgDSKoc images, or -1 if all are hidden.
    // Later tests expect 2 with a disk open and the list shown, and 0 after the disk is forgotten.
    int shownToggle() {
        for (int i = 0; i < 4; ++i)
            if (!image(f1(), "imgDSKoc", i)->isHidden()) return i;
        return -1;
    }
    QString row(int r, const char* column) { return label(f1(), column, r)->text(); }
    // Prompt texts in the order they were shown; a failed size assertion prints them joined with "
    // | " so the unexpected messages can be read.
    QStringList messages() {
        QStringList out;
        for (const auto& p : modal->prompts()) out << p.text;
        return out;
    }
};

// Stores v low byte first, e.g. 0x01020304 becomes 04 03 02 01 at at..at+3. The caller must keep
// at+4 within the buffer.
void put32(disktest::Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(OpeningDisk, EachFailureOfTheTableShowsItsMessageAndOpensNothing) {
    const auto t = tracks(3);
    const disktest::Bytes sound = disktest::makeDisk(t);
    // L is the data length the header records. The directory starts right after the 38-byte header
    // and the data; a disk without tracks is exactly 38 bytes.
    const std::int32_t L = disktest::headerFor(t, "VOL").dataLength();
    const std::size_t dir = 38 + static_cast<std::size_t>(L);

    struct Case {
        const char* name;
        // For the first case no file is written, and none.dsk is opened as a path that does not
        // exist.
        std::function<void(disktest::Bytes&)> spoil;  // null: no file at all
        QString message;
        Icon icon;
        // Set only for the run-time failure: the app folder is pointed at a folder that does not
        // exist, so making the play file fails with ENOENT and strerror's text, under no icon.
        bool playFileUnwritable = false;
    };
    // The "Q=" value is the stored length plus 39. With 100000 stored it is 100039, and the
    // trailing 0 is the byte reported from past the end of the file.
    const std::vector<Case> cases = {
        {"no file", nullptr, QStringLiteral("ディスクファイルが見つかりません！　　　　"), Icon::Exclamation},
        {"magic", [](auto& b) { b[2] = 'X'; }, QStringLiteral("ディスクファイル 不正！1　　　　"),
         Icon::Critical},
        // One byte too far: the directory's second byte, the check byte "R".
        {"directory marker", [&](auto& b) { put32(b, 4, L + 1); },
         QStringLiteral("ディスクファイル 不正！2 Q=%1%2").arg(L + 40).arg(int('R')), Icon::Critical},
        {"directory past the end", [&](auto& b) { put32(b, 4, 100000); },
         QStringLiteral("ディスクファイル 不正！2 Q=100039") + QStringLiteral("0"), Icon::Critical},
        {"no order number 1", [&](auto& b) { b[dir + 3] = 5; },
         QStringLiteral("ディスクファイル 不正！4　　　　"), Icon::Critical},
        {"first track's check byte", [](auto& b) { b[38] = 'X'; },
         QStringLiteral("トラブル！　ディスクファイル読み込み5　　　　"), Icon::Critical},
        {"a run-time failure", [](auto&) {},
         QStringLiteral("66%1%2").arg(ENOENT).arg(QString::fromLocal8Bit(std::strerror(ENOENT))), Icon::None,
         true},
    };
    // Saved so each case can put the real folder back after the unwritable case has replaced it.
    const QString appFolder = prog->player().appFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modal->clear();
        oks(1);
        // Reset every case, so the check below shows whether this case got as far as finding the
        // file.
        prog->ui().listShown = false;
        prog->player().setAppFolder(c.playFileUnwritable ? path(QStringLiteral("gone/")) : appFolder);
        disktest::Bytes bytes = sound;
        if (c.spoil) c.spoil(bytes);
        const QString disk =
            c.spoil ? write(QStringLiteral("bad.dsk"), bytes) : path(QStringLiteral("none.dsk"));
        open(disk);

        ASSERT_EQ(modal->prompts().size(), 1u) << messages().join(" | ").toStdString();
        EXPECT_EQ(modal->prompts()[0].text, c.message);
        EXPECT_EQ(modal->prompts()[0].icon, c.icon);
        EXPECT_EQ(modal->prompts()[0].title, QStringLiteral("ミヴォラ"));
        EXPECT_FALSE(prog->disk().isOpen());
        EXPECT_EQ(prog->editState(), EditState::Nothing);
        EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
        EXPECT_FALSE(playFileExists());
        EXPECT_FALSE(platform::hourglassShown());
        // The list is shown once the file exists; DiskPath stays as set.
        EXPECT_EQ(prog->ui().listShown, c.spoil != nullptr);
        EXPECT_EQ(prog->disk().path(), disk);
        // Removed so a spoiled file from this case cannot be found by a later case.
        QFile::remove(disk);
    }
}

TEST_F(OpeningDisk, AMissingOrderNumberStopsAfterTheRowsBeforeItAndLeavesNoActiveTrack) {
    auto t = tracks(3);
    t[1].order = 3;  // orders 1, 3, 3: no 2
    oks(1);
    open(writeDisk(QStringLiteral("gap.dsk"), t));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("4---3")});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::None);
    EXPECT_FALSE(prog->disk().isOpen());
    // The disk is not open, yet it counts three tracks. Only row 1 is shown and its track is in
    // the play file: filling stopped at the missing order number 2.
    EXPECT_EQ(prog->disk().trackCount(), 3);
    EXPECT_EQ(playFile(), t[0].bytes);
    EXPECT_EQ(row(1, "lblDSKt"), QStringLiteral("Track 1  "));
    EXPECT_TRUE(row(2, "lblDSKt").isEmpty());
    // Row 1 is no active track of an open disk: a single file opened next
    // must still be closable.
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_FALSE(platform::hourglassShown());

    // The next disk shows none of the rows the failed one filled.
    modal->clear();
    const auto one = tracks(1);
    open(writeDisk(QStringLiteral("one.dsk"), one));
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(row(1, "lblDSKt"), QStringLiteral("Track 1  "));
    for (int r = 2; r <= 10; ++r) EXPECT_TRUE(row(r, "lblDSKt").isEmpty()) << r;
    ASSERT_TRUE(waitForPlayer());
}

// A reading empties every slot before it fills them: nothing of a disk that
// failed half-way, which is never open and so never closed, stays behind the
// next disk's tracks.
TEST_F(OpeningDisk, AReadingEmptiesTheSlotsAFailedDiskLeftBehind) {
    // Slot 2 holds a tagged track and slot 3 a nonzero entry. The asserts below confirm that the
    // failed reading filled them, so the empty slots after the next opening show that the reading
    // cleared them.
    auto t = tracks(3);
    t[1] = disktest::taggedTrack(400, "T2");
    t[2].order = 5;  // orders 1, 2, 5: no 3
    oks(1);
    open(writeDisk(QStringLiteral("gap.dsk"), t));
    ASSERT_EQ(messages(), QStringList{QStringLiteral("4---3")});
    ASSERT_FALSE(prog->disk().isOpen());
    ASSERT_TRUE(prog->disk().tag(2).hasTagMark());
    ASSERT_NE(prog->disk().entry(3), disk::TrackEntry{});

    open(writeDisk(QStringLiteral("one.dsk"), tracks(1)));
    ASSERT_TRUE(prog->disk().isOpen());
    for (int s = 2; s <= 10; ++s) {
        EXPECT_EQ(prog->disk().entry(s), disk::TrackEntry{}) << s;
        EXPECT_EQ(prog->disk().tag(s), disk::Id3Tag::cleared()) << s;
    }
    ASSERT_TRUE(waitForPlayer());
}

// Order numbers 3, 1, 2 put t[1] in row 1, t[2] in row 2 and t[0] in row 3. Row 1 is active, and
// its track is the one written to the play file.
TEST_F(OpeningDisk, APermutedDiskShowsRowsByOrderNumberAndPlaysTheFirstOfTheOrder) {
    auto t = std::vector<Track>{track("三番", 0.2, 300, "甲"), track("一番", 0.3, 400, "乙"),
                                track("二番", 0.1, 500, "丙")};
    t[0].order = 3;
    t[1].order = 1;
    t[2].order = 2;
    // The seconds give the times shown: 125 becomes 02：05, 10 becomes 00：10 and 65 becomes 01：05.
    // Their sum of 200 is the volume time 03：20.
    t[0].seconds = 65;
    t[1].seconds = 125;
    t[2].seconds = 10;
    const QString disk = writeDisk(QStringLiteral("アルバム.d_q"), t, "春の巻");
    open(disk);

    EXPECT_TRUE(modal->prompts().empty());
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().trackCount(), 3);
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_EQ(playFile(), t[1].bytes);
    EXPECT_TRUE(prog->player().playFileMade());
    const QStringList titles = {QStringLiteral("一番  "), QStringLiteral("二番  "), QStringLiteral("三番  ")};
    const QStringList times = {QStringLiteral("02：05"), QStringLiteral("00：10"), QStringLiteral("01：05")};
    const QStringList artists = {QStringLiteral("  乙"), QStringLiteral("  丙"), QStringLiteral("  甲")};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(row(r, "lblDSKt"), titles[r - 1]);
        EXPECT_EQ(row(r, "lblDSKm"), times[r - 1]);
        EXPECT_EQ(row(r, "lblDSKa"), artists[r - 1]);
    }
    EXPECT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("春の巻"));
    EXPECT_EQ(label(f1(), "lblVOL", 1)->text(), QStringLiteral("アルバム.d_q"));
    EXPECT_EQ(label(f1(), "lblVOL", 2)->text(), QStringLiteral("03：20"));
    const auto size = QFileInfo(disk).size();
    ASSERT_GT(size, 1000);
    // The size is split into thousands and a zero-padded remainder, e.g. 12345 gives "12,345 byte"
    // and 1005 gives "1,005 byte". The size must exceed 1000 for the comma form.
    EXPECT_EQ(label(f1(), "lblVOL", 3)->text(),
              QStringLiteral("%1,%2 byte").arg(size / 1000).arg(size % 1000, 3, 10, QChar('0')));
    EXPECT_EQ(prog->disk().totalSeconds(), 200);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(0));
    EXPECT_EQ(prog->editState(), EditState::Disk);
    EXPECT_FALSE(prog->disk().full());
    EXPECT_EQ(shownToggle(), 2);  // a disk open, the list shown
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    ASSERT_TRUE(waitForPlayer());
    EXPECT_FALSE(platform::hourglassShown());
}

TEST_F(OpeningDisk, AnUnreadableTagIsReportedAndTheDiskStillOpens) {
    auto t = tracks(2);
    t[1].type = 62;  // its last 128 bytes are no tag
    // The byte at the start of the last 128 bytes, where a tag would begin. The warning message
    // must name it.
    const std::uint8_t found = t[1].bytes[t[1].bytes.size() - 128];
    oks(1);
    open(writeDisk(QStringLiteral("tag.dsk"), t));
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("トラブル！3　ID3-TAG ファイル読み込み　　　　%1").arg(found)});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Critical);
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().tag(2), disk::Id3Tag::cleared());
    ASSERT_TRUE(waitForPlayer());
}

// Runs twice. clearDisk starts each pass from nothing, so the second pass differs from the first
// only by the single file opened beside the empty disk.
TEST_F(OpeningDisk, TheEmptyDiskOpensWithNoRowsAndMakesAddingReadyBesideASingleFile) {
    const QString disk = writeDisk(QStringLiteral("empty.dsk"), {});
    const QString wav = write(QStringLiteral("a.wav"), fx::wave(fx::Tone{440, 0.3, 0.2, 8000, 1, 8}));
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "single file open" : "nothing else open");
        clearDisk(*prog);
        if (single) openSingleAndWait(wav);
        open(disk);
        EXPECT_TRUE(modal->prompts().empty());
        EXPECT_TRUE(prog->disk().isOpen());
        EXPECT_EQ(prog->disk().trackCount(), 0);
        EXPECT_EQ(prog->disk().activeRow(), 0);
        EXPECT_EQ(label(f1(), "lblVOL", 2)->text(), QStringLiteral("00：00"));
        // Only the 38-byte header is on the file. With no tracks, no play file is made and the
        // player keeps whatever the single file gave it.
        EXPECT_EQ(label(f1(), "lblVOL", 3)->text(), QStringLiteral("38 byte"));
        EXPECT_TRUE(row(1, "lblDSKt").isEmpty());
        EXPECT_FALSE(playFileExists());
        EXPECT_FALSE(prog->player().playFileMade());
        EXPECT_EQ(prog->editState(), single ? EditState::Both : EditState::Disk);
        EXPECT_EQ(prog->player().source(), single ? PlayerSource::SingleFile : PlayerSource::Nothing);
        EXPECT_EQ(prog->player().player().fileName(), single ? wav : QString());
        // Adding is ready only when a single file is open to be added to the empty disk.
        EXPECT_EQ(prog->ui().addReady, single);
        EXPECT_EQ(button(f3(), "cmdADD")->isEnabled(), single);
        EXPECT_FALSE(platform::hourglassShown());
    }
}

// Ten tracks make the disk full. A smaller disk opened after closing must clear that, while
// addReady stays false because the single file's row was never chosen.
TEST_F(OpeningDisk, TenTracksFillTheDiskAndTheNextDiskOfThreeClearsIt) {
    // A single file is open throughout: adding must stay off on both disks
    // until its row is chosen.
    openSingleAndWait(write(QStringLiteral("a.wav"), fx::wave(fx::Tone{440, 0.3, 0.2, 8000, 1, 8})));
    open(writeDisk(QStringLiteral("ten.dsk"), tracks(10)));
    EXPECT_TRUE(prog->disk().full());
    EXPECT_EQ(prog->editState(), EditState::Both);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    ASSERT_TRUE(waitForPlayer());

    modal->answer(Answer::Ok);  // the close question
    action(f1(), "mnuDISK_CLOSE")->trigger();
    EXPECT_FALSE(prog->disk().full());
    EXPECT_FALSE(prog->disk().isOpen());
    modal->clear();

    open(writeDisk(QStringLiteral("three.dsk"), tracks(3)));
    EXPECT_FALSE(prog->disk().full());
    EXPECT_EQ(prog->editState(), EditState::Both);
    EXPECT_FALSE(prog->ui().addReady);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    ASSERT_TRUE(waitForPlayer());
}

TEST_F(OpeningDisk, InitDiskForgetsTheDiskEverywhere) {
    open(writeDisk(QStringLiteral("a.dsk"), tracks(3)));
    ASSERT_TRUE(waitForPlayer());
    // A single file waits in row 0, its opening not complete.
    prog->single().setProbePath(QStringLiteral("/x/a.wav"), QStringLiteral("a.wav"));
    prog->single().beginOpening();
    clearDisk(*prog);

    EXPECT_TRUE(modal->prompts().empty());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(label(f1(), "lblVOL", i)->text().isEmpty());
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(row(r, "lblDSKt").isEmpty() && row(r, "lblDSKm").isEmpty() &&
                    row(r, "lblDSKa").isEmpty());
        EXPECT_FALSE(lit(r));
    }
    EXPECT_TRUE(lit(0));
    for (int s = 1; s <= 10; ++s) {
        EXPECT_EQ(prog->disk().entry(s), disk::TrackEntry{});
        EXPECT_EQ(prog->disk().tag(s), disk::Id3Tag::cleared());
    }
    EXPECT_EQ(prog->disk().header(), disk::DiskHeader{});
    EXPECT_EQ(prog->disk().trackCount(), 0);
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_FALSE(playFileExists());
    EXPECT_FALSE(prog->player().playFileMade());
    EXPECT_TRUE(prog->player().player().fileName().isEmpty());
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    EXPECT_FALSE(prog->disk().isOpen());
    EXPECT_TRUE(prog->disk().path().isEmpty() && prog->disk().name().isEmpty());
    EXPECT_EQ(prog->editState(), EditState::Nothing);
    EXPECT_EQ(shownToggle(), 0);
    EXPECT_EQ(image(f1(), "imgICON")->picture().toImage(), art::noDiskIcon().toImage());

    // Nothing open: nothing to forget, and nothing to say.
    clearDisk(*prog);
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(OpeningDisk, ClosingRefusesWhilePlayingAsksAndWritesPendingChangesBack) {
    const auto t = tracks(3);
    const QString disk = writeDisk(QStringLiteral("a.dsk"), t);
    open(disk);
    ASSERT_TRUE(waitForPlayer());

    // Marks playback as running, so closing is refused. stopped() must follow before the later
    // attempts can get past the refusal.
    prog->play().started();
    oks(1);
    action(f1(), "mnuDISK_CLOSE")->trigger();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("再生中はディスクファイルを閉じられません！　　　　")});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Exclamation);
    prog->play().stopped();

    modal->clear();
    modal->answer(Answer::Cancel);
    action(f1(), "mnuDISK_CLOSE")->trigger();
    EXPECT_EQ(modal->prompts()[0].text,
              QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　"));
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Question);
    EXPECT_EQ(modal->prompts()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_TRUE(prog->disk().isOpen());

    // Rows 1 and 2 exchanged in memory, not yet written.
    ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
    EXPECT_EQ(f1().windowTitle(), msg::kDirtyTitle);
    disktest::Bytes expected = disktest::readFile(disk.toStdString());
    // Three entries of 100 bytes end the file, and byte 3 of each holds its order number.
    // Exchanging rows 1 and 2 gives the first entry order 2 and the second order 1, with nothing
    // else changed.
    const std::size_t dir = expected.size() - 300;
    expected[dir + 3] = 2;
    expected[dir + 100 + 3] = 1;

    modal->clear();
    modal->answer(Answer::Ok);
    action(f1(), "mnuDISK_CLOSE")->trigger();
    EXPECT_EQ(disktest::readFile(disk.toStdString()), expected);
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ"));
    EXPECT_FALSE(prog->disk().isOpen());
    EXPECT_FALSE(playFileExists());
    EXPECT_FALSE(platform::hourglassShown());
}

TEST_F(OpeningDisk, ClosingBesideASingleFileGivesTheSingleFileBackToThePlayer) {
    const QString wav = write(QStringLiteral("a.wav"), fx::wave(fx::Tone{440, 0.3, 0.2, 8000, 1, 8}));
    openSingleAndWait(wav);
    open(writeDisk(QStringLiteral("a.dsk"), tracks(2)));
    ASSERT_TRUE(waitForPlayer());

    modal->answer(Answer::Ok);
    action(f1(), "mnuDISK_CLOSE")->trigger();
    EXPECT_EQ(prog->editState(), EditState::SingleFile);
    EXPECT_FALSE(prog->ui().addReady);
    EXPECT_FALSE(button(f3(), "cmdADD")->isEnabled());
    EXPECT_EQ(prog->player().player().fileName(), wav);
    EXPECT_TRUE(lit(0));
    ASSERT_TRUE(waitForPlayer());
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
}

// Closing writes the pending changes of any sound disk, a new one without
// tracks included; when the write-back cannot be done (the file changed
// behind the program's back) it says so, and the mark goes with the disk.
TEST_F(OpeningDisk, ClosingWritesAnEmptyDisksTitleAndNeverLeavesTheMarkBehind) {
    // meanwhile changes the file on disk after opening; messages are the prompts expected after
    // the close question; titleAfter is the volume title read back from the file once it is
    // closed.
    struct Case {
        const char* what;
        std::vector<Track> tracks;
        std::function<void(const QString&)> meanwhile;
        QStringList messages;
        std::string titleAfter;
    };
    const std::vector<Case> cases = {
        {"a new disk without tracks", {}, nullptr, {}, "空の題"},
        {"a disk that lost a track behind the program",
         tracks(2),
         [this](const QString& d) { ASSERT_TRUE(fx::writeFile(d.toStdString(), disktest::makeDisk(tracks(1)))); },
         {QStringLiteral("INCLUDENUM<>NUM ディスクファイル 不正！　　　　")},
         "VOL"},
        {"a disk that grew a stray byte behind the program",
         tracks(2),
         [](const QString& d) {
             auto b = disktest::readFile(d.toStdString());
             b.push_back(7);
             ASSERT_TRUE(fx::writeFile(d.toStdString(), b));
         },
         // 100 x 2 bytes before the new end lies the second byte of the
         // first entry (its check byte), not the directory's "D".
         {QStringLiteral("トラブル！ infoSPEC ID-%1").arg(disktest::entriesFor(tracks(2))[0].raw[1])},
         "VOL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString disk = writeDisk(QStringLiteral("close.dsk"), c.tracks);
        open(disk);
        // An empty disk leaves activeRow at 0 and gives the player no file, so there is nothing to
        // wait for.
        if (prog->disk().activeRow() != 0) {
            ASSERT_TRUE(waitForPlayer());
        }
        // Editing the title in memory leaves a change pending for closing to write back.
        prog->disk().setVolumeTitle("空の題");
        if (c.meanwhile) c.meanwhile(disk);
        modal->clear();
        modal->answer(Answer::Ok);
        // One OK is queued for each message expected after the question, whose answer is already
        // set to Ok.
        oks(static_cast<int>(c.messages.size()));
        action(f1(), "mnuDISK_CLOSE")->trigger();

        // mid(1) drops the close question, leaving only what the write-back said.
        EXPECT_EQ(messages().mid(1), c.messages);
        // The file is read again from disk. The new empty disk holds the edited title; the changed
        // files still say VOL, so the failed write-back left them as they were.
        EXPECT_EQ(disk::openDisk(disk.toStdString()).header.volumeTitle(), c.titleAfter);
        EXPECT_FALSE(prog->disk().isOpen());
        EXPECT_FALSE(prog->disk().pending());
        EXPECT_EQ(f1().windowTitle(), msg::kTitle);
    }
}

// A disk that opened with the tag warning cannot take any change of its
// file: a move, a title edit, an add are refused when they are made, with
// the damaged-disk messages, and nothing is left pending to fail later.
TEST_F(OpeningDisk, EditsOfADiskOpenedWithTheTagWarningAreRefusedWhenMade) {
    auto t = tracks(2);
    t[1].type = 62;  // its last 128 bytes are no tag
    const QString disk = writeDisk(QStringLiteral("tag.dsk"), t);
    const auto before = disktest::readFile(disk.toStdString());
    // The first violation the verifier finds in this file gives the second refusal message;
    // kBadDisk comes before it.
    const disk::VerifyResult v = disk::verifyDisk(disk.toStdString());
    ASSERT_FALSE(v.violations.empty());
    const QStringList refused = {msg::kBadDisk, msg::describeDamage(v.violations.front())};
    const QString wav = write(QStringLiteral("add.wav"), fx::wave(fx::Tone{440, 0.3, 0.2, 8000, 1, 8}));

    oks(1);
    open(disk);
    ASSERT_TRUE(waitForPlayer());
    // A single file is opened and row 1 chosen so that each edit has something to act on. The add
    // case chooses the single file again before adding.
    openSingleAndWait(wav);
    selectRow(*prog, 1);
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"move down", [this] { moveActiveTrackDown(*prog); }},
        {"volume title", [this] { editVolumeTitle(*prog); }},
        {"track texts", [this] { editTrackTexts(*prog, 1); }},
        {"add", [this] {
             selectSingleFile(*prog);
             addTrackCommand(*prog);
         }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        modal->clear();
        oks(2);
        edit();
        EXPECT_EQ(messages(), refused);
        for (const auto& prompt : modal->prompts()) EXPECT_EQ(prompt.icon, Icon::Critical);
        // Each refusal must leave nothing pending and the title without the dirty mark, so the
        // close below asks only its question and the file keeps its bytes.
        EXPECT_FALSE(prog->disk().pending());
        EXPECT_EQ(f1().windowTitle(), msg::kTitle);
    }
    EXPECT_EQ(prog->disk().trackCount(), 2);
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), QStringLiteral("Track 1  "));

    modal->clear();
    modal->answer(Answer::Ok);
    action(f1(), "mnuDISK_CLOSE")->trigger();
    EXPECT_EQ(messages().size(), 1) << "only the question: nothing was pending";
    EXPECT_EQ(disktest::readFile(disk.toStdString()), before);
}

}  // namespace
