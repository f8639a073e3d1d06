#pragma once
// Shared by the fuzz targets of the rewrites (add, merge, delete, the
// directory write-back, the tag write). A rewrite works on files, so each
// input is written to a file in a private folder (on tmpfs where there is
// one, so that the flushes cost nothing) and the operation runs on it.
//
// What every rewrite target checks, besides the sanitizers:
// - a refused or failed rewrite leaves every file byte for byte as it was;
// - a rewrite that succeeds was given a whole disk and leaves a whole one;
// - no temporary file stays in the folder.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "../tests/support/AudioFixtures.h"
#include "../tests/support/TempDir.h"
#include "core/disk/DiskRead.h"
#include "core/disk/Records.h"
#include "core/io/ByteSource.h"

namespace rewritefuzz {

using namespace mivola::disk;
// Files, bytes and the folder come from the test kit.
using mivola::fixtures::Bytes;
using mivola::fixtures::readFile;
using mivola::fixtures::TempDir;
using mivola::fixtures::writeFile;

inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "rewrite fuzz: %s\n", what);
        std::abort();
    }
}

struct SeedTrack {
    std::uint8_t first;
    std::size_t size;
    std::uint8_t type;
    std::uint8_t order;
};

// A whole disk of the given tracks; tagged types end in a "TAG" record.
inline Bytes makeDisk(const std::vector<SeedTrack>& tracks, const char* title = "SEED") {
    DiskHeader h;
    h.setMagic();
    h.setTrackCount(static_cast<std::uint8_t>(tracks.size()));
    std::int32_t length = 0;
    for (const auto& t : tracks) length += static_cast<std::int32_t>(t.size);
    h.setDataLength(length);
    h.setVolumeTitle(title);
    Bytes out(h.raw.begin(), h.raw.end());
    for (const auto& t : tracks) {
        Bytes data(t.size, 0x55);
        data[0] = t.first;
        if (type::isTaggedMpeg(t.type) && t.size >= kTagSize) {
            Id3Tag tag = Id3Tag::cleared();
            tag.setTagMark();
            tag.setTitle("tag");
            std::copy(tag.raw.begin(), tag.raw.end(), data.end() - kTagSize);
        }
        out.insert(out.end(), data.begin(), data.end());
    }
    std::int32_t pos = 39;
    for (const auto& t : tracks) {
        TrackEntry e;
        e.setMarker('D');
        e.setCheckByte(t.first);
        e.setTypeCode(t.type);
        e.setOrderNumber(t.order);
        e.setSize(static_cast<std::int32_t>(t.size));
        e.setPosition(pos);
        e.setSeconds(3);
        e.setTitle("title");
        e.setSourceName("a.mp3");
        out.insert(out.end(), e.raw.begin(), e.raw.end());
        pos += static_cast<std::int32_t>(t.size);
    }
    return out;
}

// The seed disks every rewrite target starts from.
inline std::vector<Bytes> seedDisks() {
    return {
        makeDisk({{0x52, 40, 10, 1}}),
        makeDisk({{0x52, 30, 10, 2}, {0xFF, 200, 62, 3}, {0x4D, 20, 30, 1}}),
        makeDisk({{0xFF, 150, 61, 1}, {0xFF, 140, 52, 2}}),
        makeDisk({{1, 10, 10, 1}, {2, 10, 10, 2}, {3, 10, 10, 3}, {4, 10, 10, 4}, {5, 10, 10, 5}}),
        makeDisk({}),
    };
}

// Seeds as files: the control bytes a target expects, then the disk.
inline void writeSeeds(const char* folder, const Bytes& prefix, const std::vector<Bytes>& disks,
                       const std::string& name = "seed") {
    int i = 0;
    for (const auto& d : disks) {
        Bytes b = prefix;
        b.insert(b.end(), d.begin(), d.end());
        writeFile(std::string(folder) + "/" + name + std::to_string(i++), b);
    }
}

// Disks every rewrite must refuse: cut short, an impossible count, a
// negative size, a wrong check byte.
inline std::vector<Bytes> damagedDisks() {
    const Bytes sound = seedDisks()[1];
    const std::size_t dir = sound.size() - 300;
    std::vector<Bytes> out(4, sound);
    out[0].resize(out[0].size() - 3);
    out[1][3] = 11;
    std::fill_n(out[2].begin() + static_cast<std::ptrdiff_t>(dir + 104), 4, 0xFF);
    out[3][dir + 101] ^= 0x20;
    return out;
}

// A private folder for the run, removed at exit: on tmpfs where there is
// one, so that the flushes of the rewrites cost nothing.
inline const TempDir& folder() {
    static const TempDir dir([] {
        struct stat st {};
        return ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)
                   ? std::string("/dev/shm")
                   : std::filesystem::temp_directory_path().string();
    }());
    return dir;
}

// The seeds of a target that rewrites one disk: every seed disk and every
// damaged disk behind the target's usual control bytes, and one more disk
// behind other control bytes.
inline void writeDiskSeeds(const char* dir, const Bytes& control, const Bytes& otherControl,
                           const Bytes& otherDisk) {
    writeSeeds(dir, control, seedDisks());
    writeSeeds(dir, control, damagedDisks(), "damaged");
    writeSeeds(dir, otherControl, {otherDisk}, "other");
}

// The input's disk as the file the rewrite works on, alone in the folder.
inline std::string placeDisk(std::span<const std::uint8_t> disk) {
    folder().clear();
    return folder().write("d.dsk", disk);
}

inline bool whole(const std::string& path) { return verifyDisk(path).consistent(); }
inline bool whole(std::span<const std::uint8_t> bytes) {
    mivola::io::MemorySource src(bytes);
    return verifyDisk(src).consistent();
}

// The directory as stored (no checks): what a window holding this disk
// would have in memory. Empty when the header cannot say where it is.
inline std::vector<TrackEntry> rawDirectory(std::span<const std::uint8_t> disk, DiskHeader& header) {
    std::vector<TrackEntry> out;
    if (disk.size() < kHeaderSize) return out;
    std::copy_n(disk.begin(), kHeaderSize, header.raw.begin());
    const int n = std::min<int>(header.trackCount(), kMaxTracks);
    const std::int64_t at = static_cast<std::int64_t>(kHeaderSize) + header.dataLength();
    for (int i = 0; i < n; ++i) {
        const std::int64_t from = at + i * static_cast<std::int64_t>(kEntrySize);
        if (from < 0 ||
            from + static_cast<std::int64_t>(kEntrySize) > static_cast<std::int64_t>(disk.size())) {
            out.clear();
            return out;
        }
        TrackEntry e;
        std::copy_n(disk.begin() + from, kEntrySize, e.raw.begin());
        out.push_back(e);
    }
    return out;
}

}  // namespace rewritefuzz
