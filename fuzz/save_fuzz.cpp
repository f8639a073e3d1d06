// The directory write-back (with a tag in the same rewrite, as set-track
// --sync-tag does) on a disk made of the input. Input: two control bytes,
// then the disk file. The directory given is the one stored in the file,
// moved, retitled and now and then corrupted as memory might hold it.
#include "RewriteFuzz.h"
#include "core/disk/DiskEdit.h"

using namespace rewritefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) {
        writeDiskSeeds(dir, {0x02, 0x00}, {0x83, 0x01}, seedDisks()[1]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t op = data[0], arg = data[1];
    const std::span<const std::uint8_t> before(data + 2, size - 2);
    const std::string path = placeDisk(before);

    DiskHeader header;
    std::vector<TrackEntry> entries = rawDirectory(before, header);
    const int n = static_cast<int>(entries.size());
    if (n > 0) moveTrack(entries, op % 11, op & 0x10 ? MoveDirection::Up : MoveDirection::Down);
    if (op & 0x20) header.setVolumeTitle(std::string(arg % 31, 'v'));
    if ((op & 0x40) && n > 0) entries[arg % n].raw[arg % kEntrySize] ^= 0x01;
    std::vector<TrackTagWrite> tags;
    if ((op & 0x80) && n > 0) {
        TrackTagWrite t;
        t.slot = arg % n + 1;
        t.tag = Id3Tag::cleared();
        t.tag.setTagMark();
        entries[static_cast<std::size_t>(t.slot - 1)].setTitle("retitled");
        copyTitleToTag(entries[static_cast<std::size_t>(t.slot - 1)], t.tag);
        tags.push_back(t);
    }

    const SaveResult r = saveDirectory({path, header, entries, tags});
    const Bytes after = readFile(path);
    if (r.ok()) {
        require(whole(before), "a damaged disk was rewritten");
        require(whole(after), "the write-back left a damaged disk");
        require(after.size() == before.size(), "the write-back changed the length");
        // Only the volume title, the directory and the tags may differ.
        const std::int64_t dirAt = static_cast<std::int64_t>(before.size()) - n * std::int64_t{kEntrySize};
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i]) continue;
            const auto at = static_cast<std::int64_t>(i);
            bool allowed = (at >= 8 && at < 38) || at >= dirAt;
            for (const auto& t : tags) {
                const std::int64_t tagAt = tagOffset(entries[static_cast<std::size_t>(t.slot - 1)]);
                allowed = allowed || (at >= tagAt && at < tagAt + std::int64_t{kTagSize});
            }
            require(allowed, "the write-back changed a byte outside its fields");
        }
    } else {
        require(std::equal(after.begin(), after.end(), before.begin(), before.end()),
                "a refused write-back changed the file");
    }
    require(folder().names() == std::vector<std::string>{"d.dsk"}, "a temporary file stayed");
    return 0;
}
