// Rewrites that fail part-way: the old disk file must stay byte for byte as
// it was and no temporary file may stay behind. Each failing rewrite runs in
// a child process, so that a file-size limit or dropped privileges do not
// reach the test runner.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskRead.h"
#include "disk_fixture.h"

using namespace mivola::disk;
using namespace disktest;

namespace {

// Runs fn in a child after prepare; the child's exit code is fn's result.
int inChild(const std::function<void()>& prepare, const std::function<int()>& fn) {
    pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// In a child: root, whom no permission stops, becomes an unprivileged user
// first, so that a read-only file or folder refuses the child too (exit 50
// when it cannot).
void dropRoot() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(50);
}

// Exit codes of the child: 0 the rewrite failed and said so; 1 it claimed
// success; 2 it failed with a status other than an I/O failure.
template <class R, class S>
int verdict(const R& r, S ioStatus) {
    if (r.ok()) return 1;
    return r.status == ioStatus && r.error.failed() ? 0 : 2;
}

struct Fixture {
    TempDir dir;
    std::string disk = dir.file("d.dsk");
    std::string added = dir.file("a.dsk");
    std::string wav = dir.file("s.wav");
    Bytes diskBytes = makeDisk({{audio(3000, 0x52, 1), 10, 0, "one", "", "a.wav", 1},
                                {audio(2000, 0x53, 2), 10, 0, "two", "", "b.wav", 2},
                                taggedTrack(1000, "three")});
    Bytes single = audio(4000, 0x52, 3);
    OpenResult open;

    Fixture() {
        writeFile(disk, diskBytes);
        writeFile(added, makeDisk({{audio(5000, 0x54, 4), 10, 0, "three", "", "c.wav", 3}}));
        writeFile(wav, single);
        open = openDisk(disk);
        // Readable by anyone, so that a child without privileges can read
        // what it may not rewrite.
        ::chmod(dir.path().c_str(), 0755);
        for (const auto& f : {disk, added, wav}) ::chmod(f.c_str(), 0644);
    }
};

using Operation = std::function<int(Fixture&)>;

const std::vector<std::pair<const char*, Operation>>& operations() {
    static const std::vector<std::pair<const char*, Operation>> ops = {
        {"add",
         [](Fixture& f) {
             AddInput in;
             in.diskPath = f.disk;
             in.singlePath = f.wav;
             in.header = f.open.header;
             in.entries = f.open.entries;
             in.single.setMarker('D');
             in.single.setCheckByte(f.single[0]);
             in.single.setTypeCode(10);
             in.single.setSize(static_cast<std::int32_t>(f.single.size()));
             in.seconds = 4;
             return verdict(addTrack(in), AddStatus::IoError);
         }},
        {"merge",
         [](Fixture& f) {
             auto check = checkMerge(f.disk, f.added, 3);
             if (!check.ok()) return 3;
             return verdict(mergeDisk({f.disk, f.added, f.open.header, f.open.entries, check.addedHeader}),
                            MergeStatus::IoError);
         }},
        {"delete",
         [](Fixture& f) {
             return verdict(deleteTrack({f.disk, f.open.header, f.open.entries, 1}), DeleteStatus::IoError);
         }},
        // The small changes take the same road as the large ones.
        {"directory write-back",
         [](Fixture& f) {
             auto entries = f.open.entries;
             moveTrack(entries, 1, MoveDirection::Down);
             DiskHeader h = f.open.header;
             h.setVolumeTitle("NEW");
             return verdict(saveDirectory({f.disk, h, entries}), SaveStatus::IoError);
         }},
        {"directory and tag together",
         [](Fixture& f) {
             auto entries = f.open.entries;
             entries[2].setTitle("retitled");
             std::vector<TrackTagWrite> tags{{3, f.open.tags[2]}};
             copyTitleToTag(entries[2], tags[0].tag);
             return verdict(saveDirectory({f.disk, f.open.header, entries, tags}), SaveStatus::IoError);
         }},
        {"tag write",
         [](Fixture& f) {
             Id3Tag tag = f.open.tags[2];
             tag.setTitle("retagged");
             return verdict(writeTrackTag({f.disk, 3, f.open.entries[2], tag}), TagWriteStatus::IoError);
         }},
        {"create over it",
         [](Fixture& f) {
             auto r = createDisk(f.disk, "NEW");
             return r.ok ? 1 : (r.error.failed() ? 0 : 2);
         }},
    };
    return ops;
}

}  // namespace

// Both kinds of temporary file: unnamed (O_TMPFILE) and the named one of
// file systems without unnamed files.
class DiskFaults : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { useNamedTemporaryFilesForTesting(GetParam()); }
    void TearDown() override { useNamedTemporaryFilesForTesting(false); }
};

INSTANTIATE_TEST_SUITE_P(TemporaryFile, DiskFaults, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST_P(DiskFaults, ReadOnlyFolderLeavesTheOldFileAndNoTemporaryFile) {
    // Named, not bound: clang 14 lets no lambda capture a structured binding.
    for (const auto& item : operations()) {
        const char* name = item.first;
        const Operation& op = item.second;
        SCOPED_TRACE(name);
        Fixture f;
        auto before = f.dir.names();
        // Root writes anywhere: the child drops to an unprivileged user
        // instead; anyone else meets a folder without write permission.
        const bool root = ::geteuid() == 0;
        if (!root) ::chmod(f.dir.path().c_str(), 0555);
        int code = inChild(dropRoot, [&] { return op(f); });
        ::chmod(f.dir.path().c_str(), 0755);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readFile(f.disk), f.diskBytes);
        EXPECT_EQ(f.dir.names(), before);
    }
}

TEST_P(DiskFaults, ReadOnlyDiskFileInAWritableFolderIsNotReplaced) {
    for (const auto& item : operations()) {
        const char* name = item.first;
        const Operation& op = item.second;
        SCOPED_TRACE(name);
        Fixture f;
        auto before = f.dir.names();
        // The folder would let anyone rename over the disk; the disk file
        // itself is not the caller's to write.
        ::chmod(f.dir.path().c_str(), 0777);
        const bool root = ::geteuid() == 0;
        if (!root) ::chmod(f.disk.c_str(), 0444);
        int code = inChild(dropRoot, [&] { return op(f); });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readFile(f.disk), f.diskBytes);
        EXPECT_EQ(f.dir.names(), before);
    }
}

TEST_P(DiskFaults, WriteFailureMidwayLeavesTheOldFileAndNoTemporaryFile) {
    for (const auto& item : operations()) {
        const char* name = item.first;
        const Operation& op = item.second;
        // A file-size limit makes every write past 1,000 bytes fail (EFBIG):
        // the new file is cut off in the middle of the track data. A new
        // empty disk is 38 bytes and never reaches the limit.
        if (std::string(name) == "create over it") continue;
        SCOPED_TRACE(name);
        Fixture f;
        auto before = f.dir.names();
        int code = inChild(
            [] {
                ::signal(SIGXFSZ, SIG_IGN);
                struct rlimit lim {
                    1000, 1000
                };
                ::setrlimit(RLIMIT_FSIZE, &lim);
            },
            [&] { return op(f); });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readFile(f.disk), f.diskBytes);
        EXPECT_EQ(f.dir.names(), before);
    }
}

// The stage a failed delete reports, as its message numbers it: 2 when the
// old file cannot be replaced, 1 when writing the new one fails.
TEST(DiskDeleteStage, NamesThePartOfTheRewriteThatFailed) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(Fixture&)> before;  // in the test, before the child
        std::function<void()> inChild;
        int stage;
    } cases[] = {
        {"read-only folder",
         [root](Fixture& f) {
             if (!root) ::chmod(f.dir.path().c_str(), 0555);
         },
         dropRoot, 2},
        {"file-size limit", [](Fixture&) {},
         [] {
             ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit lim {
                 1000, 1000
             };
             ::setrlimit(RLIMIT_FSIZE, &lim);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.before(f);
        int code = inChild(c.inChild, [&] {
            auto r = deleteTrack({f.disk, f.open.header, f.open.entries, 1});
            return r.status == DeleteStatus::IoError ? stageNumber(r.stage) : 10;
        });
        ::chmod(f.dir.path().c_str(), 0755);
        EXPECT_EQ(code, c.stage);
    }
    Fixture f;
    auto done = deleteTrack({f.disk, f.open.header, f.open.entries, 1});
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(stageNumber(done.stage), 0);
}

TEST(DiskLeftovers, ARewriteRemovesOnlyTheLeftoversOfAKilledRewriteOfTheSameFile) {
    Fixture f;
    for (const char* name : {".d.dsk.mivola-abcdefgh", ".d.dsk.mivola-short", ".a.dsk.mivola-abcdefgh"}) {
        writeFile(f.dir.file(name), Bytes(10, 1));
    }
    ASSERT_TRUE(deleteTrack({f.disk, f.open.header, f.open.entries, 1}).ok());
    EXPECT_EQ(f.dir.names(), (std::vector<std::string>{".a.dsk.mivola-abcdefgh", ".d.dsk.mivola-short",
                                                       "a.dsk", "d.dsk", "s.wav"}));
}
