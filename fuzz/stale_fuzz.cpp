// Delete, merge and the directory write-back given the directory of an
// earlier version of the disk than the file: what a window (or a script)
// holds when another writer changed the disk after it was read. Input: an
// operation byte, an outside-change byte, an argument byte, then the
// earlier disk.
//
// - operation % 3: 0 delete (argument: the order number), 1 merge of a small
//   disk, 2 write-back of the directory with a row moved (argument: the
//   row) and the volume title changed; bit 0x80: the caller gives the
//   snapshot of the file it read.
// - outside change % 4: none, a track added, the last track deleted, or the
//   volume title and a track's title changed, each by the core's own
//   operation on the fresh file.
//
// Whatever the input, the stale write is either refused with the file as
// the outside change left it, byte for byte, or leaves a disk that verify
// accepts with every track of that file still there (and the ones the
// operation adds or removes); given the snapshot, it is refused whenever
// the outside change replaced the file.
#include "RewriteFuzz.h"
#include "core/disk/DiskEdit.h"

using namespace rewritefuzz;

namespace {

const Bytes kSingle = [] {
    Bytes b(41, 0x33);
    b[0] = 0x52;
    return b;
}();

int countOf(std::span<const std::uint8_t> disk) { return disk.size() < 4 ? -1 : disk[3]; }

bool hasTitle(const std::string& path, const std::string& title) {
    const OpenResult r = openDisk(path);
    for (const auto& e : r.entries)
        if (e.title() == title) return true;
    return false;
}

// Another writer's change, made on the file as it is now; true when it
// replaced the file.
bool changeOutside(int kind, const std::string& path, const std::string& singlePath) {
    const Bytes now = readFile(path);
    DiskHeader header;
    std::vector<TrackEntry> entries = rawDirectory(now, header);
    switch (kind) {
        case 1: {
            AddInput in;
            in.diskPath = path;
            in.singlePath = singlePath;
            in.header = header;
            in.entries = entries;
            in.single.setMarker('D');
            in.single.setCheckByte(kSingle[0]);
            in.single.setTypeCode(10);
            in.single.setSize(static_cast<std::int32_t>(kSingle.size()));
            in.title = "OUT";
            in.seconds = 1;
            return addTrack(in).ok();
        }
        case 2:
            return deleteTrack({path, header, entries, static_cast<int>(entries.size())}).ok();
        case 3: {
            if (entries.empty()) return false;
            header.setVolumeTitle("OUTSIDE");
            entries[0].setTitle("OUT");
            return saveDirectory({path, header, entries}).ok();
        }
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) {
        const auto disks = seedDisks();
        int i = 0;
        for (std::uint8_t op : {0x00, 0x01, 0x02, 0x80, 0x81, 0x82}) {
            for (std::uint8_t edit : {0, 1, 2, 3}) {
                for (std::size_t d : {1, 3}) {
                    Bytes seed = {op, edit, 2};
                    seed.insert(seed.end(), disks[d].begin(), disks[d].end());
                    writeFile(std::string(dir) + "/seed" + std::to_string(i++), seed);
                }
            }
        }
        writeSeeds(dir, {0x00, 0x01, 0x01}, damagedDisks(), "damaged");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int op = data[0] & 0x7F;
    const bool withSnapshot = (data[0] & 0x80) != 0;
    const int edit = data[1] % 4;
    const int arg = data[2];
    const std::span<const std::uint8_t> earlier(data + 3, size - 3);

    const TempDir& dir = folder();
    dir.clear();
    const std::string path = dir.write("d.dsk", earlier);
    const std::string singlePath = dir.write("s.wav", kSingle);
    const std::string addedPath = dir.write("a.dsk", seedDisks()[0]);

    // What the caller read, before the other writer came.
    DiskHeader header;
    std::vector<TrackEntry> entries = rawDirectory(earlier, header);
    const DiskSnapshot read = openDisk(path).snapshot;

    const bool changed = changeOutside(edit, path, singlePath);
    const Bytes file = readFile(path);
    const bool outsideTrack = changed && edit == 1;

    bool ok = false;
    int delta = 0;
    const DiskSnapshot* expected = withSnapshot ? &read : nullptr;
    switch (op % 3) {
        case 0: {
            DeleteInput in{path, header, entries, arg % 12};
            in.expected = expected;
            ok = deleteTrack(in).ok();
            delta = -1;
            break;
        }
        case 1: {
            const MergeCheck c = checkMerge(path, addedPath, static_cast<int>(entries.size()));
            if (c.ok()) {
                MergeInput in{path, addedPath, header, entries, c.addedHeader};
                in.expected = expected;
                ok = mergeDisk(in).ok();
            }
            delta = 1;
            break;
        }
        default: {
            moveTrack(entries, arg % 11, arg & 0x40 ? MoveDirection::Up : MoveDirection::Down);
            header.setVolumeTitle("MINE");
            SaveInput in{path, header, entries};
            in.expected = expected;
            ok = saveDirectory(in).ok();
            delta = 0;
            break;
        }
    }
    const Bytes after = readFile(path);
    if (!ok) {
        require(after == file, "a refused stale write changed the file");
    } else {
        require(!(withSnapshot && changed), "a write over a file changed since its snapshot was not refused");
        require(whole(after), "a stale write left a damaged disk");
        require(countOf(after) == countOf(file) + delta, "a stale write lost or doubled a track of the file");
        if (outsideTrack) require(hasTitle(path, "OUT"), "the track added outside was lost");
    }
    for (const auto& name : dir.names()) {
        require(name == "d.dsk" || name == "s.wav" || name == "a.dsk", "a temporary or lock file stayed");
    }
    return 0;
}
