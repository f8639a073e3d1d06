// Merging every track of another disk into the open disk: the counts
// question, the rewrite of the open disk's file, the refusals, and what stays
// of pending changes.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>

#include "FileSizeLimit.h"
#include "PlayerHarness.h"
#include "gui/disk/DiskMerge.h"
#include "gui/disk/DiskOpen.h"
#include "gui/shell/WorkingWindow.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::ScriptedModal;

namespace {

const QString kMerged = QStringLiteral("現在のディスクに 選択ディスク 追加完了！");

QString countsQuestion(int a, int b) {
    return QStringLiteral("元になるディスク内のファイル数 ＝ %1\n\n追加するディスク内のファイル数 ＝ %2\n\n"
                          "合計 ＝ %3　になります。　続行しますか？　　　　")
        .arg(a)
        .arg(b)
        .arg(a + b);
}

class Merging : public PlayerShellTest {
protected:
    void open(const QString& diskPath) { openDiskAndWait(diskPath); }
    void merge(const QString& added) { mergeDisk(*prog, added); }
    QStringList texts() { return modal->messageTexts(); }
    static const Track& withOrder(const std::vector<Track>& t, int order) {
        for (std::size_t i = 0; i < t.size(); ++i)
            if ((t[i].order ? t[i].order : static_cast<int>(i) + 1) == order) return t[i];
        ADD_FAILURE() << "no track with order " << order;
        return t.front();
    }
    // Tracks with their own titles (and bytes), so that two disks differ.
    static std::vector<Track> named(const std::string& prefix, int n, int pitch) {
        std::vector<Track> out;
        for (int i = 1; i <= n; ++i)
            out.push_back(track(prefix + std::to_string(i), 0.1 + 0.05 * i, pitch + 30 * i));
        return out;
    }
};

// The merged file is the base disk with the added disk's data behind its
// own and the added entries behind its entries, positions raised by the base
// data length and order numbers by the base count.
TEST_F(Merging, OkRewritesTheOpenDiskWithEveryAddedTrackBehindItsOwn) {
    auto reordered = named("R", 2, 700);
    reordered[0].order = 2;
    reordered[1].order = 1;
    const struct Case {
        const char* what;
        std::vector<Track> base;
        std::vector<Track> added;  // empty: the base disk itself
        std::vector<Track> merged;
    } cases[] = {
        {"4 + 6 fills the disk", named("B", 4, 300), named("A", 6, 500), {}},
        {"into an empty base, the added order kept", {}, reordered, reordered},
        {"a disk with itself", named("S", 3, 300), {}, {}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        const bool itself = c.added.empty();
        if (itself) c.added = c.base;
        if (c.merged.empty()) {
            c.merged = c.base;
            c.merged.insert(c.merged.end(), c.added.begin(), c.added.end());
        }
        const QString base = writeDisk(QStringLiteral("base.dsk"), c.base, "BASE");
        const QString added = itself ? base : writeDisk(QStringLiteral("added.dsk"), c.added, "ADDED");
        const auto addedBytes = disktest::readFile(added.toStdString());
        open(base);

        oks(2);
        merge(added);
        const int a = static_cast<int>(c.base.size());
        const int b = static_cast<int>(c.added.size());
        ASSERT_EQ(texts(), (QStringList{countsQuestion(a, b), kMerged}));
        EXPECT_EQ(modal->prompts()[0].buttons, Buttons::OkCancel);
        EXPECT_EQ(modal->prompts()[0].icon, Icon::Question);
        EXPECT_EQ(modal->prompts()[1].icon, Icon::None);
        EXPECT_EQ(disktest::readFile(base.toStdString()), disktest::makeDisk(c.merged, "BASE"));
        if (!itself) {
            EXPECT_EQ(disktest::readFile(added.toStdString()), addedBytes);
        }

        EXPECT_EQ(prog->disk().trackCount(), a + b);
        EXPECT_EQ(prog->disk().full(), a + b == 10);
        EXPECT_EQ(prog->disk().activeRow(), 1);
        EXPECT_EQ(prog->disk().path(), base);
        EXPECT_EQ(label(f1(), "lblVOL", 1)->text(), QStringLiteral("base.dsk"));
        ASSERT_TRUE(waitForPlayer());
        // Row r shows, and row 1 plays, the track with order number r.
        EXPECT_EQ(playFile(), withOrder(c.merged, 1).bytes);
        for (int row = 1; row <= a + b; ++row)
            EXPECT_EQ(label(f1(), "lblDSKt", row)->text(),
                      QString::fromStdString(withOrder(c.merged, row).title) + QStringLiteral("  "));
        expectIdle();
    }
}

// Pending reorders and a volume title edited in memory go with the merge.
TEST_F(Merging, TheMergeWritesTheDirectoryHeldInMemoryAndClearsTheMark) {
    auto base = named("B", 2, 300);
    const QString basePath = writeDisk(QStringLiteral("base.dsk"), base, "OLD");
    const auto added = named("A", 1, 600);
    open(basePath);
    ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
    prog->disk().setVolumeTitle("NEW");
    EXPECT_EQ(f1().windowTitle(), msg::kDirtyTitle);

    oks(2);
    merge(writeDisk(QStringLiteral("added.dsk"), added));
    base[0].order = 2;
    base[1].order = 1;
    auto merged = base;
    merged.push_back(added[0]);
    merged.back().order = 3;
    EXPECT_EQ(disktest::readFile(basePath.toStdString()), disktest::makeDisk(merged, "NEW"));
    EXPECT_FALSE(prog->disk().pending());
    EXPECT_EQ(f1().windowTitle(), msg::kTitle);
    EXPECT_EQ(label(f1(), "lblDSKt", 1)->text(), QStringLiteral("B2  "));
}

// Damage in the added disk found after the question stops the merge with
// the matching message. Nothing has been written: the base file is as it
// was, and so is the open disk in memory, pending changes and player
// included.
TEST_F(Merging, DamageInTheAddedDiskLeavesTheBaseDiskAndItsPendingChanges) {
    const auto base = named("B", 2, 300);
    std::vector<Track> good = named("A", 1, 600);
    good.push_back(disktest::taggedTrack(400, "T2"));
    const auto goodBytes = disktest::makeDisk(good);
    const std::size_t dirAt = goodBytes.size() - 200;
    const std::size_t tagAt = dirAt - 128;

    const struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        QString message;
    } cases[] = {
        {"no D at the directory", dirAt, 'X', QStringLiteral("ディスクファイル 不正！ <> D　　　　")},
        {"a tag without T", tagAt, 'X', QStringLiteral("トラブル！　ID3-TAG <> T　　　　4")},
        {"a first data byte that is not the check byte", 38, 0x00,
         QStringLiteral("トラブル！　ADDディスクファイル読み込み　　　　")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal->clear();
        const QString basePath = writeDisk(QStringLiteral("base.dsk"), base);
        const auto baseBytes = disktest::readFile(basePath.toStdString());
        auto bytes = goodBytes;
        bytes[c.at] = c.value;
        const QString added = write(QStringLiteral("bad.dsk"), bytes);
        // The case before left its disk open with changes pending; they go
        // with it instead of reaching this case's fresh file.
        clearDisk(*prog);
        open(basePath);
        ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
        const auto entries = entriesHeld();
        const auto play = playFile();

        oks(2);
        merge(added);
        ASSERT_EQ(texts(), (QStringList{countsQuestion(2, 2), c.message}));
        EXPECT_EQ(modal->prompts()[1].icon, Icon::Critical);
        EXPECT_EQ(disktest::readFile(basePath.toStdString()), baseBytes);
        EXPECT_EQ(entriesHeld(), entries);
        EXPECT_EQ(prog->disk().trackCount(), 2);
        EXPECT_TRUE(prog->disk().pending());
        EXPECT_EQ(playFile(), play);
        EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
        expectIdle();
    }
}

// A base disk that breaks a rule of the format (here: an entry whose check
// byte is not its track's first byte, which opening does not read) is never
// rewritten.
TEST_F(Merging, ADamagedBaseDiskIsRefusedBeforeAnythingIsWritten) {
    auto bytes = disktest::makeDisk(named("B", 2, 300));
    bytes[bytes.size() - 100 + 1] ^= 0x5A;
    const QString basePath = write(QStringLiteral("base.dsk"), bytes);
    open(basePath);
    oks(3);
    merge(writeDisk(QStringLiteral("added.dsk"), named("A", 1, 600)));
    const auto got = texts();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[1], QStringLiteral("ディスクファイル 不正！　　　　"));
    EXPECT_EQ(disktest::readFile(basePath.toStdString()), bytes);
    EXPECT_EQ(prog->disk().trackCount(), 2);
    expectIdle();
}

// A rewrite that fails half-way shows the system's error; the base file
// stays whole and the open disk keeps its pending changes.
TEST_F(Merging, AFailedRewriteKeepsTheOldFileAndThePendingChanges) {
    const QString basePath = writeDisk(QStringLiteral("base.dsk"), named("B", 2, 300));
    const auto baseBytes = disktest::readFile(basePath.toStdString());
    const QString added = writeDisk(QStringLiteral("added.dsk"), named("A", 2, 600));
    open(basePath);
    prog->disk().markPending();
    oks(2);
    {
        FileSizeLimit limit(static_cast<rlim_t>(baseBytes.size()));
        merge(added);
    }
    EXPECT_EQ(texts(), (QStringList{countsQuestion(2, 2), QStringLiteral("エラー！　27-File too large")}));
    EXPECT_EQ(disktest::readFile(basePath.toStdString()), baseBytes);
    EXPECT_TRUE(prog->disk().pending());
    EXPECT_EQ(prog->disk().trackCount(), 2);
    EXPECT_EQ(prog->player().player().fileName(), prog->player().playFilePath());
    expectIdle();
}

TEST_F(Merging, CancellingTheCountsQuestionKeepsEverythingAsItWas) {
    const QString basePath = writeDisk(QStringLiteral("base.dsk"), named("B", 3, 300));
    const auto baseBytes = disktest::readFile(basePath.toStdString());
    open(basePath);
    ASSERT_TRUE(prog->disk().moveRow(1, disk::MoveDirection::Down));
    const auto entries = entriesHeld();
    modal->answer(Answer::Cancel);
    merge(writeDisk(QStringLiteral("added.dsk"), named("A", 2, 600)));
    EXPECT_EQ(texts(), QStringList{countsQuestion(3, 2)});
    EXPECT_EQ(disktest::readFile(basePath.toStdString()), baseBytes);
    EXPECT_EQ(entriesHeld(), entries);
    EXPECT_TRUE(prog->disk().pending());
    expectIdle();
}

TEST_F(Merging, AMissingFileIsNamedAndNothingElseHappens) {
    const QString basePath = writeDisk(QStringLiteral("base.dsk"), named("B", 1, 300));
    const QString added = writeDisk(QStringLiteral("added.dsk"), named("A", 1, 600));
    open(basePath);
    oks(2);
    merge(path(QStringLiteral("gone.dsk")));
    ASSERT_TRUE(QFile::remove(basePath));
    merge(added);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("追加するディスクファイルが見つかりません！　　　　"),
                                    QStringLiteral("元になるディスクファイルが見つかりません！　　　　")}));
    for (const auto& p : modal->prompts()) EXPECT_EQ(p.icon, Icon::Exclamation);
    expectIdle();
}

}  // namespace
