// Merging one disk into another, both made of the input. Input: two bytes
// (the length of the base disk, little-endian), the base disk, the added
// disk.
#include "RewriteFuzz.h"
#include "core/disk/DiskEdit.h"

using namespace rewritefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folderPath = std::getenv("MIVOLA_WRITE_SEEDS")) {
        const auto disks = seedDisks();
        int i = 0;
        // Eight seeds: bases 0, 1, 3 and 4, each paired with added disks 0 and 2.
        for (std::size_t a : {0, 1, 3, 4}) {
            for (std::size_t b : {0, 2}) {
                const Bytes& base = disks[a];
                // The base's length goes first, low byte then high byte, as LLVMFuzzerTestOneInput
                // reads it back to split the input.
                Bytes seed = {static_cast<std::uint8_t>(base.size()),
                              static_cast<std::uint8_t>(base.size() >> 8)};
                seed.insert(seed.end(), base.begin(), base.end());
                seed.insert(seed.end(), disks[b].begin(), disks[b].end());
                writeFile(std::string(folderPath) + "/seed" + std::to_string(i++), seed);
            }
        }
        // A damaged base, then a damaged disk to add.
        for (const auto& bad : damagedDisks()) {
            // Each damaged disk is used twice: once as the base with seed disk 0 added, and once
            // as the disk added to seed disk 1. i keeps counting, so no file name repeats.
            for (bool badBase : {true, false}) {
                const Bytes& base = badBase ? bad : disks[1];
                const Bytes& added = badBase ? disks[0] : bad;
                Bytes seed = {static_cast<std::uint8_t>(base.size()),
                              static_cast<std::uint8_t>(base.size() >> 8)};
                seed.insert(seed.end(), base.begin(), base.end());
                seed.insert(seed.end(), added.begin(), added.end());
                writeFile(std::string(folderPath) + "/damaged" + std::to_string(i++), seed);
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The stated length is clamped to what follows the two bytes. With 0xFFFF and 10 input bytes,
    // the base takes all 8 remaining bytes and the added disk is empty.
    const std::size_t split = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::span<const std::uint8_t> base(data + 2, split), added(data + 2 + split, size - 2 - split);
    const TempDir& dir = folder();
    dir.clear();
    const std::string basePath = dir.write("b.dsk", base), addedPath = dir.write("a.dsk", added);

    DiskHeader header;
    const std::vector<TrackEntry> entries = rawDirectory(base, header);
    const MergeCheck c = checkMerge(basePath, addedPath, static_cast<int>(entries.size()));
    MergeResult r;
    // mergeDisk runs only after checkMerge accepts both files, and it takes the added header that
    // checkMerge read.
    if (c.ok()) r = mergeDisk({basePath, addedPath, header, entries, c.addedHeader});
    const Bytes after = readFile(basePath);
    // A merge counts as done only when both the check and the merge succeeded. Otherwise the base
    // file must still match its input byte for byte.
    if (c.ok() && r.ok()) {
        require(whole(base), "a damaged base disk was rewritten");
        require(whole(added), "a damaged disk was merged");
        require(whole(after), "the merge left a damaged disk");
    } else {
        require(std::equal(after.begin(), after.end(), base.begin(), base.end()),
                "a refused merge changed the file");
    }
    // On success and on refusal alike, the added disk must be left exactly as it was.
    const Bytes addedAfter = readFile(addedPath);
    require(std::equal(addedAfter.begin(), addedAfter.end(), added.begin(), added.end()),
            "the merge changed the added disk");
    return 0;
}
