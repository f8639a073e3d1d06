// The gate in front of every rewrite: a disk that breaks a rule of the
// format is refused whole and never written, the small changes take the
// same crash-safe road as the large ones, and only regular files are
// replaced.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskRead.h"
#include "disk_fixture.h"

using namespace mivola::disk;
using namespace disktest;

namespace {

// Track sizes are 300, 200 and 228 bytes, the last being 100 audio bytes and a 128-byte tag. Slots
// 1 and 2 hold orders 2 and 1, and slot 3's order 0 becomes its slot number 3, so the disk is
// sound though its play order differs from its slot order.
const std::vector<Track> kTracks = {
    {audio(300, 0x52, 1), 10, 2, "one", "", "a.wav", 1},
    {audio(200, 0x4D, 2), 30, 1, "two", "", "b.mid", 2},
    taggedTrack(100, "three"),
};

// Offsets in the disk of kTracks.
constexpr std::size_t kDataLength = 300 + 200 + 228;
// The directory starts at 766. Slot n's entry lies 100 × (n − 1) further on: check byte at +1,
// order at +3, size at +4, position at +8.
constexpr std::size_t kDir = 38 + kDataLength;

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

// What each rewrite would otherwise carry forward or build on.
const std::vector<Damage>& damages() {
    // Byte 3 is the track count and bytes 4 to 7 the data length. 638 = 38 + 300 + 200 + 100 is
    // the first byte of slot 3's tag. Order 2 at kDir + 103 gives slot 2 the order slot 1 already
    // has.
    static const std::vector<Damage> list = {
        {"cut short by one byte", [](Bytes& b) { b.pop_back(); }},
        {"cut short by ten bytes", [](Bytes& b) { b.resize(b.size() - 10); }},
        {"ten stray bytes at the end", [](Bytes& b) { b.insert(b.end(), 10, 'D'); }},
        {"no tracks counted", [](Bytes& b) { b[3] = 0; }},
        {"eleven tracks counted", [](Bytes& b) { b[3] = 11; }},
        {"slot 2 size -1", [](Bytes& b) { putI32(b, kDir + 104, -1); }},
        {"slot 2 size past the end", [](Bytes& b) { putI32(b, kDir + 104, 1 << 20); }},
        {"slot 3 position negative", [](Bytes& b) { putI32(b, kDir + 208, -5); }},
        {"slot 3 position past the end", [](Bytes& b) { putI32(b, kDir + 208, 1 << 20); }},
        {"slot 1 check byte wrong", [](Bytes& b) { b[kDir + 1] = 0x01; }},
        {"two entries with order 2", [](Bytes& b) { b[kDir + 103] = 2; }},
        {"data length one short", [](Bytes& b) { putI32(b, 4, static_cast<std::int32_t>(kDataLength) - 1); }},
        {"tag place without T", [](Bytes& b) { b[38 + 500 + 100] = 'X'; }},
    };
    return list;
}

// d.dsk is the disk each test damages. o.dsk is a sound one-track disk that merges use as the base
// or as the added disk. s.wav is the 400-byte track an add appends.
struct Files {
    TempDir dir;
    std::string disk = dir.file("d.dsk");
    std::string other = dir.file("o.dsk");
    std::string wav = dir.file("s.wav");
    Bytes single = audio(400, 0x52, 7);
    OpenResult sound;  // what the program held before the file was damaged

    // sound is read before any damage, so every rewrite gets the intact header and entries and
    // only a check of the file itself can find the damage.
    Files() {
        writeFile(disk, makeDisk(kTracks));
        writeFile(other, makeDisk({{audio(50, 0x41, 9), 10, 0, "x", "", "x.wav", 1}}));
        writeFile(wav, single);
        sound = openDisk(disk);
    }
};

// The new entry gets the 'D' marker, the single file's first byte 0x52 as its check byte, type 10
// and its 400-byte size.
AddInput addInput(const Files& f) {
    AddInput in;
    in.diskPath = f.disk;
    in.singlePath = f.wav;
    in.header = f.sound.header;
    in.entries = f.sound.entries;
    in.single.setMarker('D');
    in.single.setCheckByte(f.single[0]);
    in.single.setTypeCode(10);
    in.single.setSize(static_cast<std::int32_t>(f.single.size()));
    in.seconds = 2;
    return in;
}

// Each rewrite, run against a damaged file; true when it refused.
using Rewrite = std::function<bool(Files&, const std::string& damagedPath)>;

// A merge counts as refused when checkMerge or mergeDisk fails, since the damaged disk can be its
// base or its added disk.
const std::vector<std::pair<const char*, Rewrite>>& rewrites() {
    static const std::vector<std::pair<const char*, Rewrite>> list = {
        {"add", [](Files& f, const std::string&) { return !addTrack(addInput(f)).ok(); }},
        {"merge into it",
         [](Files& f, const std::string&) {
             auto c = checkMerge(f.disk, f.other, 3);
             return !c.ok() ||
                    !mergeDisk({f.disk, f.other, f.sound.header, f.sound.entries, c.addedHeader}).ok();
         }},
        {"merge it into another",
         [](Files& f, const std::string&) {
             auto base = openDisk(f.other);
             auto c = checkMerge(f.other, f.disk, 1);
             return !c.ok() || !mergeDisk({f.other, f.disk, base.header, base.entries, c.addedHeader}).ok();
         }},
        {"delete",
         [](Files& f, const std::string&) {
             return !deleteTrack({f.disk, f.sound.header, f.sound.entries, 3}).ok();
         }},
        {"directory write-back",
         [](Files& f, const std::string&) {
             DiskHeader h = f.sound.header;
             h.setVolumeTitle("NEW");
             return !saveDirectory({f.disk, h, f.sound.entries}).ok();
         }},
        {"directory and tag",
         [](Files& f, const std::string&) {
             // Slot 3's tag as read before the damage, unchanged, so only the gate can stop the
             // write.
             std::vector<TrackTagWrite> tags{{3, f.sound.tags[2]}};
             return !saveDirectory({f.disk, f.sound.header, f.sound.entries, tags}).ok();
         }},
        {"tag write",
         [](Files& f, const std::string&) {
             return !writeTrackTag({f.disk, 3, f.sound.entries[2], f.sound.tags[2]}).ok();
         }},
    };
    return list;
}

}  // namespace

// Every damage is crossed with every rewrite on fresh files. Unchanged bytes and unchanged names
// show that neither the disk nor a temporary file was written.
TEST(DamagedDisk, EveryRewriteRefusesItAndWritesNothing) {
    for (const auto& damage : damages()) {
        for (const auto& item : rewrites()) {
            SCOPED_TRACE(std::string(damage.name) + " / " + item.first);
            Files f;
            ASSERT_TRUE(f.sound.ok());
            Bytes bad = readFile(f.disk);
            damage.apply(bad);
            writeFile(f.disk, bad);
            // Guards the damage list itself: a damage that verifyDisk accepted would make the
            // refusal prove nothing.
            ASSERT_FALSE(verifyDisk(f.disk).consistent());
            const Bytes other = readFile(f.other);
            auto before = f.dir.names();
            EXPECT_TRUE(item.second(f, f.disk));
            EXPECT_EQ(readFile(f.disk), bad);
            EXPECT_EQ(readFile(f.other), other);
            EXPECT_EQ(f.dir.names(), before);
        }
    }
}

// With slot 2's size set to −1, the first violation verifyDisk names is the text every refusal
// must carry. The tag write is checked only for its status.
TEST(DamagedDisk, TheRefusalCarriesTheFirstBrokenRule) {
    Files f;
    Bytes bad = readFile(f.disk);
    putI32(bad, kDir + 104, -1);
    writeFile(f.disk, bad);
    const std::string expected = verifyDisk(f.disk).violations.front().what;

    auto add = addTrack(addInput(f));
    EXPECT_EQ(add.status, AddStatus::Damaged);
    EXPECT_EQ(add.problem.what, expected);
    auto del = deleteTrack({f.disk, f.sound.header, f.sound.entries, 1});
    EXPECT_EQ(del.status, DeleteStatus::Damaged);
    EXPECT_EQ(del.problem.what, expected);
    auto save = saveDirectory({f.disk, f.sound.header, f.sound.entries});
    EXPECT_EQ(save.status, SaveStatus::Damaged);
    EXPECT_FALSE(save.problemInChange);
    EXPECT_EQ(save.problem.what, expected);
    auto tag = writeTrackTag({f.disk, 3, f.sound.entries[2], f.sound.tags[2]});
    EXPECT_EQ(tag.status, TagWriteStatus::Damaged);
    // Here d.dsk is the added disk. addedHeader comes from a checkMerge whose own result is
    // ignored, so AddedDamaged is mergeDisk's own verdict.
    auto merged = mergeDisk({f.other, f.disk, openDisk(f.other).header, openDisk(f.other).entries,
                             checkMerge(f.other, f.disk, 1).addedHeader});
    EXPECT_EQ(merged.status, MergeStatus::AddedDamaged);
    EXPECT_EQ(merged.problem.what, expected);

    // An added disk whose counts mean nothing is damaged, not empty or too big.
    for (int count : {0, 11}) {
        // Only the count byte changes. Both 0 and 11 must read as a damaged added disk, not as
        // nothing to add or as too many tracks.
        bad = makeDisk(kTracks);
        bad[3] = static_cast<std::uint8_t>(count);
        writeFile(f.disk, bad);
        EXPECT_EQ(checkMerge(f.other, f.disk, 1).status, MergeStatus::AddedDamaged) << count;
    }
}

// Renaming slot 3 and copying the title into its tag must change exactly the entry at kDir + 200
// and the tag at 638, in one rewrite.
TEST(SaveDirectory, WritesTheDirectoryAndATagInOneRewrite) {
    Files f;
    const Bytes original = readFile(f.disk);
    struct stat was {};
    ASSERT_EQ(::stat(f.disk.c_str(), &was), 0);
    auto entries = f.sound.entries;
    entries[2].setTitle("new");
    std::vector<TrackTagWrite> tags{{3, f.sound.tags[2]}};
    copyTitleToTag(entries[2], tags[0].tag);
    auto r = saveDirectory({f.disk, f.sound.header, entries, tags});
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << " " << r.error.text();

    Bytes expected = original;
    std::copy(entries[2].raw.begin(), entries[2].raw.end(), expected.begin() + kDir + 200);
    std::copy(tags[0].tag.raw.begin(), tags[0].tag.raw.end(), expected.begin() + 38 + 500 + 100);
    EXPECT_EQ(readFile(f.disk), expected);
    // A new file took the old one's place: the old inode is gone.
    struct stat now {};
    ASSERT_EQ(::stat(f.disk.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    auto reopened = openDisk(f.disk);
    EXPECT_EQ(reopened.tags[2].title(), "new");
}

// Each case makes one field of the entries in memory disagree with the file, for example slot 1's
// order 2 becoming 1, a repeat of slot 2's. problemInChange marks the request, not the file, as
// wrong.
TEST(SaveDirectory, RefusesMemoryThatNoLongerMatchesTheFile) {
    struct Case {
        const char* name;
        std::function<void(std::vector<TrackEntry>&)> drift;
    } cases[] = {
        {"a lost order number", [](auto& e) { e[0].setOrderNumber(1); }},
        {"another position", [](auto& e) { e[1].setPosition(e[1].position() + 1); }},
        {"another size", [](auto& e) { e[2].setSize(e[2].size() - 1); }},
        {"another check byte", [](auto& e) { e[1].setCheckByte(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        const Bytes original = readFile(f.disk);
        auto entries = f.sound.entries;
        c.drift(entries);
        auto r = saveDirectory({f.disk, f.sound.header, entries});
        EXPECT_EQ(r.status, SaveStatus::Damaged);
        EXPECT_TRUE(r.problemInChange);
        EXPECT_EQ(readFile(f.disk), original);
    }
    // A record to write without its "TAG" would leave a tagged track untagged.
    Files f;
    const Bytes original = readFile(f.disk);
    auto r = writeTrackTag({f.disk, 3, f.sound.entries[2], Id3Tag::cleared()});
    EXPECT_EQ(r.status, TagWriteStatus::Damaged);
    EXPECT_TRUE(r.problemInChange);
    EXPECT_EQ(readFile(f.disk), original);
}

// A fifo, a folder and a link to the fifo must refuse both calls and stay non-regular. stat
// follows the link, so for the link it checks the fifo.
TEST(ReplaceFile, OnlyRegularFilesAreReplaced) {
    TempDir dir;
    const std::string fifo = dir.file("fifo"), folder = dir.file("folder"), disk = dir.file("d.dsk");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    writeFile(disk, makeDisk(kTracks));
    const std::string linkToFifo = dir.file("to-fifo"), linkToDisk = dir.file("to-disk");
    ASSERT_EQ(::symlink(fifo.c_str(), linkToFifo.c_str()), 0);
    ASSERT_EQ(::symlink(disk.c_str(), linkToDisk.c_str()), 0);

    for (const auto& target : {fifo, folder, linkToFifo}) {
        SCOPED_TRACE(target);
        auto created = createDisk(target, "X");
        EXPECT_FALSE(created.ok);
        auto copied = copyWholeFile(disk, target);
        EXPECT_EQ(copied.status, CopyStatus::IoError);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
    // A link to a disk file is followed: the file changes, the link stays.
    ASSERT_TRUE(createDisk(linkToDisk, "X").ok);
    struct stat st {};
    ASSERT_EQ(::lstat(linkToDisk.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // 38 bytes is the header alone: an empty disk was written into d.dsk through the link.
    EXPECT_EQ(readFile(disk).size(), 38u);
}

TEST(DamagedDisk, AnEmptyDiskThatClaimsDataIsDamaged) {
    // No entries but 68 data bytes: the length matches the header, yet the
    // next track would go after bytes that no entry owns.
    Files f;
    Bytes bad = makeDisk({});
    // Data length 68 with 68 bytes after the header makes the size agree with 38 + 68 and no
    // entries, so the first rule broken is invariant 3.
    putI32(bad, 4, 68);
    bad.insert(bad.end(), 68, 0x55);
    writeFile(f.disk, bad);
    auto v = verifyDisk(f.disk);
    ASSERT_FALSE(v.consistent());
    EXPECT_EQ(v.violations.front().invariant, 3);

    AddInput in = addInput(f);
    in.entries = {};
    EXPECT_EQ(addTrack(in).status, AddStatus::Damaged);
    EXPECT_EQ(readFile(f.disk), bad);
}
