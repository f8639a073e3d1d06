#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/disk/DiskRead.h"
#include "disk_fixture.h"

using namespace mivola::disk;
using mivola::io::MemorySource;
using namespace disktest;

namespace {

std::vector<Track> threeTracks() {
    return {{audio(10, 0x52, 1), 10, 0, "one", "A", "a.wav", 5},
            {audio(20, 0x4D, 2), 30, 0, "two", "B", "b.mid", 7},
            {audio(30, 0xFF, 3), 52, 0, "three", "C", "c.mp3", 9}};
}

OpenResult openBytes(const Bytes& b) {
    MemorySource src(b);
    return readDisk(src, readingSink());
}

}  // namespace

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

TEST(DiskOpen, MissingFileAndUnwritablePlayFolder) {
    TempDir dir;
    EXPECT_EQ(openDisk(dir.file("none.dsk")).status, OpenStatus::NotFound);
    writeFile(dir.file("d.dsk"), makeDisk(threeTracks()));
    auto r = openDisk(dir.file("d.dsk"), {dir.file("no/such/folder/dsk.pfn")});
    EXPECT_EQ(r.status, OpenStatus::IoError);
    EXPECT_EQ(r.error.number, ENOENT);
}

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
    EXPECT_EQ(readFile(dir.file("dsk.pfn")), tracks[0].bytes);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.dsk", "dsk.pfn", "victim"}));
}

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

TEST(TrackCopy, WritingOutReplacesALongerFileWhole) {
    TempDir dir;
    writeFile(dir.file("dsk.pfn"), audio(300, 0xFF));
    writeFile(dir.file("out.mp3"), Bytes(5000, 1));
    ASSERT_TRUE(copyWholeFile(dir.file("dsk.pfn"), dir.file("out.mp3")).ok());
    EXPECT_EQ(readFile(dir.file("out.mp3")), audio(300, 0xFF));
    EXPECT_EQ(copyWholeFile(dir.file("gone.pfn"), dir.file("out.mp3")).status, CopyStatus::NotFound);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dsk.pfn", "out.mp3"}));
}

TEST(Verify, ConsistentDiskHasNoViolationsAndEachDamageNamesItsInvariant) {
    auto tracks = threeTracks();
    tracks.push_back(taggedTrack(40, "T"));
    const Bytes sound = makeDisk(tracks);  // L = 228, directory at 266
    {
        MemorySource src(sound);
        EXPECT_TRUE(verifyDisk(src).consistent());
    }
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::vector<int> invariants;
    };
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
        Bytes b = sound;
        c.damage(b);
        MemorySource src(b);
        auto r = verifyDisk(src);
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
    auto tracks = threeTracks();
    tracks.push_back(taggedTrack(40, "T"));
    // L = 228; slots at 266, 366, 466, 566 (size at +4, position at +8);
    // slot 4 (type 62) starts at 99 and its tag at 138; the file is 666 bytes.
    const Bytes sound = makeDisk(tracks);
    struct Case {
        std::function<void(Bytes&)> damage;
        Violation want;  // what is compared: all but `what`
        const char* what;
    };
    auto v = [](Problem p, int invariant, int slot = 0, std::int64_t a = 0, std::int64_t b = 0,
                std::int64_t c = 0, std::int64_t d = 0) {
        Violation out;
        out.invariant = invariant;
        out.problem = p;
        out.slot = slot;
        out.a = a;
        out.b = b;
        out.c = c;
        out.d = d;
        return out;
    };
    using P = Problem;
    const std::vector<Case> cases = {
        {[](Bytes& b) { b.resize(20); }, v(P::ShorterThanHeader, 5, 0, 20),
         "the file is 20 bytes long, shorter than the 38-byte header"},
        {[](Bytes& b) { b[0] = 'X'; }, v(P::BadMagic, 1), "the magic is not \"DSK\""},
        {[](Bytes& b) { b[3] = 11; }, v(P::TooManyTracks, 2, 0, 11), "INCLUDENUM is 11, more than 10"},
        {[](Bytes& b) { putI32(b, 4, -1); }, v(P::NegativeDataLength, 3, 0, -1),
         "the data length is negative (-1)"},
        {[](Bytes& b) { b.push_back(0); }, v(P::DirectorySize, 2, 0, 4, 401),
         "INCLUDENUM is 4 but 401 bytes follow the data area"},
        {[](Bytes& b) { b[3] = 5; }, v(P::DirectorySize, 2, 0, 5, 400),
         "INCLUDENUM is 5 but 400 bytes follow the data area (4 entries)"},
        {[](Bytes& b) { b.push_back(0); }, v(P::FileSize, 5, 0, 667, 228, 4, 666),
         "the file is 667 bytes long, expected 38 + 228 + 100 x 4 = 666"},
        {[](Bytes& b) {
             b = makeDisk({});
             putI32(b, 4, 68);
             b.insert(b.end(), 68, 0x55);
         },
         v(P::DataWithoutEntries, 3, 0, 68), "the data length is 68 but there are no entries"},
        {[](Bytes& b) { b[266 + 4] = 11; }, v(P::SizesDoNotAddUp, 3, 0, 228, 229),
         "the data length is 228 but the entries' sizes add up to 229"},
        {[](Bytes& b) { putI32(b, 366 + 4, -1); }, v(P::NegativeSize, 4, 2, -1),
         "slot 2 has a negative size (-1)"},
        {[](Bytes& b) { b[366 + 8] = 50; }, v(P::WrongPosition, 4, 2, 50, 49),
         "slot 2 has position 50, expected 49"},
        {[](Bytes& b) { b[466] = 'E'; }, v(P::NoEntryMarker, 6, 3, 'E'),
         "slot 3 begins with byte 69 instead of \"D\""},
        {[](Bytes& b) { b[466 + 3] = 9; }, v(P::OrderOutOfRange, 7, 3, 9, 4),
         "slot 3 has order number 9, outside 1..4"},
        {[](Bytes& b) { b[466 + 3] = 1; }, v(P::OrderRepeated, 7, 3, 1),
         "order number 1 appears more than once (again in slot 3)"},
        {[](Bytes& b) { b[466 + 3] = 1; }, v(P::OrderMissing, 7, 0, 3), "no entry has order number 3"},
        {[](Bytes& b) { putI32(b, 566 + 8, 0); }, v(P::FirstByteOutside, 8, 4, -1),
         "slot 4's first byte (offset -1) lies outside the file"},
        {[](Bytes& b) { b[266 + 1] = 0; }, v(P::CheckByteMismatch, 8, 1, 0, 0x52),
         "slot 1 has check byte 0 but its first byte is 82"},
        {[](Bytes& b) { b[138] = 'X'; }, v(P::TagMissing, 9, 4, 62, 'X', 138),
         "slot 4 (type 62) has byte 88 instead of \"T\" at its tag's offset 138"},
    };
    std::set<Problem> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = sound;
        c.damage(b);
        MemorySource src(b);
        auto r = verifyDisk(src);
        ASSERT_TRUE(r.opened);
        auto found = std::find_if(r.violations.begin(), r.violations.end(),
                                  [&](const Violation& x) { return x.problem == c.want.problem; });
        ASSERT_NE(found, r.violations.end());
        EXPECT_EQ(found->invariant, c.want.invariant);
        EXPECT_EQ(found->slot, c.want.slot);
        EXPECT_EQ(found->a, c.want.a);
        EXPECT_EQ(found->b, c.want.b);
        EXPECT_EQ(found->c, c.want.c);
        EXPECT_EQ(found->d, c.want.d);
        EXPECT_EQ(found->what, c.what);
        // The sentence follows from the values alone.
        EXPECT_EQ(violationText(*found), c.what);
        covered.insert(c.want.problem);
    }
    EXPECT_EQ(covered.size(), static_cast<std::size_t>(Problem::TagMissing) + 1) << "a kind without a case";
}
