// A disk file that another writer changes while the program holds it open:
// the command-line tool run between the disk's opening and a press. Nothing
// the other writer wrote is lost, nothing is written over it from memory,
// and the user decides whether to read the disk again.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>

#include "PlayerHarness.h"
#include "core/disk/DiskLock.h"
#include "core/disk/DiskRead.h"
#include "gui/disk/DiskDelete.h"
#include "gui/disk/DiskOpen.h"
#include "gui/disk/SaveDirectory.h"
#include "gui/files/OpenFiles.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Icon;

namespace {

QString changedQuestion(const QString& name, bool pending) {
    return QStringLiteral("ディスクファイル 「 ") + name +
           QStringLiteral(" 」 は\n\nこのソフトの外で 変更されています！　　　　\n\n何も書き込みませんでした。") +
           (pending ? QStringLiteral("\nまだ書き込んでいない変更は、読み込み直すと 破棄されます。") : QString()) +
           QStringLiteral("\n\nディスクファイルを 読み込み直しますか？");
}

const QString kAskDelete1 = QStringLiteral(
    "ディスクファイルから、現在のファイル\n\n「 Track 1 」\n\nを 削除します。　よろしいですか？　　　　");
const QString kDeleted = QStringLiteral("ディスクファイルからの 削除 完了！　　　　");

class OutsideChange : public PlayerShellTest {
protected:
    // Runs the command-line tool to its end; its exit code.
    static int tool(const QStringList& args) {
        QProcess run;
        run.start(QStringLiteral(MIVOLA_DISK_TOOL), args);
        if (!run.waitForFinished(60000)) return -1;
        return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    }
    QString outsideWave() {
        return write(QStringLiteral("outside.wav"), track("x", 0.3, 900).bytes);
    }
    static std::vector<std::string> titles(const QString& diskPath) {
        std::vector<std::string> out;
        const disk::OpenResult r = disk::openDisk(diskPath.toStdString());
        for (int row = 1; row <= r.count(); ++row)
            out.push_back(r.entries[static_cast<std::size_t>(disk::slotOfOrder(r.entries, row) - 1)].title());
        return out;
    }
    static bool sound(const QString& diskPath) { return disk::verifyDisk(diskPath.toStdString()).consistent(); }
    // Only the disk and the files the test made are left in its folder:
    // no temporary file, no lock file.
    QStringList leftovers() {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeIf([](const QString& n) { return !n.startsWith(QLatin1Char('.')) && !n.contains(QStringLiteral(".tmp")); });
        return names;
    }
};

// Deleting by the directory read before the tool added a track would drop
// the added track's entry and leave a damaged disk. The delete is refused,
// the user is asked, and once the disk is read again the delete works on
// what the file holds.
TEST_F(OutsideChange, ADeleteAfterAnOutsideAddKeepsTheAddedTrack) {
    const QString disk = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    openDiskAndWait(disk);
    ASSERT_EQ(tool({QStringLiteral("add"), disk, outsideWave(), QStringLiteral("--title"), QStringLiteral("Outside")}), 0);
    const auto afterTool = fx::readFile(disk.toStdString());

    modal->answer(Answer::Ok).answer(Answer::Cancel);
    deleteTrackCommand(*prog);
    ASSERT_EQ(modal->messageTexts(), (QStringList{kAskDelete1, changedQuestion(QStringLiteral("d.dsk"), false)}));
    EXPECT_EQ(modal->prompts().back().icon, Icon::Exclamation);
    EXPECT_EQ(fx::readFile(disk.toStdString()), afterTool);
    EXPECT_TRUE(sound(disk));
    EXPECT_EQ(prog->disk().trackCount(), 2) << "memory stays as it was until the user reads again";
    expectIdle();

    // Now the user agrees: the disk is read again, and the delete takes
    // track 1 out of the file as it is.
    modal->clear();
    modal->answer(Answer::Ok).answer(Answer::Ok);
    deleteTrackCommand(*prog);
    ASSERT_EQ(modal->messageTexts().size(), 2);
    ASSERT_TRUE(waitForPlayer());
    EXPECT_EQ(prog->disk().trackCount(), 3);
    EXPECT_EQ(label(f1(), "lblDSKt", 3)->text(), QStringLiteral("Outside  "));

    modal->clear();
    modal->answer(Answer::Ok).answer(Answer::Ok);
    deleteTrackCommand(*prog);
    ASSERT_EQ(modal->messageTexts(), (QStringList{kAskDelete1, kDeleted}));
    EXPECT_TRUE(sound(disk));
    EXPECT_EQ(titles(disk), (std::vector<std::string>{"Track 2", "Outside"}));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    expectIdle();
}

// A merge chosen in the open dialog after the tool added a track would point
// the merged track at the added track's bytes. It is refused before anything
// is written.
TEST_F(OutsideChange, AMergeFromTheOpenDialogAfterAnOutsideAddIsRefused) {
    const QString disk = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    const QString added = writeDisk(QStringLiteral("a.dsk"), {track("Added", 0.2, 700)}, "ADD");
    openDiskAndWait(disk);
    ASSERT_EQ(tool({QStringLiteral("add"), disk, outsideWave(), QStringLiteral("--title"), QStringLiteral("Outside")}), 0);
    const auto afterTool = fx::readFile(disk.toStdString());

    modal->choose(added);
    modal->answer(Answer::Cancel)  // keep the open disk: the third answer offers the merge
        .answer(Answer::Ok)        // merge every track
        .answer(Answer::Ok)        // the counts
        .answer(Answer::Cancel);   // do not read the disk again
    runOpenDialog(*prog);
    const QStringList texts = modal->messageTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.back(), changedQuestion(QStringLiteral("d.dsk"), false));
    EXPECT_EQ(fx::readFile(disk.toStdString()), afterTool);
    EXPECT_TRUE(sound(disk));
    EXPECT_EQ(titles(disk), (std::vector<std::string>{"Track 1", "Track 2", "Outside"}));
    EXPECT_EQ(modal->unused(), 0);
    expectIdle();
}

// The directory write-back at closing: an outside title is never undone by
// an older directory, and the user's own edit is not dropped unasked.
TEST_F(OutsideChange, AWriteBackOverAnOutsideEditKeepsBothUntilTheUserChooses) {
    const QString disk = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    openDiskAndWait(disk);
    prog->disk().setVolumeTitle("内の題");
    ASSERT_EQ(tool({QStringLiteral("set-track"), disk, QStringLiteral("2"), QStringLiteral("--title"),
                    QStringLiteral("外の曲")}),
              0);
    const auto afterTool = fx::readFile(disk.toStdString());

    // Closing: the question, then the refusal; キャンセル keeps the disk open
    // with the edit pending.
    modal->answer(Answer::Ok).answer(Answer::Cancel);
    closeDisk(*prog);
    ASSERT_EQ(modal->messageTexts().size(), 2);
    EXPECT_EQ(modal->messageTexts().back(), changedQuestion(QStringLiteral("d.dsk"), true));
    EXPECT_EQ(fx::readFile(disk.toStdString()), afterTool);
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_TRUE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), msg::kDirtyTitle);
    expectIdle();

    // Reading again drops the edit the user chose to drop; the outside
    // title stays, and the disk closes as asked.
    modal->clear();
    modal->answer(Answer::Ok).answer(Answer::Ok);
    closeDisk(*prog);
    EXPECT_FALSE(prog->disk().isOpen());
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(titles(disk), (std::vector<std::string>{"Track 1", "外の曲"}));
    EXPECT_TRUE(sound(disk));
}

// Another writer holding the lock for longer than the program waits: the
// user is told, nothing is written, the edit stays pending.
TEST_F(OutsideChange, ADiskAnotherWriterKeepsLockedIsSaidToBeBusy) {
    const QString disk = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    openDiskAndWait(disk);
    prog->disk().setVolumeTitle("内の題");
    const auto before = fx::readFile(disk.toStdString());
    disk::LockResult other = disk::DiskLock::acquire(disk.toStdString(), std::chrono::milliseconds(0));
    ASSERT_TRUE(other.ok());
    prog->diskLockWait = std::chrono::milliseconds(300);

    modal->answer(Answer::Ok).answer(Answer::Ok);
    closeDisk(*prog);
    ASSERT_EQ(modal->messageTexts().size(), 2);
    EXPECT_EQ(modal->messageTexts().back(),
              QStringLiteral("ディスクファイル 「 d.dsk 」 は\n\nほかのプログラムが書き込み中です！　　　　\n\n"
                             "しばらくしてから、もう一度 お試し下さい。"));
    EXPECT_EQ(fx::readFile(disk.toStdString()), before);
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_TRUE(prog->disk().pending());
    expectIdle();

    // Once the other writer is done, the same close writes the edit.
    other.lock.release();
    modal->clear();
    modal->answer(Answer::Ok);
    closeDisk(*prog);
    EXPECT_FALSE(prog->disk().isOpen());
    EXPECT_EQ(disk::openDisk(disk.toStdString()).header.volumeTitle(), "内の題");
}

// The program's write-back against the tool, side by side on one disk: the
// program retitles the volume and writes it back, the tool retitles track 1
// in a loop. Every write that succeeded is in the final file: the program's
// last volume title and the tool's last track title; no write-back ever
// undoes the tool's title, the disk stays sound, and nothing is left behind.
TEST_F(OutsideChange, TheProgramsWriteBackAndTheToolNeverLoseEachOthersChange) {
    const QString disk = writeDisk(QStringLiteral("d.dsk"), tracks(2));
    openDiskAndWait(disk);
    const QString log = dir.filePath(QStringLiteral("tool.log"));
    const QString stop = dir.filePath(QStringLiteral("stop"));
    constexpr int kProgramRounds = 300;
    // The tool retitles track 1 until the program has had its rounds.
    QProcess loop;
    loop.start(QStringLiteral("bash"),
               {QStringLiteral("-c"),
                QStringLiteral("i=0; while [ ! -e \"$3\" ]; do i=$((i+1)); \"$0\" set-track \"$1\" 1 --title \"T$i\" "
                               "--wait 30 >/dev/null && echo \"$i\" >> \"$2\"; done; echo \"$i\" > \"$2.tried\""),
                QStringLiteral(MIVOLA_DISK_TOOL), disk, log, stop});
    ASSERT_TRUE(loop.waitForStarted());
    prog->diskLockWait = std::chrono::seconds(30);

    // How many of the tool's commands have succeeded so far.
    const auto toolDone = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    int rounds = 0, written = 0, readAgain = 0;
    std::string lastVolume;
    while (rounds < kProgramRounds) {
        ASSERT_NE(loop.state(), QProcess::NotRunning) << loop.readAllStandardError().toStdString();
        ++rounds;
        // A user's edits come between the tool's commands, not in a loop
        // that would keep the lock to itself: each round waits for the tool
        // to get one more command through.
        const auto seen = toolDone();
        ASSERT_TRUE(waitUntil([&] { return toolDone() > seen || loop.state() == QProcess::NotRunning; }, 60000));
        const std::string title = std::string("V").append(std::to_string(rounds));
        prog->disk().setVolumeTitle(title);
        modal->clear();
        modal->answer(Answer::Ok);  // read again, should the tool have written in between
        const WriteBack w = saveDirectory(*prog);
        if (w == WriteBack::Written && modal->prompts().empty()) {
            ++written;
            lastVolume = title;
            // What the tool wrote before is still there.
            const std::string t1 = titles(disk).front();
            ASSERT_TRUE(t1 == "Track 1" || t1.rfind('T', 0) == 0) << t1;
        } else {
            ASSERT_EQ(modal->messageTexts(), (QStringList{changedQuestion(QStringLiteral("d.dsk"), true)}));
            ++readAgain;
            ASSERT_TRUE(prog->disk().isOpen());
            ASSERT_FALSE(prog->disk().pending());
        }
    }
    // The last round's answer is left over when its write-back needed none.
    modal->clear();
    QFile(stop).open(QIODevice::WriteOnly);
    if (loop.state() != QProcess::NotRunning) {
        ASSERT_TRUE(loop.waitForFinished(120000));
    }
    ASSERT_EQ(loop.exitStatus(), QProcess::NormalExit) << loop.readAllStandardError().toStdString();

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QStringList done = QString::fromUtf8(logFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(done.isEmpty()) << loop.readAllStandardError().toStdString();
    ASSERT_GT(written, 0);
    const disk::OpenResult r = disk::openDisk(disk.toStdString());
    EXPECT_TRUE(sound(disk));
    EXPECT_EQ(r.header.volumeTitle(), lastVolume);
    EXPECT_EQ(titles(disk).front(), std::string("T").append(done.back().toStdString()));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    std::cout << "program against tool: " << rounds << " program rounds, " << written << " written, " << readAgain
              << " refused as changed and read again; tool: " << done.size() << " commands succeeded; lost updates 0, damaged disks 0, leftovers 0\n";
    expectIdle();
}

}  // namespace
