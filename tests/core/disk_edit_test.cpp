/*
 * Tests creating a disk, adding, deleting and merging tracks, saving the directory and writing a
 * track's tag by comparing the file each leaves with the bytes the fixture's makeDisk builds for
 * the expected tracks. Each operation takes the header and entries held in memory, as load() reads
 * them through openDisk. Every refusal must leave the file byte for byte as it was and put no
 * other file beside it. The layout the tests rely on is a 38-byte header, then the track data,
 * then 100 bytes of directory per track at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskRead.h"
#include "disk_fixture.h"

using namespace mivola::disk;
using namespace disktest;

namespace {

// Track i has 10 + 7 × (seedBase + i) audio bytes, and its first byte is 0x40 + seed with seed =
// seedBase + i + 1. So tracksOf(6, 4) continues tracksOf(4), starting at 38 bytes and first byte
// 0x45.
std::vector<Track> tracksOf(int n, int seedBase = 0) {
    std::vector<Track> out;
    for (int i = 0; i < n; ++i) {
        auto seed = static_cast<std::uint8_t>(seedBase + i + 1);
        out.push_back({audio(static_cast<std::size_t>(10 + 7 * (seedBase + i)),
                             static_cast<std::uint8_t>(0x40 + seed), seed),
                       10, 0, std::string("t").append(std::to_string(seedBase + i + 1)), "a", "x.wav",
                       static_cast<std::int16_t>(i + 1)});
    }
    return out;
}

// The probe's slot 0 for a file: what the add copies into the new entry.
TrackEntry singleEntry(const Bytes& file, std::uint8_t type, const std::string& name) {
    // The check byte and the size come from the file itself, which is how the add notices a file
    // that changed since the probe.
    TrackEntry e;
    e.setMarker('D');
    e.setCheckByte(file[0]);
    e.setTypeCode(type);
    e.setSize(static_cast<std::int32_t>(file.size()));
    e.setMedia(0, 44);
    e.setMedia(1, 64);
    e.setMedia(2, 1);
    e.setSourceName(name);
    return e;
}

struct OpenDisk {
    DiskHeader header;
    std::vector<TrackEntry> entries;
};

// EXPECT rather than ASSERT, since a helper returning a value cannot stop the test; a failed open
// is reported and the test runs on.
OpenDisk load(const std::string& path) {
    auto r = openDisk(path);
    EXPECT_TRUE(r.ok()) << static_cast<int>(r.status);
    return {r.header, r.entries};
}

}  // namespace

// The 5000 bytes are longer than an empty disk, so an exact match with makeDisk shows the file is
// cut down to the new header. The mode and name checks show it keeps 0640 and leaves no other
// file.
TEST(DiskCreate, WritesTheEmptyHeaderOverALongerFileKeepingItsPermissions) {
    TempDir dir;
    const std::string path = dir.file("n.dsk");
    writeFile(path, Bytes(5000, 1));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto r = createDisk(path, "ボリューム");
    ASSERT_TRUE(r.ok) << r.error.text();
    Bytes expected = makeDisk({}, "ボリューム");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(r.header.raw, DiskHeader(headerFor({}, "ボリューム")).raw);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"n.dsk"});
}

// With no tracks, data starts right after the 38-byte header, at position 39, and the file becomes
// header, 300 bytes and one 100-byte entry.
TEST(DiskAdd, ToAnEmptyDiskGivesPosition39AndTheExactLayout) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk"), wav = dir.file("song.wav"), play = dir.file("dsk.pfn");
    writeFile(disk, makeDisk({}, "VOL"));
    Bytes file = audio(300, 0x52, 9);
    writeFile(wav, file);

    AddInput in;
    in.diskPath = disk;
    in.singlePath = wav;
    in.header = headerFor({}, "NEW TITLE");  // a title edited and not yet written
    in.single = singleEntry(file, 10, "song.wav");
    in.title = "あいうえおかきくけこさしすせそ";  // 30 bytes: no zero byte left
    in.artist = "Artist";
    in.seconds = 5;
    in.playFilePath = play;
    auto r = addTrack(in);
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << r.error.text();

    Track t{file, 10, 1, in.title, "Artist", "song.wav", 5};
    Bytes expected = makeDisk({t}, "NEW TITLE");
    // makeDisk writes its own entry, so the expected last 100 bytes are replaced by an entry
    // carrying the probe's media values, which the add copies in.
    TrackEntry e = entryFor(t, 1, 39);
    e.setMedia(1, 64);
    e.setMedia(2, 1);
    std::copy(e.raw.begin(), e.raw.end(), expected.end() - 100);
    EXPECT_EQ(readFile(disk), expected);
    EXPECT_EQ(readFile(disk).size(), 38u + 300 + 100);
    EXPECT_EQ(r.entry, e);
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(r.header.trackCount(), 1);
    EXPECT_EQ(r.header.dataLength(), 300);
    EXPECT_EQ(r.tag, Id3Tag::cleared());
    EXPECT_EQ(readFile(play), file);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.dsk", "dsk.pfn", "song.wav"}));
}

// The 128-byte provisional tag is appended to the 400 bytes, so the size becomes 528 and type code
// 52 becomes 62.
TEST(DiskAdd, ProvisionalTagRaisesTypeAndSizeAndFollowsTheBytes) {
    TempDir dir;
    auto base = tracksOf(2);
    const std::string disk = dir.file("d.dsk"), mp3 = dir.file("x.mp3"), play = dir.file("dsk.pfn");
    writeFile(disk, makeDisk(base));
    Bytes file = audio(400, 0xFF, 7);
    writeFile(mp3, file);
    auto open = load(disk);

    AddInput in;
    in.diskPath = disk;
    in.singlePath = mp3;
    in.header = open.header;
    in.entries = open.entries;
    in.single = singleEntry(file, 52, "x.mp3");
    in.title = "Title";
    in.artist = "Artist";
    in.seconds = 12;
    in.provisionalTag = ProvisionalTag::Yes;
    in.playFilePath = play;
    auto r = addTrack(in);
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << r.error.text();

    EXPECT_EQ(r.single.typeCode(), 62);
    EXPECT_EQ(r.single.size(), 528);
    EXPECT_EQ(r.entry.typeCode(), 62);
    EXPECT_EQ(r.entry.size(), 528);
    // The new track follows both base tracks, 10 + 17 bytes, so its position is 27 + 39 = 66 and
    // it takes order number 3.
    EXPECT_EQ(r.entry.position(),
              static_cast<std::int32_t>(base[0].bytes.size() + base[1].bytes.size() + 39));
    EXPECT_EQ(r.entry.orderNumber(), 3);

    // The expected ID3v1 tag is "TAG", then the title from byte 3 and the artist from byte 33,
    // zeros up to byte 126, and genre 255 last.
    Bytes tag = {'T', 'A', 'G', 'T', 'i', 't', 'l', 'e'};
    tag.resize(33, 0);
    for (char c : std::string("Artist")) tag.push_back(static_cast<std::uint8_t>(c));
    tag.resize(63 + 64, 0);
    tag.push_back(255);  // no genre: shown as "Unknown"
    ASSERT_EQ(tag.size(), 128u);
    EXPECT_EQ(Bytes(r.tag.raw.begin(), r.tag.raw.end()), tag);

    Bytes track = file;
    track.insert(track.end(), tag.begin(), tag.end());
    EXPECT_EQ(readFile(play), track);
    Track t{track, 62, 0, "Title", "Artist", "x.mp3", 12};
    auto all = base;
    all.push_back(t);
    Bytes expected = makeDisk(all);
    std::copy(r.entry.raw.begin(), r.entry.raw.end(), expected.end() - 100);
    EXPECT_EQ(readFile(disk), expected);
    // Reopening reads the appended tag back without warnings; tags[2] belongs to the third track,
    // the added one.
    auto reopened = openDisk(disk);
    ASSERT_TRUE(reopened.ok());
    EXPECT_TRUE(reopened.tagWarnings.empty());
    EXPECT_EQ(reopened.tags[2], r.tag);
}

// The file already ends in a tag (200 audio bytes and 128 tag bytes), so it keeps type 62 and its
// own tag, and its size stays 328.
TEST(DiskAdd, TaggedFileKeepsItsTypeAndTagAndAddsNoBytes) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk"), mp3 = dir.file("t.mp3");
    writeFile(disk, makeDisk({}));
    auto t = taggedTrack(200, "Tagged");
    writeFile(mp3, t.bytes);
    Id3Tag fileTag;
    std::copy(t.bytes.end() - 128, t.bytes.end(), fileTag.raw.begin());

    AddInput in;
    in.diskPath = disk;
    in.singlePath = mp3;
    in.header = headerFor({}, "VOL");
    in.single = singleEntry(t.bytes, 62, "t.mp3");
    in.singleTag = fileTag;
    in.seconds = 3;
    auto r = addTrack(in);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.entry.typeCode(), 62);
    EXPECT_EQ(r.entry.size(), 328);
    EXPECT_EQ(r.tag, fileTag);
    EXPECT_EQ(readFile(disk).size(), 38u + 328 + 100);
}

TEST(DiskAdd, RefusalsLeaveTheDiskAsItWas) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk"), wav = dir.file("s.wav");
    const Bytes original = makeDisk(tracksOf(2));
    Bytes file = audio(64, 0x52);
    writeFile(wav, file);
    // Rewrites the two-track original and builds an input that passes every check, so each case
    // differs from success by one change.
    auto good = [&] {
        writeFile(disk, original);
        auto open = load(disk);
        AddInput in;
        in.diskPath = disk;
        in.singlePath = wav;
        in.header = open.header;
        in.entries = {};
        in.single = singleEntry(file, 10, "s.wav");
        in.seconds = 1;
        return std::pair{in, open};
    };
    struct Case {
        const char* name;
        std::function<void(AddInput&, std::vector<TrackEntry>&)> change;
        AddStatus status;
    };
    const std::vector<Case> cases = {
        {"disk missing", [&](AddInput& in, auto&) { in.diskPath = dir.file("none.dsk"); },
         AddStatus::DiskNotFound},
        {"file missing", [&](AddInput& in, auto&) { in.singlePath = dir.file("none.wav"); },
         AddStatus::SingleNotFound},
        {"over 32767 seconds", [](AddInput& in, auto&) { in.seconds = 32768; }, AddStatus::SecondsOverflow},
        {"memory one track behind", [](AddInput&, auto& e) { e.pop_back(); }, AddStatus::CountMismatch},
        {"file grew since the probe", [](AddInput& in, auto&) { in.single.setSize(60); },
         AddStatus::SingleChanged},
        {"tag on a WAVE file", [](AddInput& in, auto&) { in.provisionalTag = ProvisionalTag::Yes; },
         AddStatus::TagNotAllowed},
        {"bad magic",
         [&](AddInput&, auto&) {
             // The magic is damaged on disk after the header was loaded, so only the add's own
             // read of the file can catch it.
             Bytes b = original;
             b[0] = 'X';
             writeFile(disk, b);
         },
         AddStatus::BadMagic},
    };
    // Each refusal must leave the disk unchanged and create no play file or other file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [in, open] = good();
        std::vector<TrackEntry> entries = open.entries;
        c.change(in, entries);
        in.entries = entries;
        Bytes before = readFile(disk);
        auto r = addTrack(in);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(readFile(disk), before);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.dsk", "s.wav"}));
    }

    // A full disk takes no eleventh track.
    writeFile(disk, makeDisk(tracksOf(10)));
    auto open = load(disk);
    AddInput in = good().first;
    // good() wrote the two-track original back, so the ten-track disk is written again to match
    // the ten held entries.
    writeFile(disk, makeDisk(tracksOf(10)));
    in.entries = open.entries;
    EXPECT_EQ(addTrack(in).status, AddStatus::DiskFull);
}

TEST(DiskDelete, FirstMiddleLastAndOnlyTrackGiveTheExactNewLayout) {
    // Order numbers 2, 3, 1 by slot, so closing the gap is visible.
    auto tracks = tracksOf(3);
    tracks[0].order = 2;
    tracks[1].order = 3;
    tracks[2].order = 1;
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        TempDir dir;
        const std::string disk = dir.file("d.dsk");
        writeFile(disk, makeDisk(tracks, "OLD"));
        auto open = load(disk);
        // The track is named by its order number, not its slot; r.slot reports where it was found,
        // e.g. order 3 in slot 2.
        DeleteInput in{disk, headerFor({}, "NEW"), open.entries,
                       tracks[static_cast<std::size_t>(slot - 1)].order};
        auto r = deleteTrack(in);
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << r.error.text();
        EXPECT_EQ(r.slot, slot);

        std::vector<Track> rest;
        for (int i = 0; i < 3; ++i) {
            if (i + 1 == slot) continue;
            Track t = tracks[static_cast<std::size_t>(i)];
            // Order numbers above the deleted one close the gap: deleting slot 1 (order 2) turns
            // the remaining 3, 1 into 2, 1.
            if (t.order > in.activeTrack) --t.order;
            rest.push_back(t);
        }
        EXPECT_EQ(readFile(disk), makeDisk(rest, "NEW"));
        EXPECT_EQ(r.entries, entriesFor(rest));
        EXPECT_EQ(r.header.raw, headerFor(rest, "NEW").raw);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"d.dsk"});
    }

    TempDir dir;
    writeFile(dir.file("one.dsk"), makeDisk(tracksOf(1)));
    auto open = load(dir.file("one.dsk"));
    // Deleting the only track leaves exactly an empty disk.
    auto r = deleteTrack({dir.file("one.dsk"), open.header, open.entries, 1});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readFile(dir.file("one.dsk")), makeDisk({}));
}

TEST(DiskDelete, RefusalsCarryTheByteAndChangeNothing) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk");
    auto tracks = tracksOf(3);
    const Bytes original = makeDisk(tracks);
    writeFile(disk, original);
    auto open = load(disk);

    // Order 4 names no track on a three-track disk.
    EXPECT_EQ(deleteTrack({disk, open.header, open.entries, 4}).status, DeleteStatus::NoSuchTrack);

    auto entries = open.entries;
    // A held check byte unlike the disk's is refused, and byteFound reports the byte actually
    // there, the track's first byte.
    entries[1].setCheckByte(0x01);
    auto r = deleteTrack({disk, open.header, entries, 2});
    EXPECT_EQ(r.status, DeleteStatus::CheckMismatch);
    EXPECT_EQ(r.byteFound, tracks[1].bytes[0]);

    // A middle track whose size swallows the rest of the data area.
    entries = open.entries;
    // The held size becomes 17 + 24 = 41, which reaches past the end of the data.
    entries[1].setSize(entries[1].size() + static_cast<std::int32_t>(tracks[2].bytes.size()));
    r = deleteTrack({disk, open.header, entries, 2});
    EXPECT_EQ(r.status, DeleteStatus::BadAfter);
    EXPECT_EQ(r.byteFound, tracks[1].bytes[0]);

    // A second track that claims to start in the header.
    entries = open.entries;
    entries[1].setPosition(39);
    // The check byte matches what lies at 39, so only the position test can refuse this entry.
    entries[1].setCheckByte(tracks[0].bytes[0]);
    EXPECT_EQ(deleteTrack({disk, open.header, entries, 2}).status, DeleteStatus::BadBefore);

    EXPECT_EQ(readFile(disk), original);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"d.dsk"});
}

TEST(DiskMerge, FourAndSixMakeTenInPlayOrderAndElevenIsRefused) {
    TempDir dir;
    const std::string base = dir.file("b.dsk"), added = dir.file("a.dsk");
    auto baseTracks = tracksOf(4);
    auto addedTracks = tracksOf(6, 4);
    // The last added track carries an ID3 tag, which the merge reports in addedTags[5].
    addedTracks.back() = taggedTrack(30, "mp3", 77);
    // The added disk was reordered: its order survives after the base tracks.
    for (int i = 0; i < 6; ++i) addedTracks[static_cast<std::size_t>(i)].order = 6 - i;
    writeFile(base, makeDisk(baseTracks, "BASE"));
    writeFile(added, makeDisk(addedTracks, "ADDED"));
    auto open = load(base);

    // The third argument is the base's track count as held in memory.
    auto check = checkMerge(base, added, open.header.trackCount());
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.baseCount, 4);
    EXPECT_EQ(check.addedCount, 6);
    EXPECT_EQ(check.total, 10);
    auto r = mergeDisk({base, added, open.header, open.entries, check.addedHeader});
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << r.error.text();

    auto all = baseTracks;
    // Added tracks keep their own order shifted past the base's four, so 6 … 1 become 10 … 5.
    for (auto t : addedTracks) {
        t.order += 4;
        all.push_back(t);
    }
    EXPECT_EQ(readFile(base), makeDisk(all, "BASE"));
    EXPECT_EQ(r.entries, entriesFor(all));
    EXPECT_TRUE(r.addedTags[5].hasTagMark());

    // The total uses the count passed, not the file's 4: 5 + 6 = 11 is over ten.
    auto over = checkMerge(dir.file("b.dsk"), added, 5);
    EXPECT_EQ(over.status, MergeStatus::TooManyTracks);
    EXPECT_EQ(over.total, 11);
}

TEST(DiskMerge, IntoAnEmptyDiskAndWithItself) {
    TempDir dir;
    const std::string empty = dir.file("e.dsk"), other = dir.file("o.dsk");
    auto tracks = tracksOf(3);
    tracks[0].order = 3;
    tracks[1].order = 2;
    tracks[2].order = 1;
    writeFile(empty, makeDisk({}, "E"));
    writeFile(other, makeDisk(tracks, "O"));
    auto open = load(empty);
    // A held count of 0 matches the empty base.
    auto check = checkMerge(empty, other, 0);
    ASSERT_TRUE(check.ok());
    ASSERT_TRUE(mergeDisk({empty, other, open.header, open.entries, check.addedHeader}).ok());
    // Positions and order numbers stay as they were; only the title is ours.
    EXPECT_EQ(readFile(empty), makeDisk(tracks, "E"));

    open = load(other);
    // Merged with itself, the added orders shift by its own 3, so 3 2 1 becomes 3 2 1 6 5 4.
    check = checkMerge(other, other, 3);
    ASSERT_TRUE(check.ok());
    ASSERT_TRUE(mergeDisk({other, other, open.header, open.entries, check.addedHeader}).ok());
    auto doubled = tracks;
    for (auto t : tracks) {
        t.order += 3;
        doubled.push_back(t);
    }
    EXPECT_EQ(readFile(other), makeDisk(doubled, "O"));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"e.dsk", "o.dsk"}));
}

TEST(DiskMerge, RefusalsInOrderLeaveTheBaseDiskUntouched) {
    TempDir dir;
    const std::string base = dir.file("b.dsk"), added = dir.file("a.dsk");
    const Bytes baseBytes = makeDisk(tracksOf(2));
    writeFile(base, baseBytes);
    auto open = load(base);

    EXPECT_EQ(checkMerge(base, dir.file("none.dsk"), 2).status, MergeStatus::AddedNotFound);
    writeFile(added, makeDisk({}));
    // The base is missing and the added disk is empty; BaseNotFound shows the base is looked at
    // before the added disk's count.
    EXPECT_EQ(checkMerge(dir.file("none.dsk"), added, 2).status, MergeStatus::BaseNotFound);
    EXPECT_EQ(checkMerge(base, added, 2).status, MergeStatus::AddedEmpty);
    Bytes bad = makeDisk(tracksOf(1));
    // Byte 1 belongs to the magic as well.
    bad[1] = 'Z';
    writeFile(added, bad);
    EXPECT_EQ(checkMerge(base, added, 2).status, MergeStatus::AddedBadMagic);

    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;  // on the added disk below: L = 174, directory at 212
        MergeStatus status;
        int slot;
        int byte;
    };
    const std::vector<Case> cases = {
        {"no directory marker", [](Bytes& b) { b[212] = 'd'; }, MergeStatus::AddedNoDirectory, 0, 'd'},
        {"directory cut short", [](Bytes& b) { b.resize(250); }, MergeStatus::AddedTruncated, 0, 0},
        {"tag place lacks T", [](Bytes& b) { b[212 - 128] = 'X'; }, MergeStatus::AddedTagMissing, 4, 'X'},
        {"first data byte", [](Bytes& b) { b[38] = 0; }, MergeStatus::AddedFirstByte, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 45-byte track (10 + 7 × 5) and a 129-byte tagged one (1 + 128) make L = 174 and the
        // directory start at 38 + 174 = 212. The tag starts at 84, and its failed slot 4 counts
        // after the base's two tracks.
        auto addedTracks = tracksOf(1, 5);
        addedTracks.push_back(taggedTrack(1, "x"));
        Bytes b = makeDisk(addedTracks);
        c.damage(b);
        writeFile(added, b);
        auto check = checkMerge(base, added, 2);
        // checkMerge passes every case; these damages are found only by mergeDisk.
        ASSERT_TRUE(check.ok());
        auto r = mergeDisk({base, added, open.header, open.entries, check.addedHeader});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.failedSlot, c.slot);
        EXPECT_EQ(r.byteFound, c.byte);
        EXPECT_EQ(readFile(base), baseBytes);
    }

    // A base whose magic went bad after loading is refused by mergeDisk and left as it is.
    Bytes baseBad = baseBytes;
    baseBad[0] = 0;
    writeFile(base, baseBad);
    writeFile(added, makeDisk(tracksOf(1)));
    auto check = checkMerge(base, added, 2);
    EXPECT_EQ(mergeDisk({base, added, open.header, open.entries, check.addedHeader}).status,
              MergeStatus::BaseBadMagic);
    EXPECT_EQ(readFile(base), baseBad);
}

TEST(SaveDirectory, MovesChangeOnlyTheOrderNumberBytesAndTheTitle) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk");
    const Bytes original = makeDisk(tracksOf(4), "OLD");
    writeFile(disk, original);
    auto open = load(disk);
    std::vector<TrackEntry> entries = open.entries;

    // Slot 1 has no track above it and slot 4 none below, so both moves are refused.
    EXPECT_FALSE(moveTrack(entries, 1, MoveDirection::Up));
    EXPECT_FALSE(moveTrack(entries, 4, MoveDirection::Down));
    ASSERT_TRUE(moveTrack(entries, 2, MoveDirection::Up));    // 2 1 3 4
    ASSERT_TRUE(moveTrack(entries, 3, MoveDirection::Down));  // 2 1 4 3
    ASSERT_TRUE(moveTrack(entries, 1, MoveDirection::Down));  // 1 2 4 3
    DiskHeader h = open.header;
    h.setVolumeTitle("NEW");
    auto r = saveDirectory({disk, h, entries});
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << r.error.text();

    Bytes now = readFile(disk);
    ASSERT_EQ(now.size(), original.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] != original[i]) changed.push_back(i);
    }
    // The directory is the last 4 × 100 bytes, with the order byte at offset 3 of each entry.
    // Slots 1 and 2 end with their first numbers, so only slots 3 and 4 change.
    const std::size_t dir0 = original.size() - 400;
    // "NEW" over "OLD", then the order bytes of slots 3 and 4.
    EXPECT_EQ(changed, (std::vector<std::size_t>{8, 9, 10, dir0 + 203, dir0 + 303}));
    auto reopened = openDisk(disk);
    EXPECT_EQ(reopened.entries, entries);
}

TEST(SaveDirectory, ChecksRunInOrderAndNothingIsWrittenOnRefusal) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk");
    const Bytes sound = makeDisk(tracksOf(2));
    writeFile(disk, sound);
    auto open = load(disk);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        SaveStatus status;
        int byte;
    };
    // Byte 3 acts as the track count here: 0 gives EmptyDisk, and 3 disagrees with the two held
    // entries.
    const std::vector<Case> cases = {
        {"magic", [](Bytes& b) { b[0] = 'd'; }, SaveStatus::BadMagic, 0},
        {"empty", [](Bytes& b) { b[3] = 0; }, SaveStatus::EmptyDisk, 0},
        {"count", [](Bytes& b) { b[3] = 3; }, SaveStatus::CountMismatch, 0},
        {"marker", [](Bytes& b) { b.push_back(7); }, SaveStatus::NoDirectoryMarker,
         0x41},  // slot 1's check byte
        // 100 stray bytes: the "D" of the second entry lies where the
        // directory would begin when counted from the end.
        {"misplaced", [](Bytes& b) { b.insert(b.end(), 100, 0); }, SaveStatus::DirectoryMisplaced, 'D'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = sound;
        c.damage(b);
        writeFile(disk, b);
        auto r = saveDirectory({disk, open.header, open.entries});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.byteFound, c.byte);
        EXPECT_EQ(readFile(disk), b);
    }
    // A missing disk is refused as BadMagic, and the save does not create it.
    EXPECT_EQ(saveDirectory({dir.file("none.dsk"), open.header, open.entries}).status, SaveStatus::BadMagic);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.dsk")));
}

// A new disk has no tracks and no directory, and is sound: its title is
// written. A file with no tracks under a memory that holds some is not.
TEST(SaveDirectory, TheTitleOfADiskWithoutTracksIsWritten) {
    TempDir dir;
    const std::string disk = dir.file("new.dsk");
    ASSERT_TRUE(createDisk(disk, "OLD").ok);
    const Bytes before = readFile(disk);
    DiskHeader h = load(disk).header;
    h.setVolumeTitle("新しい題");
    auto r = saveDirectory({disk, h, {}});
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << r.error.text();
    Bytes expected = before;
    // Only the header from byte 8 on, where the title lies, differs from what createDisk wrote.
    std::copy(h.raw.begin() + 8, h.raw.end(), expected.begin() + 8);
    EXPECT_EQ(readFile(disk), expected);
    EXPECT_EQ(load(disk).header.volumeTitle(), "新しい題");

    // One held entry against a file without tracks is refused, and the file is left untouched.
    const std::vector<TrackEntry> held = {TrackEntry{}};
    EXPECT_EQ(saveDirectory({disk, h, held}).status, SaveStatus::EmptyDisk);
    EXPECT_EQ(readFile(disk), expected);
}

TEST(TagWrite, OverwritesOnlyAWholeTagInsideTheTrack) {
    TempDir dir;
    const std::string disk = dir.file("d.dsk");
    auto tracks = tracksOf(1);
    tracks.push_back(taggedTrack(100, "old"));
    const Bytes original = makeDisk(tracks);
    writeFile(disk, original);
    auto open = load(disk);
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle("new");
    tag.setGenre(17);

    auto r = writeTrackTag({disk, 2, open.entries[1], tag});
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.status);
    Bytes expected = original;
    std::copy(tag.raw.begin(), tag.raw.end(), expected.begin() + r.offset);
    EXPECT_EQ(readFile(disk), expected);
    // The tag follows the 38-byte header, the first track's 10 bytes and the tagged track's 100
    // audio bytes: 148.
    EXPECT_EQ(r.offset, 38 + 10 + 100);

    // A "T" in audio data that is not followed by "AG" is not a tag.
    Bytes lone = original;
    // Only the "A" after the "T" changes, leaving a lone "T" where the tag starts.
    lone[static_cast<std::size_t>(r.offset) + 1] = 'X';
    writeFile(disk, lone);
    auto refused = writeTrackTag({disk, 2, open.entries[1], tag});
    EXPECT_EQ(refused.status, TagWriteStatus::NoTag);
    EXPECT_EQ(refused.byteFound, 'T');
    // Slot 3 on a two-track disk is refused.
    EXPECT_EQ(writeTrackTag({disk, 3, open.entries[1], tag}).status, TagWriteStatus::CountMismatch);
    TrackEntry moved = open.entries[1];
    moved.setCheckByte(1);
    auto check = writeTrackTag({disk, 2, moved, tag});
    EXPECT_EQ(check.status, TagWriteStatus::CheckMismatch);
    // byteFound is the track's actual first byte, not the held check byte 1.
    EXPECT_EQ(check.byteFound, 0xFF);
    EXPECT_EQ(readFile(disk), lone);
}
