// Writing a disk track's ID3v1 tag on a disk made of the input. Input: two
// control bytes (the slot, the genre), then the disk file.
#include "RewriteFuzz.h"
#include "core/disk/DiskEdit.h"

using namespace rewritefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) {
        writeDiskSeeds(dir, {0x01, 0x11}, {0x00, 0x05}, seedDisks()[2]);
    }
    return 0;
}

// Input layout: byte 0 picks the slot, byte 1 gives the genre and the tag mark, and the remaining
// bytes become d.dsk.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::span<const std::uint8_t> before(data + 2, size - 2);
    const std::string path = placeDisk(before);

    DiskHeader header;
    const std::vector<TrackEntry> entries = rawDirectory(before, header);
    // An empty directory leaves no track whose tag could be written, so the input is skipped.
    if (entries.empty()) return 0;
    // The slot is byte 0 modulo the entry count. For example, byte 7 with 3 entries picks
    // entries[1].
    const TrackEntry& e = entries[data[0] % entries.size()];
    Id3Tag tag = Id3Tag::cleared();
    // Bit 0x80 of byte 1 leaves the tag unmarked, so marked and unmarked tags both reach
    // writeTrackTag. The whole byte is still used as the genre.
    if (!(data[1] & 0x80)) tag.setTagMark();
    tag.setTitle("fuzzed");
    tag.setGenre(data[1]);

    const TagWriteResult r = writeTrackTag({path, header.trackCount(), e, tag});
    const Bytes after = readFile(path);
    if (r.ok()) {
        require(whole(before), "a damaged disk was rewritten");
        require(whole(after), "the tag write left a damaged disk");
        require(after.size() == before.size(), "the tag write changed the length");
        // On success only the kTagSize bytes at r.offset may change, and they must equal tag.raw.
        // Every other byte must match the input.
        for (std::size_t i = 0; i < after.size(); ++i) {
            const auto at = static_cast<std::int64_t>(i);
            if (at >= r.offset && at < r.offset + std::int64_t{kTagSize}) {
                require(after[i] == tag.raw[i - static_cast<std::size_t>(r.offset)], "the tag is not the one given");
            } else {
                require(after[i] == before[i], "the tag write changed a byte outside the tag");
            }
        }
    } else {
        require(std::equal(after.begin(), after.end(), before.begin(), before.end()),
                "a refused tag write changed the file");
    }
    // After either outcome, d.dsk must be the only file left in the folder.
    require(folder().names() == std::vector<std::string>{"d.dsk"}, "a temporary file stayed");
    return 0;
}
