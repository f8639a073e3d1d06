// The play file and the player's events: copying the active track, emptying
// the player, the failure chain, the completion of a single file's opening,
// AUTO starting an opened file, repeat restarting it, and the player's
// errors.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <limits>

#include "PlayerHarness.h"
#include "gui/art/Artwork.h"
#include "gui/files/OpenFiles.h"
#include "gui/playback/Selection.h"

using namespace mivola;
using namespace mivola::test;
using media::MediaPlayer;
using platform::Icon;

namespace {

// The fixture adds nothing to PlayerShellTest. It names the suite whose tests share that fixture's
// program, modal and folder.
class Playback : public PlayerShellTest {};

TEST_F(Playback, ChengFileCopiesTheActiveTrackExactlyOverAnyEarlierPlayFile) {
    // The second track is shorter than the first. If switching to row 2 did not replace the play
    // file exactly, row 1's tail would remain and the equality would fail.
    const auto t = std::vector<Track>{track("long", 0.6, 300), track("short", 0.1, 500)};
    useDirectory(writeDisk(QStringLiteral("a.dsk"), t), t);

    for (int row : {1, 2}) {
        prog->disk().setActiveRow(row);
        EXPECT_TRUE(switchActiveFile(*prog));
        EXPECT_TRUE(prog->player().playFileMade());
        // Row r's bytes are t[r - 1], because rows count from 1.
        EXPECT_EQ(playFile(), t[static_cast<std::size_t>(row - 1)].bytes) << "row " << row;
    }
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Playback, ChengFileForTheSingleFileOnlyEmptiesThePlayerAndDeletesThePlayFile) {
    const auto t = tracks(1);
    useDirectory(writeDisk(QStringLiteral("a.dsk"), t), t);
    prog->disk().setActiveRow(1);
    ASSERT_TRUE(switchActiveFile(*prog));
    prog->player().handBack();
    // After handBack the player's source is the play file. The wait lets that opening finish
    // before the switch below releases it.
    ASSERT_EQ(prog->player().source(), PlayerSource::PlayFile);
    ASSERT_TRUE(waitForPlayer());

    // The disk has gone meanwhile: the single file needs no disk.
    QFile::remove(prog->disk().path());
    // Row 0 is the single file's row. Switching to it copies nothing: it empties the player and
    // deletes the play file, which is why no disk is needed.
    prog->disk().setActiveRow(0);
    EXPECT_TRUE(switchActiveFile(*prog));
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    EXPECT_TRUE(prog->player().player().fileName().isEmpty());
    EXPECT_FALSE(playFileExists());
    EXPECT_FALSE(prog->player().playFileMade());
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Playback, AFailedChangeShowsItsMessagesInOrderAndLeavesThePlayerEmpty) {
    struct Case {
        const char* name;
        // spoil runs after a good first switch and breaks the disk or the program before the
        // switch to row 2.
        std::function<void(Program&, const QString& disk)> spoil;
        std::vector<std::pair<QString, Icon>> messages;
    };
    const QString outer = QStringLiteral("Change_Fileトラブルのため");
    const std::vector<Case> cases = {
        {"the track's first byte differs from its check byte",
         [](Program&, const QString& disk) {
             QFile f(disk);
             f.open(QIODevice::ReadWrite);
             const auto entries = disktest::entriesFor(tracks(2));
             // entriesFor rebuilds the layout that writeDisk used. Writing at position() - 1
             // overwrites the byte just before the second track's data, so that byte no longer
             // matches the track's first byte.
             f.seek(entries[1].position() - 1);
             f.write("X");
         },
         {{QStringLiteral("トラブル！　ディスクファイルＩＤ-88-82"), Icon::None},
          {QStringLiteral("Change_File_OUT トラブルのため1"), Icon::None},
          {outer, Icon::None}}},
        {"the disk's magic is damaged",
         [](Program&, const QString& disk) {
             QFile f(disk);
             f.open(QIODevice::ReadWrite);
             // The write lands at offset 0, on the disk's first byte.
             f.write("X");
         },
         {{QStringLiteral("ディスクファイル 不正！　　　　"), Icon::Critical},
          {QStringLiteral("Change_File_OUT トラブルのため1"), Icon::None},
          {outer, Icon::None}}},
        {"the disk file is gone",
         [](Program&, const QString& disk) { QFile::remove(disk); },
         {{QStringLiteral("ディスクファイルが見つかりません！　　　　"), Icon::Exclamation},
          {outer, Icon::None}}},
        {"no entry has the order number",
         [](Program& p, const QString&) {
             // Entry 2 is renumbered to 7, so row 2 no longer finds an entry with its order
             // number.
             disk::TrackEntry e = p.disk().entry(2);
             e.setOrderNumber(7);
             p.disk().setEntry(2, e);
         },
         {{QStringLiteral("合わない！3-2"), Icon::None}, {outer, Icon::None}}},
        {"the play file cannot be written",
         [](Program& p, const QString& disk) {
             // An app folder that does not exist stops the play file from being written.
             p.player().setAppFolder(QFileInfo(disk).path() + QStringLiteral("/no-such-folder/"));
         },
         {{QStringLiteral("Change_File_OUT トラブルのため2"), Icon::None}, {outer, Icon::None}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = tracks(2);
        const QString disk = writeDisk(QStringLiteral("a.dsk"), t);
        useDirectory(disk, t);
        // The app folder is set again for every case, because the last case points it at a missing
        // folder.
        prog->player().setAppFolder(dir.path() + QStringLiteral("/"));
        prog->disk().setActiveRow(1);
        ASSERT_TRUE(switchActiveFile(*prog));
        prog->player().handBack();
        ASSERT_EQ(prog->player().source(), PlayerSource::PlayFile);
        ASSERT_TRUE(waitForPlayer());

        c.spoil(*prog, disk);
        // clear drops the prompts of the good first switch. oks then queues one OK per expected
        // message, so no message gets an unscripted answer.
        modal->clear();
        oks(static_cast<int>(c.messages.size()));
        prog->disk().setActiveRow(2);
        EXPECT_FALSE(switchActiveFile(*prog));
        ASSERT_EQ(modal->prompts().size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(modal->prompts()[i].text, c.messages[i].first);
            EXPECT_EQ(modal->prompts()[i].icon, c.messages[i].second);
            EXPECT_EQ(modal->prompts()[i].title, QStringLiteral("ミヴォラ"));
        }
        EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
        EXPECT_TRUE(prog->player().player().fileName().isEmpty());
        // A failed change must not leave behind a play file holding the earlier track.
        EXPECT_FALSE(QFileInfo::exists(prog->player().playFilePath())) << "no play file of another track";
        modal->clear();
    }
}

TEST_F(Playback, PlayTimeRoundsHalvesToEvenAndIsAtLeastOneSecond) {
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4. Anything under
    // one second, and NaN, gives 1.
    const std::pair<double, int> cases[] = {{0.0, 1}, {0.3, 1},    {1.5, 2},       {2.5, 2},
                                            {3.5, 4}, {59.49, 59}, {7500.2, 7500}, {std::nan(""), 1}};
    for (auto [seconds, whole] : cases) EXPECT_EQ(roundedPlaySeconds(seconds), whole) << seconds;
    // A 125-minute file shows the last two digits of its minutes.
    EXPECT_EQ(util::timeText(roundedPlaySeconds(7500.2)), "25：00");
}

// The single file's opening completes in the player's event: its row, play
// time, names, picture and the edit state.
TEST_F(Playback, OpeningASingleFileCompletesWithItsLabelsPictureAndState) {
    fx::MidiTune tune;
    // The track name and tag fields are stored as the bytes that sjis makes. The expected labels
    // show them read back as text.
    tune.trackName = sjis("夜の歌");
    fx::Id3v1 tag;
    tag.title = sjis("春の海");
    tag.artist = sjis("宮城");
    struct Case {
        const char* file;
        fx::Bytes bytes;
        int type;
        int picture;
        QString title, time, artist;
    } cases[] = {
        {"tune.mid", fx::midi(tune), 30, 2, QStringLiteral("夜の歌"), QString(), QString()},
        {"tagged.mp2", fx::withId3v1(fx::mpegFrames({2, 128, 44100, false, 1.4}), tag), 61, 5,
         QStringLiteral("春の海  "), QStringLiteral("00：01"), QStringLiteral("  宮城")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts with the single file closed, so the second opening begins from the same
        // state as the first.
        closeSingleFile(*prog);
        // The probe and the opening, up to the player's completion.
        platform::showHourglass();
        // The hourglass is shown first so that the final check proves the completed opening takes
        // it down.
        openAudioFile(*prog, write(QString::fromLatin1(c.file), c.bytes));
        ASSERT_TRUE(prog->single().isOpening());
        // type() is the entry's type code rounded down to a multiple of ten, so code 61 gives 60
        // and code 30 stays 30.
        EXPECT_EQ(prog->single().type(), c.type / 10 * 10);
        EXPECT_EQ(prog->single().entry().typeCode(), c.type);
        // Kept from before the player completes, so it can be compared after the player's event.
        const int probedSeconds = prog->single().entry().seconds();
        ASSERT_TRUE(waitForPlayer());

        const int seconds = roundedPlaySeconds(prog->player().player().durationSeconds());
        EXPECT_EQ(prog->single().seconds(), seconds);
        EXPECT_EQ(prog->single().timeText(), QString::fromStdString(util::timeText(seconds)));
        if (!c.time.isEmpty()) {
            EXPECT_EQ(prog->single().timeText(), c.time);
        }
        // The time label follows the rounded player duration. The expected title ends in two
        // spaces and the artist begins with two, while an empty artist stays empty.
        EXPECT_EQ(label(f1(), "lblDSKm", 0)->text(), prog->single().timeText());
        EXPECT_EQ(label(f1(), "lblDSKt", 0)->text(), c.title);
        EXPECT_EQ(label(f1(), "lblDSKa", 0)->text(), c.artist);
        // A MIDI file's play time comes from the player alone; another
        // file's stays as the probe found it.
        EXPECT_EQ(prog->single().entry().seconds(), c.type == 30 ? seconds : probedSeconds);
        EXPECT_EQ(label(f1(), "lblADD")->text(), prog->single().name());
        // The expected picture is art::fileKind of the case's picture index, compared as images.
        EXPECT_EQ(image(f1(), "imgFILE")->picture().toImage(), art::fileKind(c.picture).toImage());
        EXPECT_TRUE(lit(0));
        EXPECT_TRUE(prog->single().isOpen());
        EXPECT_FALSE(prog->single().isOpening());
        EXPECT_EQ(prog->editState(), EditState::SingleFile);
        EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
        EXPECT_FALSE(platform::hourglassShown());
    }
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Playback, ASingleFileOpenedBesideADiskMakesAddingReadyUnlessTheDiskIsFull) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full disk" : "disk with room");
        prog->disk().markOpen();
        // kMaxTracks makes the disk count as full; a count of 1 leaves room. The disk is only
        // marked open, with no file behind it.
        prog->disk().setTrackCount(full ? OpenDisk::kMaxTracks : 1);
        // addReady and the Add command are cleared first, so the completed opening has to set them
        // itself.
        prog->ui().addReady = false;
        f3().setEnabled(EditCommand::Add, false);
        openAudioFile(*prog, write(QStringLiteral("a.wav"), fx::wave(fx::Tone{440, 0.3, 0.2, 8000, 1, 8})));
        ASSERT_TRUE(prog->single().isOpening());
        ASSERT_TRUE(waitForPlayer());
        EXPECT_EQ(prog->editState(), EditState::Both);
        EXPECT_EQ(prog->ui().addReady, !full);
        EXPECT_EQ(button(f3(), "cmdADD")->isEnabled(), !full);
        closeSingleFile(*prog);
    }
}

TEST_F(Playback, AnOpeningInAutoModeStartsPlayingAndTheFirstTickMarksIt) {
    const auto t = tracks(1);
    useDirectory(writeDisk(QStringLiteral("a.dsk"), t), t);
    prog->disk().setActiveRow(1);
    // rowLit is set before the start so the test can see that playing clears it.
    prog->ui().rowLit = true;
    ASSERT_TRUE(switchActiveFile(*prog));
    setAutoPlay(*prog, true);
    prog->player().handBack();
    // Waits up to five seconds for AUTO to start playback on its own after handBack.
    ASSERT_TRUE(waitUntil([&] { return prog->play().playing(); }, 5000));
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_TRUE(timer(f1(), "tmrDISK")->isActive());
    EXPECT_FALSE(button(f1(), "cmdOPEN")->isEnabled());
    EXPECT_FALSE(prog->ui().rowLit);
    // The end check waits: nothing here counts the ticks down.
    EXPECT_EQ(prog->play().heldTicks(), 3);
    // The disc timer is stopped so it does not keep ticking after the test.
    f1().stopDiscTimer();
}

TEST_F(Playback, AtTheEndRepeatPlayStartsTheFileAgainAndOtherwiseItRestsAtTheStart) {
    const QString file = write(QStringLiteral("a.wav"), fx::wave(fx::Tone{440, 0.3, 0.15, 8000, 1, 8}));
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "once");
        // The mode alone, without the start that switching it on makes.
        prog->play().setRepeat(repeat);
        int ends = 0;
        // The wait below needs at least one player state change after run().
        auto c = QObject::connect(&prog->player().player(), &MediaPlayer::stateChange, [&] { ++ends; });
        ASSERT_NO_FATAL_FAILURE(openSingleAndWait(file));
        ASSERT_EQ(prog->player().source(), PlayerSource::SingleFile);
        prog->player().player().run();
        ASSERT_TRUE(waitUntil([&] { return ends > 0; }, 5000));
        // Pending events are processed so the program's end handling runs before the state is
        // read. With repeat the player is running again; without it the player rests Ready.
        platform::processPendingEvents();
        EXPECT_EQ(prog->player().player().state(),
                  repeat ? MediaPlayer::State::Running : MediaPlayer::State::Ready);
        // The lambda holds a reference to this iteration's ends, so it is disconnected before that
        // variable goes out of scope.
        QObject::disconnect(c);
        closeSingleFile(*prog);
    }
    f1().stopDiscTimer();
}

TEST_F(Playback, APlayerErrorShowsItsOwnCodeAndTextAndEndsThePendingOpening) {
    int code = 0;
    QString text;
    QObject::connect(&prog->player().player(), &MediaPlayer::error, [&](int c, const QString& t) {
        code = c;
        text = t;
    });
    // The probe takes anything that starts with "M" for MIDI; the player
    // cannot play it.
    fx::Bytes garbage(4000, 0x17);
    // The buffer is 4000 bytes, and only its first byte is changed, to 'M'.
    garbage[0] = 'M';
    platform::showHourglass();
    // One OK is queued for the message that the player's failure brings.
    oks(1);
    openAudioFile(*prog, write(QStringLiteral("x.mid"), garbage));
    ASSERT_EQ(prog->single().type(), 30);
    ASSERT_TRUE(prog->single().isOpening());
    // The prompt comes later, from the player's error signal, not from within openAudioFile, so
    // the test polls for it.
    ASSERT_TRUE(waitUntil([&] { return !modal->prompts().empty(); }, 5000));

    ASSERT_EQ(modal->prompts().size(), 1u);
    // The message is built from the same code and text that the error signal carried, as captured
    // by the connection above.
    EXPECT_EQ(modal->prompts()[0].text, QStringLiteral("ActMovi エラー！-%1-%2").arg(code).arg(text));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(modal->prompts()[0].icon, Icon::None);
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    EXPECT_TRUE(prog->player().player().fileName().isEmpty());
    EXPECT_FALSE(prog->single().isOpening());
    EXPECT_FALSE(prog->single().isOpen());
    EXPECT_TRUE(prog->single().path().isEmpty());
    // The failure clears the single file's path and type as well as its opening flags.
    EXPECT_EQ(prog->single().type(), 0);
    EXPECT_FALSE(platform::hourglassShown());

    // A later opening of another file (a disk track in the play file) is
    // not taken for the failed one.
    const auto t = tracks(1);
    useDirectory(writeDisk(QStringLiteral("a.dsk"), t), t);
    prog->disk().setActiveRow(1);
    ASSERT_TRUE(switchActiveFile(*prog));
    prog->player().handBack();
    ASSERT_TRUE(waitForPlayer());
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_FALSE(prog->single().isOpen());
}

}  // namespace
