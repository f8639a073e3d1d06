// Deleting a track from a disk made of the input. Input: one control byte
// (the order number to delete), then the disk file.
#include "RewriteFuzz.h"
#include "core/disk/DiskEdit.h"

using namespace rewritefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) {
        // The control byte 0x01 deletes order 1 from every seed and every damaged disk; 0x03
        // deletes order 3 from the five-track disk.
        writeDiskSeeds(dir, {0x01}, {0x03}, seedDisks()[3]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> before(data + 1, size - 1);
    const std::string path = placeDisk(before);

    DiskHeader header;
    const std::vector<TrackEntry> entries = rawDirectory(before, header);
    // data[0] % 12 gives order numbers 0 to 11, so orders that no track of a disk has, such as 0,
    // are tried too.
    const DeleteResult r = deleteTrack({path, header, entries, data[0] % 12});
    const Bytes after = readFile(path);
    if (r.ok()) {
        require(whole(before), "a damaged disk was rewritten");
        require(whole(after), "the delete left a damaged disk");
        // r.slot counts from 1 into entries. A directory entry is 100 bytes: three entries fill
        // the last 300 bytes of seed disk 1. So deleting its 20-byte track must shrink the file by
        // 120 bytes.
        require(after.size() + 100 + static_cast<std::size_t>(entries[static_cast<std::size_t>(r.slot - 1)].size()) ==
                    before.size(),
                "the delete removed more or less than one track");
    } else {
        require(std::equal(after.begin(), after.end(), before.begin(), before.end()),
                "a refused delete changed the file");
    }
    // placeDisk emptied the folder first, so anything besides d.dsk was left by the delete.
    require(folder().names() == std::vector<std::string>{"d.dsk"}, "a temporary file stayed");
    return 0;
}
