// Reading a disk file from arbitrary bytes: the header, the directory
// marker, the directory, the tags, the first track (read through in
// chunks), and the check of every invariant. Reading must never crash, hang
// or touch memory outside the input, and what it accepts must be usable.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/disk/DiskRead.h"
#include "core/disk/Records.h"

using namespace mivola::disk;
using mivola::io::MemorySource;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct SeedTrack {
    std::uint8_t first;
    std::size_t size;
    std::uint8_t type;
    std::uint8_t order;
};

Bytes makeDisk(const std::vector<SeedTrack>& tracks) {
    DiskHeader h;
    h.setMagic();
    h.setTrackCount(static_cast<std::uint8_t>(tracks.size()));
    std::int32_t length = 0;
    for (const auto& t : tracks) length += static_cast<std::int32_t>(t.size);
    h.setDataLength(length);
    h.setVolumeTitle("SEED");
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

void writeSeeds(const std::string& folder) {
    const std::vector<std::vector<SeedTrack>> disks = {
        {},
        {{0x52, 40, 10, 1}},
        {{0x52, 30, 10, 2}, {0xFF, 200, 62, 3}, {0x4D, 20, 30, 1}},
        {{0xFF, 150, 61, 1}, {0xFF, 140, 52, 2}},
        {{1, 10, 10, 1},
         {2, 10, 10, 2},
         {3, 10, 10, 3},
         {4, 10, 10, 4},
         {5, 10, 10, 5},
         {6, 10, 10, 6},
         {7, 10, 10, 7},
         {8, 10, 10, 8},
         {9, 10, 10, 9},
         {10, 10, 10, 10}},
    };
    int i = 0;
    for (const auto& d : disks) {
        Bytes b = makeDisk(d);
        std::ofstream(folder + "/seed" + std::to_string(i++) + ".dsk", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("MIVOLA_WRITE_SEEDS")) writeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource src(std::span(data, size));
    OpenResult r = readDisk(src, readingSink());
    if (r.ok()) {
        // An accepted disk is one the windows can show: at most ten rows,
        // every row 1..n has a track, and the first track lies in the file.
        if (r.count() > kMaxTracks || r.entries.size() != r.tags.size()) std::abort();
        for (int order = 1; order <= r.count(); ++order) {
            if (slotOfOrder(r.entries, order) == 0) std::abort();
        }
        if (r.count() > 0) {
            const auto& first = r.entries[static_cast<std::size_t>(r.firstSlot - 1)];
            if (first.position() < 1 || std::int64_t{first.position()} - 1 + first.size() > r.fileSize)
                std::abort();
        }
    }
    VerifyResult v = verifyDisk(src);
    // A disk that passes every invariant also opens.
    if (v.consistent() && !r.ok()) std::abort();
    return 0;
}
