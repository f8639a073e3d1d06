// Adding a file as the last track of a disk made of the input. Input: four
// control bytes (the added file's size in two, its first byte, whether it
// is untagged MPEG that takes a provisional tag), then the disk file.
#include "RewriteFuzz.h"
#include "core/disk/DiskEdit.h"

using namespace rewritefuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) {
        writeDiskSeeds(dir, {0x40, 0x00, 0x52, 0x00}, {0x00, 0x01, 0xFF, 0x01}, seedDisks()[2]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::span<const std::uint8_t> before(data + 4, size - 4);
    const std::string path = placeDisk(before), singlePath = folder().file("s.bin");
    Bytes single(1 + (data[0] | (data[1] & 0x03) << 8), 0x33);
    single[0] = data[2];
    writeFile(singlePath, single);

    DiskHeader header;
    const std::vector<TrackEntry> entries = rawDirectory(before, header);
    const bool withTag = data[3] & 1;
    AddInput in;
    in.diskPath = path;
    in.singlePath = singlePath;
    in.header = header;
    in.entries = entries;
    in.single.setMarker('D');
    in.single.setCheckByte(single[0]);
    in.single.setTypeCode(withTag ? 52 : 10);
    in.single.setSize(static_cast<std::int32_t>(single.size()));
    in.title = "added";
    in.seconds = 2;
    in.provisionalTag = withTag ? ProvisionalTag::Yes : ProvisionalTag::No;

    const AddResult r = addTrack(in);
    const Bytes after = readFile(path);
    if (r.ok()) {
        require(whole(before), "a damaged disk was rewritten");
        require(whole(after), "the add left a damaged disk");
        const std::size_t dataEnd = kHeaderSize + static_cast<std::size_t>(header.dataLength());
        require(std::equal(before.begin() + kHeaderSize, before.begin() + dataEnd, after.begin() + kHeaderSize),
                "the add moved the old tracks");
    } else {
        require(std::equal(after.begin(), after.end(), before.begin(), before.end()),
                "a refused add changed the file");
    }
    require(readFile(singlePath) == single, "the add changed the added file");
    return 0;
}
