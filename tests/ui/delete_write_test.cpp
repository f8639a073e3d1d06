// Deleting the active track from the open disk and writing it out as an
// audio file, from the edit panel's 削除 and 書出.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "FileSizeLimit.h"
#include "PlayerHarness.h"
#include "gui/disk/DiskOpen.h"
#include "gui/playback/Selection.h"
#include "gui/shell/WorkingWindow.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::ScriptedModal;

namespace {

const QString kDeleted = QStringLiteral("ディスクファイルからの 削除 完了！　　　　");
const QString kWritten = QStringLiteral("書き出しファイル保存 完了！　　　　");
const QString kKeepExtension = QStringLiteral("拡張子は変更しないで下さい！　　　　");

QString askDelete(const QString& title) {
    return QStringLiteral("ディスクファイルから、現在のファイル\n\n「 ") + title +
           QStringLiteral(" 」\n\nを 削除します。　よろしいですか？　　　　");
}
QString askWrite(const QString& title) {
    return QStringLiteral("ディスクファイルから、現在のファイル\n\n「 ") + title +
           QStringLiteral(" 」\n\nを 書き出します。　よろしいですか？　　　　");
}

class TrackRemoval : public PlayerShellTest {
protected:
    void open(const QString& diskPath) { openDiskAndWait(diskPath); }
    void select(int row) {
        selectRow(*prog, row);
        ASSERT_EQ(prog->disk().activeRow(), row);
        ASSERT_TRUE(waitForPlayer());
    }
    std::vector<ScriptedModal::Prompt> messages() {
        std::vector<ScriptedModal::Prompt> out;
        for (const auto& p : modal->prompts())
            if (p.kind == ScriptedModal::Kind::Message) out.push_back(p);
        return out;
    }
    QStringList fileDialogs() {
        QStringList out;
        for (const auto& p : modal->prompts())
            if (p.kind == ScriptedModal::Kind::FileDialog) out << p.request.fileName;
        return out;
    }
    static std::vector<Track> withOrders(std::vector<Track> t, std::initializer_list<int> orders) {
        std::size_t i = 0;
        for (int o : orders) t[i++].order = o;
        return t;
    }
};

// The file afterwards is exactly the disk made from the remaining tracks:
// the gap closed, later positions lowered, order numbers above the deleted
// one lowered by 1, the header counting what is left.
TEST_F(TrackRemoval, DeletingRewritesTheDiskWithoutTheTrackAndOpensItAgain) {
    const auto t = tracks(3);
    const struct Case {
        const char* what;
        int row;
        std::vector<Track> after;  // the disk the file must equal
        int activeSlot;            // slot of `after` active and in the play file
    } cases[] = {
        {"slot 1 of three", 1, withOrders({t[1], t[2]}, {1, 2}), 0},
        {"the middle slot", 2, withOrders({t[0], t[2]}, {1, 2}), 0},
        {"the last slot", 3, withOrders({t[0], t[1]}, {1, 2}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        const QString disk = writeDisk(QStringLiteral("d%1.dsk").arg(c.row), t);
        open(disk);
        if (c.row != 1) select(c.row);
        const QString title = QString::fromStdString(t[static_cast<std::size_t>(c.row - 1)].title);
        oks(2);
        button(f3(), "cmdDELETE")->click();

        const auto got = messages();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].text, askDelete(title));
        EXPECT_EQ(got[0].icon, Icon::Question);
        EXPECT_EQ(got[0].buttons, Buttons::OkCancel);
        EXPECT_EQ(got[1].text, kDeleted);
        EXPECT_EQ(got[1].icon, Icon::Information);
        EXPECT_EQ(disktest::readFile(disk.toStdString()), disktest::makeDisk(c.after));
        EXPECT_EQ(prog->disk().trackCount(), 2);
        EXPECT_EQ(prog->disk().activeRow(), 1);
        ASSERT_TRUE(waitForPlayer());
        EXPECT_EQ(playFile(), c.after[static_cast<std::size_t>(c.activeSlot)].bytes);
        EXPECT_EQ(label(f1(), "lblVOL", 3)->text(),
                  QString::fromStdString(util::sizeText(static_cast<std::int64_t>(disktest::makeDisk(c.after).size()))) +
                      QStringLiteral(" byte"));
        EXPECT_TRUE(label(f1(), "lblDSKt", 3)->text().isEmpty());
        EXPECT_TRUE(button(f3(), "cmdDELETE")->isEnabled()) << "the reopened disk's row 1 is lit";
        expectIdle();
    }
}

// Track 2 was moved to the top in memory only: the deletion of the new
// first track writes that order, track 3 (order 3) becomes order 2, and the
// one that had order 2 is active afterwards.
TEST_F(TrackRemoval, ADeleteAfterReordersWritesTheNewOrderAndClearsTheMark) {
    const auto t = tracks(3);
    const QString disk = writeDisk(QStringLiteral("moved.dsk"), t);
    open(disk);
    ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
    label(f1(), "lblDSKt", 1)->setText(QStringLiteral("Track 2  "));
    label(f1(), "lblDSKt", 2)->setText(QStringLiteral("Track 1  "));
    EXPECT_EQ(f1().windowTitle(), msg::kDirtyTitle);

    oks(2);
    button(f3(), "cmdDELETE")->click();
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].text, askDelete(QStringLiteral("Track 2")));
    EXPECT_EQ(disktest::readFile(disk.toStdString()), disktest::makeDisk(withOrders({t[0], t[2]}, {1, 2})));
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), msg::kTitle);
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), QStringLiteral("Track 1  "));
    ASSERT_TRUE(waitForPlayer());
    EXPECT_EQ(playFile(), t[0].bytes);
}

TEST_F(TrackRemoval, DeletingTheOnlyTrackLeavesAnEmptyDisk) {
    const QString disk = writeDisk(QStringLiteral("one.dsk"), tracks(1), "ONE");
    open(disk);
    oks(2);
    button(f3(), "cmdDELETE")->click();
    EXPECT_EQ(messages().back().text, kDeleted);
    EXPECT_EQ(disktest::readFile(disk.toStdString()), disktest::makeDisk({}, "ONE"));
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().trackCount(), 0);
    EXPECT_EQ(prog->disk().activeRow(), 0);
    EXPECT_FALSE(playFileExists());
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    EXPECT_FALSE(button(f3(), "cmdDELETE")->isEnabled());
    EXPECT_FALSE(button(f3(), "cmdWRITE")->isEnabled());
    EXPECT_EQ(label(f1(), "lblVOL", 3)->text(), QStringLiteral("38 byte"));
    expectIdle();
}

// A volume title edited in memory and not yet written goes with the rewrite.
TEST_F(TrackRemoval, DeletingWritesTheVolumeTitleHeldInMemory) {
    const auto t = tracks(2);
    const QString disk = writeDisk(QStringLiteral("title.dsk"), t, "OLD");
    open(disk);
    prog->disk().setVolumeTitle("NEW");
    oks(2);
    button(f3(), "cmdDELETE")->click();
    EXPECT_EQ(disktest::readFile(disk.toStdString()), disktest::makeDisk(withOrders({t[1]}, {1}), "NEW"));
    EXPECT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("NEW"));
}

// A refused deletion shows its message with the value found and changes
// nothing: not the file, not the directory in memory, not the player.
TEST_F(TrackRemoval, ARefusedDeletionLeavesTheDiskAndThePlayerAsTheyWere) {
    auto bytes = disktest::makeDisk(tracks(3));
    // Track 2's entry names a first byte its data does not start with.
    const std::size_t entry2 = bytes.size() - 200;
    const std::uint8_t actual = bytes[static_cast<std::size_t>(tracks(3)[0].bytes.size()) + 38];
    bytes[entry2 + 1] = static_cast<std::uint8_t>(actual ^ 0x5A);
    const QString disk = write(QStringLiteral("bad.dsk"), bytes);
    open(disk);
    // The mismatch only shows when track 2 is read: choose it without the
    // play file, as its copy would refuse it too.
    prog->disk().setActiveRow(2);
    unlightRow(*prog, 1);
    lightRow(*prog, 2);
    const auto entries = entriesHeld();
    const auto play = playFile();

    oks(2);
    button(f3(), "cmdDELETE")->click();
    const auto got = messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, QStringLiteral("ディスクファイル 不正！ ") + QString::number(actual));
    EXPECT_EQ(got[1].icon, Icon::Critical);
    EXPECT_EQ(disktest::readFile(disk.toStdString()), bytes);
    EXPECT_EQ(entriesHeld(), entries);
    EXPECT_EQ(prog->disk().trackCount(), 3);
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(playFile(), play);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    expectIdle();
}

// A rewrite that fails half-way (here: no room past a few bytes) names its
// stage and the system's error; the old file stays whole and the disk stays
// open as it was.
TEST_F(TrackRemoval, AFailedRewriteNamesItsStageAndKeepsTheOldFile) {
    const QString disk = writeDisk(QStringLiteral("full.dsk"), tracks(3));
    const auto before = disktest::readFile(disk.toStdString());
    open(disk);
    prog->disk().markPending();
    oks(2);
    {
        FileSizeLimit limit(100);
        button(f3(), "cmdDELETE")->click();
    }
    const auto got = messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, QStringLiteral("1-ERR-27File too large"));
    EXPECT_EQ(got[1].icon, Icon::None);
    EXPECT_EQ(disktest::readFile(disk.toStdString()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the disk and the play file";
    EXPECT_EQ(prog->disk().trackCount(), 3);
    EXPECT_TRUE(prog->disk().pending());
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    expectIdle();
}

TEST_F(TrackRemoval, BothCommandsRefuseDuringPlaybackAndStopOnCancel) {
    const QString disk = writeDisk(QStringLiteral("a.dsk"), tracks(2));
    open(disk);
    const auto before = disktest::readFile(disk.toStdString());
    for (QPushButton* cmd : {button(f3(), "cmdDELETE"), button(f3(), "cmdWRITE")}) {
        SCOPED_TRACE(cmd->objectName().toStdString());
        modal->clear();
        prog->play().started();
        oks(1);
        cmd->click();
        prog->play().stopped();
        modal->answer(Answer::Cancel);
        cmd->click();
        const auto got = messages();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].text, QStringLiteral("再生を停止して下さい！　　　　"));
        EXPECT_EQ(got[0].icon, Icon::Exclamation);
        EXPECT_EQ(got[1].text, cmd == button(f3(), "cmdDELETE") ? askDelete(QStringLiteral("Track 1"))
                                                     : askWrite(QStringLiteral("Track 1")));
        EXPECT_TRUE(fileDialogs().isEmpty());
        EXPECT_EQ(disktest::readFile(disk.toStdString()), before);
        EXPECT_EQ(prog->disk().trackCount(), 2);
        EXPECT_TRUE(cmd->isEnabled());
    }
}

// The save dialog proposes the stored source name; a name whose last four
// characters differ, even only in case, is refused and the dialog opens
// again with the stored name; another name with the same extension, in
// another folder, is written.
TEST_F(TrackRemoval, WritingOutKeepsTheExtensionCaseSensitively) {
    auto t = tracks(2);
    t[1].source = "Song.mp3";
    const QString disk = writeDisk(QStringLiteral("a.dsk"), t);
    open(disk);
    select(2);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString target = path(QStringLiteral("out/other.mp3"));

    modal->answer(Answer::Ok);
    modal->choose(path(QStringLiteral("out/Song.MP3")));
    modal->answer(Answer::Ok);
    modal->choose(QStringLiteral("  ") + target + QStringLiteral(" "));
    modal->answer(Answer::Ok);
    button(f3(), "cmdWRITE")->click();

    const auto got = messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, askWrite(QStringLiteral("Track 2")));
    EXPECT_EQ(got[1].text, kKeepExtension);
    EXPECT_EQ(got[1].icon, Icon::Exclamation);
    EXPECT_EQ(got[2].text, kWritten);
    EXPECT_EQ(got[2].icon, Icon::Information);
    EXPECT_EQ(fileDialogs(), (QStringList{QStringLiteral("Song.mp3"), QStringLiteral("Song.mp3")}));
    for (const auto& p : modal->prompts()) {
        if (p.kind != ScriptedModal::Kind::FileDialog) continue;
        EXPECT_EQ(p.request.kind, platform::FileRequest::Kind::Save);
        EXPECT_TRUE(p.request.askOverwrite);
        EXPECT_EQ(p.request.filter, QStringLiteral("対応オーディオファイル (MP3, MID, WAV etc)|*.wav;*.mid;*.rmi;"
                                                   "*.mp3;*.rmp;*.mp2;*.mp1;*.mpg;*.aif"));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/Song.MP3"))));
    EXPECT_EQ(fx::readFile(target.toStdString()), t[1].bytes);
    EXPECT_EQ(control<QLabel>(f3(), QStringLiteral("lblOUT"))->text(), QStringLiteral("Song.mp3"));
    // The player has the play file back, the track unchanged in it.
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_EQ(playFile(), t[1].bytes);
    EXPECT_TRUE(button(f3(), "cmdWRITE")->isEnabled());
    expectIdle();
}

TEST_F(TrackRemoval, WritingOutReplacesALongerFileWholeAndCancelIsSilent) {
    const auto t = tracks(1);
    open(writeDisk(QStringLiteral("a.dsk"), t));
    const QString target = write(QStringLiteral("long.wav"), fx::Bytes(t[0].bytes.size() * 3, 0x77));

    modal->answer(Answer::Ok).choose(target).answer(Answer::Ok);
    button(f3(), "cmdWRITE")->click();
    EXPECT_EQ(fx::readFile(target.toStdString()), t[0].bytes);

    modal->clear();
    modal->answer(Answer::Ok).choose(QString());
    button(f3(), "cmdWRITE")->click();
    EXPECT_EQ(messages().size(), 1u) << "only the question";
    EXPECT_EQ(fileDialogs().size(), 1);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    EXPECT_EQ(prog->player().source(), PlayerSource::PlayFile);
    EXPECT_TRUE(button(f3(), "cmdWRITE")->isEnabled());
    expectIdle();
}

// Only regular files are replaced: a folder of the chosen name is left
// alone and the failure is shown by its number and description.
TEST_F(TrackRemoval, WritingOutOverAFolderFailsWithTheSystemsError) {
    open(writeDisk(QStringLiteral("a.dsk"), tracks(1)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.wav")));
    modal->answer(Answer::Ok).choose(path(QStringLiteral("x.wav"))).answer(Answer::Ok);
    button(f3(), "cmdWRITE")->click();
    const auto got = messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, QStringLiteral("21Is a directory"));
    EXPECT_EQ(got[1].icon, Icon::None);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("x.wav"))).isDir());
    EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
    expectIdle();
}

}  // namespace
