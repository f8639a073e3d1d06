/*
 * Checks how disks are read: openDisk and readDisk load the header, entries and tags and copy the
 * first track to play into a play file; copyTrackOut and copyWholeFile copy bytes to a target;
 * verifyDisk lists every broken rule. Each test builds a disk with makeDisk, damages single bytes
 * at known offsets, and reads it from a temporary folder or from memory. The refusal tests check
 * the values each status carries, and the verify tests check each problem's invariant number, its
 * values and its English sentence.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/disk/DiskRead.h"
#include "disk_fixture.h"

using namespace mivola::disk;
using mivola::io::MemorySource;
using namespace disktest;

namespace {

// Tracks of 10, 20 and 30 bytes give L = 60, so the directory starts at 98 with slots at 98, 198
// and 298 and a 398-byte file. Orders 1 to 3 follow the slots, and the seconds 5 + 7 + 9 add up to
// 21.
std::vector<Track> threeTracks() {
    return {{audio(10, 0x52, 1), 10, 0, "one", "A", "a.wav", 5},
            {audio(20, 0x4D, 2), 30, 0, "two", "B", "b.mid", 7},
            {audio(30, 0xFF, 3), 52, 0, "three", "C", "c.mp3", 9}};
}

// Reads a disk held in memory, so no file or folder is needed.
OpenResult openBytes(const Bytes& b) {
    MemorySource src(b);
    return readDisk(src, readingSink());
}

// The three tracks and a tagged one: L = 228; the entries at 266, 366, 466
// and 566 (size at +4, position at +8); slot 4 (type 62) starts at offset 99
// and its tag at 138; the file is 666 bytes.
Bytes soundDiskWithTag() {
    // The tagged track adds 40 + 128 = 168 bytes, taking L from 60 to 228.
    auto tracks = threeTracks();
    tracks.push_back(taggedTrack(40, "T"));
    return makeDisk(tracks);
}

// verify on a copy of sound with the damage done to it.
VerifyResult verifyDamaged(const Bytes& sound, const std::function<void(Bytes&)>& damage) {
    Bytes b = sound;
    damage(b);
    MemorySource src(b);
    return verifyDisk(src);
}

}  // namespace

// With nothing to play no play file is made, so the folder still holds e.dsk alone.
TEST(DiskOpen, EmptyDiskIsTheHeaderAlone) {
    TempDir dir;
    writeFile(dir.file("e.dsk"), makeDisk({}, "EMPTY"));
    auto r = openDisk(dir.file("e.dsk"), {dir.file("dsk.pfn")});
    ASSERT_EQ(r.status, OpenStatus::Ok);
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(r.fileSize, 38);
    EXPECT_EQ(r.activeTrack, 0);
    EXPECT_FALSE(r.playFileWritten);
    EXPECT_EQ(r.header.volumeTitle(), "EMPTY");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"e.dsk"});
}

// Slots 1 to 3 carry orders 2, 3 and 1, so the track played first lies in slot 3 and the play file
// holds its 30 bytes.
TEST(DiskOpen, PermutedOrderPlaysTheTrackWithOrderOneWhateverItsSlot) {
    auto tracks = threeTracks();
    tracks[0].order = 2;
    tracks[1].order = 3;
    tracks[2].order = 1;
    TempDir dir;
    writeFile(dir.file("p.dsk"), makeDisk(tracks));
    auto r = openDisk(dir.file("p.dsk"), {dir.file("dsk.pfn")});
    ASSERT_EQ(r.status, OpenStatus::Ok);
    EXPECT_EQ(r.firstSlot, 3);
    EXPECT_EQ(r.activeTrack, 1);
    EXPECT_EQ(r.totalSeconds, 21);
    EXPECT_EQ(readFile(dir.file("dsk.pfn")), tracks[2].bytes);
}

// The second track's tag starts at byte 50 of its data, right after its audio. An 'X' there yields
// one warning for slot 2 with the byte found and a cleared tag for that slot, yet the disk still
// opens.
TEST(DiskOpen, TagsAreReadAndAMissingTagOnlyWarns) {
    auto good = taggedTrack(50, "GOOD");
    auto bad = taggedTrack(50, "BAD", 5);
    bad.bytes[50] = 'X';  // the tag place lacks "T"
    auto r = openBytes(makeDisk({good, bad}));
    ASSERT_EQ(r.status, OpenStatus::Ok);
    EXPECT_TRUE(r.tags[0].hasTagMark());
    EXPECT_EQ(r.tags[0].title(), "GOOD");
    ASSERT_EQ(r.tagWarnings.size(), 1u);
    EXPECT_EQ(r.tagWarnings[0].slot, 2);
    EXPECT_EQ(r.tagWarnings[0].byteFound, 'X');
    EXPECT_EQ(r.tags[1], Id3Tag::cleared());
}

// Each case damages the 398-byte disk and expects a status, the byte found, markerOffsetPlusOne as
// q = L + 39, and firstSlot or missingOrder. A q or extra of 0 leaves that value unchecked.
TEST(DiskOpen, DamagedFilesAreRefusedAtTheirCheckWithItsValues) {
    const Bytes sound = makeDisk(threeTracks());  // L = 60
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        OpenStatus status;
        std::int64_t q;  // L + 39 for the marker check
        int byte;
        int extra;  // firstSlot or missingOrder
    };
    const std::vector<Case> cases = {
        {"magic", [](Bytes& b) { b[2] = 'X'; }, OpenStatus::BadMagic, 0, 0, 0},
        {"marker", [](Bytes& b) { b[98] = 'Q'; }, OpenStatus::NoDirectoryMarker, 99, 'Q', 0},
        {"file ends before the marker", [](Bytes& b) { b.resize(90); }, OpenStatus::NoDirectoryMarker, 99, 0,
         0},
        {"data length past the end", [](Bytes& b) { b[4] = 200; }, OpenStatus::NoDirectoryMarker, 239, 0, 0},
        {"negative data length",
         [](Bytes& b) {
             // Bytes 4 to 7 become 0xFFFFFFDA, which is −38 little-endian, so q = −38 + 39 = 1.
             b[4] = 0xDA;
             b[5] = b[6] = b[7] = 0xFF;
         },  // -38: offset 0 is "D"
         OpenStatus::NoDirectoryMarker, 1, 0, 0},
        {"more than ten tracks", [](Bytes& b) { b[3] = 11; }, OpenStatus::TooManyTracks, 99, 0, 0},
        {"no order one", [](Bytes& b) { b[98 + 3] = 4; }, OpenStatus::NoFirstTrack, 99, 0, 0},
        {"first track's check byte", [](Bytes& b) { b[38] = 0x11; }, OpenStatus::FirstTrackCheck, 99, 0x11,
         1},
        {"first track past the end",
         [](Bytes& b) {
             // Slot 1's size bytes at 102 and 103 make it 0x7FFF = 32767, far past the 398-byte
             // file, while 0x52, the track's first byte, is still the byte found.
             b[98 + 4] = 0xFF;
             b[98 + 5] = 0x7F;
         },
         OpenStatus::FirstTrackRange, 99, 0x52, 1},
        {"order two missing", [](Bytes& b) { b[198 + 3] = 3; }, OpenStatus::MissingOrder, 99, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = sound;
        c.damage(b);
        auto r = openBytes(b);
        EXPECT_EQ(r.status, c.status);
        if (c.q) {
            EXPECT_EQ(r.markerOffsetPlusOne, c.q);
        }
        EXPECT_EQ(r.byteFound, c.byte);
        if (c.status == OpenStatus::MissingOrder) {
            EXPECT_EQ(r.missingOrder, c.extra);
            EXPECT_TRUE(r.playFileWritten);  // the first track was copied before the rows were filled
        } else if (c.extra) {
            EXPECT_EQ(r.firstSlot, c.extra);
        }
    }
}

// A play file in a folder that does not exist fails as IoError carrying ENOENT.
TEST(DiskOpen, MissingFileAndUnwritablePlayFolder) {
    TempDir dir;
    EXPECT_EQ(openDisk(dir.file("none.dsk")).status, OpenStatus::NotFound);
    writeFile(dir.file("d.dsk"), makeDisk(threeTracks()));
    auto r = openDisk(dir.file("d.dsk"), {dir.file("no/such/folder/dsk.pfn")});
    EXPECT_EQ(r.status, OpenStatus::IoError);
    EXPECT_EQ(r.error.number, ENOENT);
}

// dsk.pfn starts as a link to a 500-byte victim. Copying slot 3 must put a file of its 30 bytes in
// the link's place and leave the victim untouched.
TEST(TrackCopy, ReplacesTheTargetWholeAndNeverFollowsALink) {
    auto tracks = threeTracks();
    auto entries = entriesFor(tracks);
    TempDir dir;
    writeFile(dir.file("d.dsk"), makeDisk(tracks));
    writeFile(dir.file("victim"), Bytes(500, 0xAA));
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("dsk.pfn").c_str()), 0);

    auto r = copyTrackOut(dir.file("d.dsk"), entries[2], dir.file("dsk.pfn"));
    ASSERT_TRUE(r.ok()) << r.error.text();
    EXPECT_EQ(readFile(dir.file("dsk.pfn")), tracks[2].bytes);
    EXPECT_EQ(readFile(dir.file("victim")), Bytes(500, 0xAA));

    // A shorter track over the longer play file leaves exactly its bytes.
    ASSERT_TRUE(copyTrackOut(dir.file("d.dsk"), entries[0], dir.file("dsk.pfn")).ok());
    // A 10-byte track over the 30-byte play file leaves no old bytes behind, and no temporary file
    // remains.
    EXPECT_EQ(readFile(dir.file("dsk.pfn")), tracks[0].bytes);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.dsk", "dsk.pfn", "victim"}));
}

// Slot 2's entry with check byte 0x99 meets a first byte of 0x4D. It is refused while reading the
// source, and the refusal carries both bytes.
TEST(TrackCopy, RefusalsCarryTheirValues) {
    auto tracks = threeTracks();
    auto entries = entriesFor(tracks);
    TempDir dir;
    const std::string disk = dir.file("d.dsk"), play = dir.file("dsk.pfn");
    writeFile(disk, makeDisk(tracks));

    TrackEntry wrong = entries[1];
    wrong.setCheckByte(0x99);
    auto r = copyTrackOut(disk, wrong, play);
    EXPECT_EQ(r.status, CopyStatus::CheckMismatch);
    EXPECT_EQ(r.byteFound, 0x4D);
    EXPECT_EQ(r.checkByte, 0x99);
    EXPECT_EQ(r.step, CopyStep::ReadSource);

    TrackEntry beyond = entries[1];
    beyond.setSize(100000);
    // A size of 100000 lies past the disk; the refusal comes before any write, so no play file is
    // created.
    EXPECT_EQ(copyTrackOut(disk, beyond, play).status, CopyStatus::OutOfRange);
    EXPECT_FALSE(std::filesystem::exists(play));

    // The copy made when the single file closes reads the track whatever the
    // header says; the play-file copy refuses a header without tracks.
    Bytes b = makeDisk(tracks);
    b[3] = 0;
    writeFile(disk, b);
    EXPECT_EQ(copyTrackOut(disk, entries[1], play).status, CopyStatus::BadHeader);
    EXPECT_TRUE(copyTrackOut(disk, entries[1], play, HeaderCheck::Skip).ok());
    EXPECT_EQ(copyTrackOut(dir.file("gone.dsk"), entries[1], play).status, CopyStatus::NotFound);
    // The messages number the steps: 1 reading the disk, 2 writing the target.
    EXPECT_EQ(stepNumber(r.step), 1);
    auto nowhere = copyTrackOut(disk, entries[1], dir.file("no/folder/x"), HeaderCheck::Skip);
    EXPECT_EQ(nowhere.status, CopyStatus::IoError);
    EXPECT_EQ(nowhere.error.number, ENOENT);
    EXPECT_EQ(nowhere.step, CopyStep::WriteTarget);
    EXPECT_EQ(stepNumber(nowhere.step), 2);
}

// A 5000-byte target overwritten from a 300-byte source must end up exactly those 300 bytes.
TEST(TrackCopy, WritingOutReplacesALongerFileWhole) {
    TempDir dir;
    writeFile(dir.file("dsk.pfn"), audio(300, 0xFF));
    writeFile(dir.file("out.mp3"), Bytes(5000, 1));
    ASSERT_TRUE(copyWholeFile(dir.file("dsk.pfn"), dir.file("out.mp3")).ok());
    EXPECT_EQ(readFile(dir.file("out.mp3")), audio(300, 0xFF));
    EXPECT_EQ(copyWholeFile(dir.file("gone.pfn"), dir.file("out.mp3")).status, CopyStatus::NotFound);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dsk.pfn", "out.mp3"}));
}

// One broken byte can break several rules, so each case expects the whole list of invariant
// numbers in the order verifyDisk reports them.
TEST(Verify, ConsistentDiskHasNoViolationsAndEachDamageNamesItsInvariant) {
    const Bytes sound = soundDiskWithTag();  // L = 228, directory at 266
    {
        MemorySource src(sound);
        EXPECT_TRUE(verifyDisk(src).consistent());
    }
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::vector<int> invariants;
    };
    // Each expected position is the previous entry's position plus its size. Slot 1's size 11
    // makes slot 2 expect 50, not its 49. Moving slot 2 to 50 breaks slot 2 and slot 3 (expecting
    // 70, holding 69), and slot 2's check byte then meets another first byte. Order 1 in slot 3
    // repeats slot 1's order and leaves 3 missing.
    const std::vector<Case> cases = {
        {"magic", [](Bytes& b) { b[0] = 'X'; }, {1}},
        {"count one too high", [](Bytes& b) { b[3] = 5; }, {2, 5}},
        {"stray bytes at the end", [](Bytes& b) { b.push_back(0); }, {2, 5}},
        {"data length vs sizes", [](Bytes& b) { b[266 + 4] = 11; }, {3, 4}},
        {"position chain", [](Bytes& b) { b[366 + 8] = 50; }, {4, 4, 8}},
        {"marker", [](Bytes& b) { b[466] = 'E'; }, {6}},
        {"order numbers", [](Bytes& b) { b[466 + 3] = 1; }, {7, 7}},
        {"check byte", [](Bytes& b) { b[266 + 1] = 0; }, {8}},
        {"tag place", [](Bytes& b) { b[266 - 128] = 'X'; }, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = verifyDamaged(sound, c.damage);
        ASSERT_TRUE(r.opened);
        std::vector<int> got;
        for (const auto& v : r.violations) got.push_back(v.invariant);
        EXPECT_EQ(got, c.invariants);
    }
}

// The windows describe a damaged disk from the kind of problem and its
// values, the tool prints the English: both come from the same fields, so
// each kind is checked for every value it carries and for its sentence.
TEST(Verify, EachProblemCarriesItsValuesAndItsEnglishSentence) {
    const Bytes sound = soundDiskWithTag();
    using P = Problem;
    // Worked values: 667 against 38 + 228 + 100 × 4 = 666. Positions count from 1, so position 0
    // is offset −1. Slot 4's tag lies at 98 + 40 = 138.
    struct Case {
        std::function<void(Bytes&)> damage;
        Violation want;
    };
    // A case: the damage, the values, the sentence.
    // clang-format off
    const std::vector<Case> cases = {
        {[](Bytes& b) { b.resize(20); },
         {.invariant = 5, .problem = P::ShorterThanHeader, .a = 20,
          .what = "the file is 20 bytes long, shorter than the 38-byte header"}},
        {[](Bytes& b) { b[0] = 'X'; },
         {.invariant = 1, .problem = P::BadMagic,
          .what = "the magic is not \"DSK\""}},
        {[](Bytes& b) { b[3] = 11; },
         {.invariant = 2, .problem = P::TooManyTracks, .a = 11,
          .what = "INCLUDENUM is 11, more than 10"}},
        {[](Bytes& b) { putI32(b, 4, -1); },
         {.invariant = 3, .problem = P::NegativeDataLength, .a = -1,
          .what = "the data length is negative (-1)"}},
        {[](Bytes& b) { b.push_back(0); },
         {.invariant = 2, .problem = P::DirectorySize, .a = 4, .b = 401,
          .what = "INCLUDENUM is 4 but 401 bytes follow the data area"}},
        {[](Bytes& b) { b[3] = 5; },
         {.invariant = 2, .problem = P::DirectorySize, .a = 5, .b = 400,
          .what = "INCLUDENUM is 5 but 400 bytes follow the data area (4 entries)"}},
        {[](Bytes& b) { b.push_back(0); },
         {.invariant = 5, .problem = P::FileSize, .a = 667, .b = 228, .c = 4, .d = 666,
          .what = "the file is 667 bytes long, expected 38 + 228 + 100 x 4 = 666"}},
        {[](Bytes& b) { b = makeDisk({}); putI32(b, 4, 68); b.insert(b.end(), 68, 0x55); },
         {.invariant = 3, .problem = P::DataWithoutEntries, .a = 68,
          .what = "the data length is 68 but there are no entries"}},
        {[](Bytes& b) { b[266 + 4] = 11; },
         {.invariant = 3, .problem = P::SizesDoNotAddUp, .a = 228, .b = 229,
          .what = "the data length is 228 but the entries' sizes add up to 229"}},
        {[](Bytes& b) { putI32(b, 366 + 4, -1); },
         {.invariant = 4, .problem = P::NegativeSize, .slot = 2, .a = -1,
          .what = "slot 2 has a negative size (-1)"}},
        {[](Bytes& b) { b[366 + 8] = 50; },
         {.invariant = 4, .problem = P::WrongPosition, .slot = 2, .a = 50, .b = 49,
          .what = "slot 2 has position 50, expected 49"}},
        {[](Bytes& b) { b[466] = 'E'; },
         {.invariant = 6, .problem = P::NoEntryMarker, .slot = 3, .a = 'E',
          .what = "slot 3 begins with byte 69 instead of \"D\""}},
        {[](Bytes& b) { b[466 + 3] = 9; },
         {.invariant = 7, .problem = P::OrderOutOfRange, .slot = 3, .a = 9, .b = 4,
          .what = "slot 3 has order number 9, outside 1..4"}},
        {[](Bytes& b) { b[466 + 3] = 1; },
         {.invariant = 7, .problem = P::OrderRepeated, .slot = 3, .a = 1,
          .what = "order number 1 appears more than once (again in slot 3)"}},
        {[](Bytes& b) { b[466 + 3] = 1; },
         {.invariant = 7, .problem = P::OrderMissing, .a = 3,
          .what = "no entry has order number 3"}},
        {[](Bytes& b) { putI32(b, 566 + 8, 0); },
         {.invariant = 8, .problem = P::FirstByteOutside, .slot = 4, .a = -1,
          .what = "slot 4's first byte (offset -1) lies outside the file"}},
        {[](Bytes& b) { b[266 + 1] = 0; },
         {.invariant = 8, .problem = P::CheckByteMismatch, .slot = 1, .a = 0, .b = 0x52,
          .what = "slot 1 has check byte 0 but its first byte is 82"}},
        {[](Bytes& b) { b[138] = 'X'; },
         {.invariant = 9, .problem = P::TagMissing, .slot = 4, .a = 62, .b = 'X', .c = 138,
          .what = "slot 4 (type 62) has byte 88 instead of \"T\" at its tag's offset 138"}},
    };
    // clang-format on
    std::set<Problem> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want.what);
        auto r = verifyDamaged(sound, c.damage);
        ASSERT_TRUE(r.opened);
        // One damage can raise several violations, so the one of the wanted kind is looked up.
        // Fields a case leaves out must equal the Violation's defaults.
        auto found = std::find_if(r.violations.begin(), r.violations.end(),
                                  [&](const Violation& x) { return x.problem == c.want.problem; });
        ASSERT_NE(found, r.violations.end());
        EXPECT_EQ(found->invariant, c.want.invariant);
        EXPECT_EQ(found->slot, c.want.slot);
        EXPECT_EQ(found->a, c.want.a);
        EXPECT_EQ(found->b, c.want.b);
        EXPECT_EQ(found->c, c.want.c);
        EXPECT_EQ(found->d, c.want.d);
        EXPECT_EQ(found->what, c.want.what);
        // The sentence follows from the values alone.
        EXPECT_EQ(violationText(*found), c.want.what);
        covered.insert(c.want.problem);
    }
    // Passes only when the cases cover as many distinct kinds as TagMissing's value plus one. With
    // TagMissing as the last kind counted from zero, a kind without a case fails here.
    EXPECT_EQ(covered.size(), static_cast<std::size_t>(Problem::TagMissing) + 1) << "a kind without a case";
}
