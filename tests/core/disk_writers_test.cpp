// Two writers on one disk: the lock that serialises them, the snapshot that
// tells a writer the file is no longer the one it read, and the sweep that
// leaves a live writer's temporary file alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskLock.h"
#include "core/disk/DiskRead.h"
#include "core/disk/SafeWrite.h"
#include "disk_fixture.h"

using namespace mivola::disk;
using namespace disktest;
using namespace std::chrono_literals;

namespace {

const std::vector<Track> kTwo = {
    {audio(300, 0x52, 1), 10, 1, "one", "", "a.wav", 1},
    {audio(200, 0x4D, 2), 30, 2, "two", "", "b.mid", 2},
};

bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

struct Disk {
    TempDir dir;
    std::string path = dir.file("d.dsk");
    std::string lockFile = dir.file(".d.dsk.mivola-lock");
    std::string wav = dir.file("s.wav");
    std::string added = dir.file("a.dsk");
    Disk() {
        writeFile(path, makeDisk(kTwo));
        writeFile(wav, audio(400, 0x52, 7));
        writeFile(added, makeDisk({{audio(50, 0x41, 4), 10, 1, "added", "", "c.wav", 1}}, "ADD"));
    }
    OpenResult read() const { return openDisk(path); }
};

// The add of another writer: a third track, on the file as it is now.
AddResult addOutside(const Disk& d, const std::string& title = "outside") {
    const OpenResult now = d.read();
    AddInput in;
    in.diskPath = d.path;
    in.singlePath = d.wav;
    in.header = now.header;
    in.entries = now.entries;
    in.single.setMarker('D');
    in.single.setCheckByte(0x52);
    in.single.setTypeCode(10);
    in.single.setSize(400);
    in.title = title;
    in.seconds = 2;
    return addTrack(in);
}

}  // namespace

TEST(DiskLock, ASecondWriterWaitsThenIsBusyAndNormalRunsLeaveNoLockFile) {
    Disk d;
    {
        LockResult first = DiskLock::acquire(d.path, 0ms);
        ASSERT_EQ(first.status, LockStatus::Ok) << first.error.text();
        EXPECT_TRUE(exists(d.lockFile));
        // Through a link the same disk has the same lock.
        ASSERT_EQ(::symlink(d.path.c_str(), d.dir.file("link.dsk").c_str()), 0);
        EXPECT_TRUE(first.lock.covers(d.dir.file("link.dsk")));
        EXPECT_FALSE(first.lock.covers(d.added));
        LockResult second = DiskLock::acquire(d.dir.file("link.dsk"), 20ms);
        EXPECT_EQ(second.status, LockStatus::Busy);
        EXPECT_FALSE(second.lock.held());
    }
    EXPECT_FALSE(exists(d.lockFile));
    LockResult again = DiskLock::acquire(d.path, 0ms);
    EXPECT_EQ(again.status, LockStatus::Ok);
    again.lock.release();
    EXPECT_FALSE(exists(d.lockFile));
}

TEST(DiskLock, KeepsExcludingAcrossTheRenameAndARewriteUsesTheCallersLock) {
    Disk d;
    LockResult held = DiskLock::acquire(d.path, 0ms);
    ASSERT_TRUE(held.ok());
    OpenResult r = d.read();
    r.header.setVolumeTitle("NEW");
    SaveInput in{d.path, r.header, r.entries};
    in.expected = &r.snapshot;
    in.held = &held.lock;
    const SaveResult s = saveDirectory(in);
    ASSERT_EQ(s.status, SaveStatus::Ok) << s.error.text();
    EXPECT_EQ(d.read().header.volumeTitle(), "NEW");
    // The disk is a new file now; its lock is still the one held.
    EXPECT_EQ(DiskLock::acquire(d.path, 0ms).status, LockStatus::Busy);

    // Another disk's lock is not this one's.
    LockResult other = DiskLock::acquire(d.added, 0ms);
    ASSERT_TRUE(other.ok());
    in.held = &other.lock;
    in.expected = &s.after;
    EXPECT_EQ(saveDirectory(in).status, SaveStatus::IoError);
}

TEST(DiskLock, AFolderThatRefusesTheLockFileIsAnErrorAtOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Disk d;
    ASSERT_EQ(::chmod(d.dir.path().c_str(), 0555), 0);
    const LockResult r = DiskLock::acquire(d.path, 10s);
    ::chmod(d.dir.path().c_str(), 0755);
    EXPECT_EQ(r.status, LockStatus::IoError);
    EXPECT_EQ(r.error.number, EACCES);
}

TEST(DiskSnapshot, TheNewFilesSnapshotIsWhatTheNextReaderFinds) {
    Disk d;
    OpenResult r = d.read();
    ASSERT_TRUE(r.snapshot.taken);
    DeleteInput del{d.path, r.header, r.entries, 1};
    del.expected = &r.snapshot;
    const DeleteResult gone = deleteTrack(del);
    ASSERT_EQ(gone.status, DeleteStatus::Ok) << gone.error.text();
    EXPECT_EQ(compareSnapshots(gone.after, d.read().snapshot), Difference::None);
    // A writer that carries on from its own last write is let through.
    SaveInput save{d.path, gone.header, gone.entries};
    save.expected = &gone.after;
    EXPECT_EQ(saveDirectory(save).status, SaveStatus::Ok);
}

// Every rewrite, given the snapshot of the file it read, refuses once
// another writer changed the file, and writes nothing. The format's own
// checks speak first (a count that no longer matches, a file that is gone
// are said as they always were); a change they cannot see, such as a title
// written in place, is refused as changed.
TEST(DiskSnapshot, EveryRewriteRefusesAFileChangedSinceItWasRead) {
    struct Outside {
        const char* name;
        std::function<void(const Disk&)> change;
        Difference seen;   // what a ChangedOutside refusal reports
        bool onlySnapshot; // no check of the format sees it: ChangedOutside is the refusal
    };
    const std::vector<Outside> outside = {
        {"a track added", [](const Disk& d) { ASSERT_TRUE(addOutside(d).ok()); }, Difference::OtherFile, false},
        {"its title written in place",
         [](const Disk& d) {
             Bytes b = readFile(d.path);
             b[10] = 'X';  // in the volume title
             std::ofstream(d.path, std::ios::binary | std::ios::in)
                 .write(reinterpret_cast<char*>(b.data()), 11);
         },
         Difference::Header, true},
        {"removed", [](const Disk& d) { ::unlink(d.path.c_str()); }, Difference::Gone, false},
    };
    struct Outcome {
        bool ok = false;
        bool changedOutside = false;
        Difference changed = Difference::None;
    };
    using Write = std::function<Outcome(const Disk&, const OpenResult&)>;
    const std::vector<std::pair<const char*, Write>> writes = {
        {"add",
         [](const Disk& d, const OpenResult& r) {
             AddInput in;
             in.diskPath = d.path;
             in.singlePath = d.wav;
             in.header = r.header;
             in.entries = r.entries;
             in.single.setMarker('D');
             in.single.setCheckByte(0x52);
             in.single.setTypeCode(10);
             in.single.setSize(400);
             in.expected = &r.snapshot;
             auto res = addTrack(in);
             return Outcome{res.ok(), res.status == AddStatus::ChangedOutside, res.changed};
         }},
        {"delete",
         [](const Disk& d, const OpenResult& r) {
             DeleteInput in{d.path, r.header, r.entries, 1};
             in.expected = &r.snapshot;
             auto res = deleteTrack(in);
             return Outcome{res.ok(), res.status == DeleteStatus::ChangedOutside, res.changed};
         }},
        {"merge",
         [](const Disk& d, const OpenResult& r) {
             MergeInput in{d.path, d.added, r.header, r.entries, openDisk(d.added).header};
             in.expected = &r.snapshot;
             auto res = mergeDisk(in);
             return Outcome{res.ok(), res.status == MergeStatus::ChangedOutside, res.changed};
         }},
        {"write-back",
         [](const Disk& d, const OpenResult& r) {
             SaveInput in{d.path, r.header, r.entries};
             in.expected = &r.snapshot;
             auto res = saveDirectory(in);
             return Outcome{res.ok(), res.status == SaveStatus::ChangedOutside, res.changed};
         }},
        {"tag write",
         [](const Disk& d, const OpenResult& r) {
             TagWriteInput in{d.path, r.count(), r.entries[0], Id3Tag::cleared()};
             in.expected = &r.snapshot;
             auto res = writeTrackTag(in);
             return Outcome{res.ok(), res.status == TagWriteStatus::ChangedOutside, res.changed};
         }},
        {"create over it",
         [](const Disk& d, const OpenResult& r) {
             auto res = createDisk(d.path, "NEW", &r.snapshot);
             return Outcome{res.ok, res.status == CreateStatus::ChangedOutside, res.changed};
         }},
    };
    for (const auto& o : outside) {
        SCOPED_TRACE(o.name);
        for (const auto& [name, write] : writes) {
            SCOPED_TRACE(name);
            Disk d;
            const OpenResult read = d.read();
            o.change(d);
            const bool there = exists(d.path);
            const Bytes before = there ? readFile(d.path) : Bytes{};
            const Outcome out = write(d, read);
            EXPECT_FALSE(out.ok);
            // The fixture's tracks are untagged WAVE: a tag write is refused
            // by its own check on any file, so it shows only that nothing
            // is written.
            if (o.onlySnapshot && std::string(name) != "tag write") {
                EXPECT_TRUE(out.changedOutside);
            }
            if (out.changedOutside) {
                EXPECT_EQ(out.changed, o.seen);
            }
            EXPECT_EQ(exists(d.path), there);
            if (there) {
                EXPECT_EQ(readFile(d.path), before);
            }
            EXPECT_FALSE(exists(d.lockFile));
        }
    }
}

// A window read two tracks, a script added a third, then the window
// deleted or merged from what it read: the write is refused instead of
// dropping the script's track, even without a snapshot.
TEST(DiskSnapshot, DeleteAndMergeFromAnOlderDirectoryAreRefusedWithoutASnapshotToo) {
    Disk d;
    const OpenResult read = d.read();
    ASSERT_TRUE(addOutside(d).ok());
    const Bytes withThird = readFile(d.path);

    const DeleteResult del = deleteTrack({d.path, read.header, read.entries, 1});
    EXPECT_EQ(del.status, DeleteStatus::ChangedOutside);
    EXPECT_EQ(del.changed, Difference::Directory);
    const MergeResult merge =
        mergeDisk({d.path, d.added, read.header, read.entries, openDisk(d.added).header});
    EXPECT_EQ(merge.status, MergeStatus::ChangedOutside);
    EXPECT_EQ(readFile(d.path), withThird);
    EXPECT_TRUE(verifyDisk(d.path).consistent());
}

TEST(DiskSnapshot, AMergePlacesTheAddedDataByTheFilesOwnDataLength) {
    Disk d;
    OpenResult r = d.read();
    // A header held in memory whose data length is not the file's.
    DiskHeader stale = r.header;
    stale.setDataLength(17);
    const MergeResult m = mergeDisk({d.path, d.added, stale, r.entries, openDisk(d.added).header});
    ASSERT_EQ(m.status, MergeStatus::Ok) << m.error.text();
    EXPECT_TRUE(verifyDisk(d.path).consistent());
    EXPECT_EQ(m.entries.back().position(), 39 + 500);
}

TEST(SafeWrite, ALinkWhoseTargetCannotBeResolvedIsNeverReplaced) {
    TempDir dir;
    const std::string link = dir.file("d.dsk");
    ASSERT_EQ(::symlink("missing/d.dsk", link.c_str()), 0);
    const CreateResult r = createDisk(link, "X");
    EXPECT_FALSE(r.ok);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(SafeWrite, TheSweepLeavesALiveWritersTemporaryFileAndRemovesADeadOnes) {
    Disk d;
    const std::string live = d.dir.file(".d.dsk.mivola-aaaaaaaa");
    const std::string dead = d.dir.file(".d.dsk.mivola-bbbbbbbb");
    writeFile(dead, Bytes(10, 1));
    int fd = ::open(live.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);

    OpenResult r = d.read();
    r.header.setVolumeTitle("A");
    ASSERT_TRUE(saveDirectory({d.path, r.header, r.entries}).ok());
    EXPECT_TRUE(exists(live));
    EXPECT_FALSE(exists(dead));

    ::close(fd);  // the writer is gone
    r = d.read();
    r.header.setVolumeTitle("B");
    ASSERT_TRUE(saveDirectory({d.path, r.header, r.entries}).ok());
    EXPECT_FALSE(exists(live));
}
