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
#include "RewriteFuzz.h"

using namespace mivola::disk;
using mivola::io::MemorySource;

namespace {

using rewritefuzz::Bytes;
using rewritefuzz::makeDisk;
using rewritefuzz::SeedTrack;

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
