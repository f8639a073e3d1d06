#include "core/disk/DiskEdit.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/disk/DiskRead.h"
#include "core/disk/DiskRewrite.h"

namespace mivola::disk {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

bool fitsInt32(std::int64_t v) { return v >= std::numeric_limits<std::int32_t>::min() && v <= kInt32Max; }

// A check's refusal: the operation's status says why.
template <class Result, class Status>
bool refuse(Result& res, Status status) {
    res.status = status;
    return false;
}

// The operation's result, ending with status.
template <class Result, class Status>
Result finish(Result& res, Status status) {
    res.status = status;
    return res;
}

// The gate's answer as an operation's status: Damaged or IoError unless the
// file is sound. True when it is.
template <class Result, class Status>
bool passedGate(Gate gate, Result& res, Status damaged, Status ioError) {
    if (gate != Gate::Sound) res.status = gate == Gate::Damaged ? damaged : ioError;
    return gate == Gate::Sound;
}

// Whether a whole ID3v1 record stands at `at`, the tag place of entry: "TAG"
// there, inside the track's own bytes and inside the file. A lone "T" in
// audio data, or a record reaching past the track, is not a tag, and only a
// tag is ever written over. byteFound: the first byte at `at`.
enum class TagPlace { Whole, Missing, ReadError };

TagPlace tagPlace(const io::ByteSource& src, const TrackEntry& entry, std::int64_t at,
                  std::uint8_t& byteFound, SysError& err) {
    std::uint8_t mark[3] = {};
    if (readExact(src, at, std::span(mark, 3), err) == ReadOutcome::Error) return TagPlace::ReadError;
    byteFound = mark[0];
    const bool whole = entry.size() >= static_cast<std::int32_t>(kTagSize) &&
                       at + static_cast<std::int64_t>(kTagSize) <= src.size();
    return mark[0] == 'T' && mark[1] == 'A' && mark[2] == 'G' && whole ? TagPlace::Whole : TagPlace::Missing;
}

// How a rewrite may start: under the disk's lock, on the file the caller
// read.
enum class Start { Ok, Busy, LockFailed, Failed };

// Takes (or checks) the lock, opens the old file and compares it with what
// the caller expects (changed). A failed open is the caller's error (err,
// openErrno): a file that is gone is said as missing, as it always was.
Start startRewrite(DiskRewrite& rewrite, const DiskSnapshot* expected, const DiskLock* held, SysError& err,
                   Difference& changed, int& openErrno) {
    switch (rewrite.lock(held, err)) {
        case LockStatus::Ok:
            break;
        case LockStatus::Busy:
            return Start::Busy;
        case LockStatus::IoError:
            return Start::LockFailed;
    }
    openErrno = rewrite.open(err);
    if (openErrno != 0) return Start::Failed;
    // A difference is held, not acted on yet: the operation's own checks of
    // the file speak first (a damaged file, a count that no longer matches
    // are said as such), and only a file that passes them and still is not
    // the one the caller read is refused as changed.
    changed = rewrite.differsFrom(expected);
    return Start::Ok;
}

// The entries the file's directory holds, from its snapshot.
std::vector<TrackEntry> entriesOf(const DiskSnapshot& snap) {
    std::vector<TrackEntry> out(snap.directory.size() / kEntrySize);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::copy_n(snap.directory.begin() + static_cast<std::ptrdiff_t>(i * kEntrySize), kEntrySize,
                    out[i].raw.begin());
    }
    return out;
}

// Whether the caller's entry is the file's but for what a caller may have
// changed in memory before the write: the order number (a move), the title
// and the artist. Every other byte (where the track lies, its size, check
// byte, type, play time, source name) must be the file's, or the new file
// would describe other bytes or drop an outside change.
bool sameButEdits(const TrackEntry& mine, const TrackEntry& file) {
    for (std::size_t i = 0; i < kEntrySize; ++i) {
        const bool editable = i == 3 || (i >= 17 && i < 77);
        if (!editable && mine.raw[i] != file.raw[i]) return false;
    }
    return true;
}

// Whether the caller's entries may be written over the file's directory:
// as many as the file has, slot for slot the same tracks. With a snapshot
// compared first, the edits are the caller's own; without one they may undo
// an outside title change, which only the snapshot can tell.
bool entriesMatchFile(std::span<const TrackEntry> mine, const DiskSnapshot& file) {
    const auto theirs = entriesOf(file);
    if (theirs.size() != mine.size()) return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (!sameButEdits(mine[i], theirs[i])) return false;
    }
    return true;
}

}  // namespace

// --- Creating ---------------------------------------------------------------

CreateResult createDisk(const std::string& path, std::string_view volumeTitle, const DiskSnapshot* expected,
                        const DiskLock* held) {
    CreateResult res;
    res.header.setMagic();
    res.header.setTrackCount(0);
    res.header.setDataLength(0);
    res.header.setVolumeTitle(volumeTitle);
    DiskLock own;
    switch (lockForWrite(path, held, own, res.error)) {
        case LockStatus::Ok:
            break;
        case LockStatus::Busy:
            res.status = CreateStatus::Busy;
            return res;
        case LockStatus::IoError:
            return res;
    }
    if (expected) {
        DiskSnapshot now;
        io::FileSource old;
        if (int e = old.open(path)) {
            if (e != ENOENT) {
                res.error = SysError::fromErrno(e, "open " + path);
                return res;
            }
        } else if (!snapshotOf(old.fd(), now, res.error)) {
            return res;
        }
        res.changed = compareSnapshots(*expected, now);
        if (res.changed != Difference::None) {
            res.status = CreateStatus::ChangedOutside;
            return res;
        }
    }
    NewFile plan;
    plan.write(0, res.header.raw);
    auto w = writeNewFile(path, Durability::Flush, LinkPolicy::Follow, plan);
    res.replaced = w.replaced;
    res.error = w.error;
    res.ok = w.ok();
    if (w.replaced) res.after = std::move(w.after);
    res.status = res.ok ? CreateStatus::Ok : CreateStatus::IoError;
    return res;
}

// --- Adding -----------------------------------------------------------------

AddResult prepareAdd(const AddInput& in) {
    AddResult res;
    const int n = static_cast<int>(in.entries.size()) + 1;
    res.slot = n;
    res.header = in.header;
    if (n > kMaxTracks) {
        res.status = AddStatus::DiskFull;
        return res;
    }
    const bool withTag = in.provisionalTag == ProvisionalTag::Yes;
    if (withTag && !type::isUntaggedMpeg(in.single.typeCode())) {
        res.status = AddStatus::TagNotAllowed;
        return res;
    }

    // Slot 0 takes the raise first, and the new entry copies slot 0.
    res.single = in.single;
    if (withTag) {
        if (std::int64_t{in.single.size()} + static_cast<std::int64_t>(kTagSize) > kInt32Max) {
            res.status = AddStatus::TooLarge;
            return res;
        }
        res.single.setTypeCode(static_cast<std::uint8_t>(in.single.typeCode() + type::kTagRaise));
        res.single.setSize(in.single.size() + static_cast<std::int32_t>(kTagSize));
    }

    TrackEntry& e = res.entry;
    e.setMarker(res.single.marker());
    e.setCheckByte(res.single.checkByte());
    e.setTypeCode(res.single.typeCode());
    e.setSize(res.single.size());
    for (int i = 0; i < 3; ++i) e.setMedia(i, res.single.media(i));
    std::copy_n(res.single.raw.begin() + 77, kSourceNameBytes, e.raw.begin() + 77);
    e.setOrderNumber(static_cast<std::uint8_t>(n));
    std::int64_t position = 39;
    if (n > 1) {
        const auto& prev = in.entries[static_cast<std::size_t>(n - 2)];
        position = std::int64_t{prev.position()} + prev.size();
    }
    if (!fitsInt32(position)) {
        res.status = AddStatus::TooLarge;
        return res;
    }
    e.setPosition(static_cast<std::int32_t>(position));
    if (in.seconds < std::numeric_limits<std::int16_t>::min() ||
        in.seconds > std::numeric_limits<std::int16_t>::max()) {
        res.status = AddStatus::SecondsOverflow;
        return res;
    }
    e.setSeconds(static_cast<std::int16_t>(in.seconds));
    e.setTitle(in.title);
    e.setArtist(in.artist);

    res.tag = Id3Tag::cleared();
    if (withTag) {
        res.tag.setTagMark();
        std::copy(e.titleField().begin(), e.titleField().end(), res.tag.titleField().begin());
        std::copy(e.artistField().begin(), e.artistField().end(), res.tag.artistField().begin());
    } else if (type::isTaggedMpeg(in.single.typeCode())) {
        res.tag = in.singleTag;
    }
    res.status = AddStatus::Ok;
    return res;
}

namespace {

// The play file holds the single file as the disk will hold it: its bytes
// and, with a provisional tag, the tag after them.
bool writeAddedPlayFile(const AddInput& in, const io::FileSource& single, AddResult& res) {
    const std::int64_t audioSize = in.single.size();
    NewFile plan;
    plan.copy(single, 0, 0, audioSize);
    if (in.provisionalTag == ProvisionalTag::Yes) plan.write(audioSize, res.tag.raw);
    auto w = writeNewFile(in.playFilePath, Durability::None, LinkPolicy::Replace, plan);
    res.error = w.error;
    res.playFileWritten = w.ok();
    return w.ok();
}

// The disk file as it is now: "DSK", the count memory holds, room for the
// new track within 32-bit sizes, and every rule of the format. Sets
// res.fileCount, and res.status when the file is refused.
bool checkDiskForAdd(const DiskRewrite& rewrite, const DiskHeader& fileHeader, AddResult& res) {
    if (!fileHeader.magicOk()) {
        return refuse(res, AddStatus::BadMagic);
    }
    res.fileCount = fileHeader.trackCount();
    if (res.fileCount + 1 != res.slot) {
        return refuse(res, AddStatus::CountMismatch);
    }
    if (fileHeader.dataLength() < 0) {
        return refuse(res, AddStatus::NegativeDataLength);
    }
    if (!fitsInt32(std::int64_t{fileHeader.dataLength()} + res.entry.size())) {
        return refuse(res, AddStatus::TooLarge);
    }
    return passedGate(rewrite.checkOld(res.problem, res.error), res, AddStatus::Damaged, AddStatus::IoError);
}

// The old data area stays where it is; the new track goes where the old
// directory began, and the whole directory follows it.
NewFile addPlan(const AddInput& in, const io::FileSource& single, std::int64_t oldLength,
                const AddResult& res) {
    const std::int64_t audioSize = in.single.size();
    const std::int64_t dataStart = static_cast<std::int64_t>(kHeaderSize) + oldLength;
    const std::int64_t dirStart = dataStart + res.entry.size();
    NewFile plan;
    plan.keepOld = dataStart;
    plan.write(0, res.header.raw);
    plan.copy(single, 0, dataStart, audioSize);
    if (in.provisionalTag == ProvisionalTag::Yes) plan.write(dataStart + audioSize, res.tag.raw);
    plan.writeEntries(dirStart, in.entries);
    plan.writeEntries(dirStart + static_cast<std::int64_t>(kEntrySize) * (res.slot - 1),
                      std::span(&res.entry, 1));
    plan.length = dirStart + static_cast<std::int64_t>(kEntrySize) * res.slot;
    return plan;
}

}  // namespace

AddResult addTrack(const AddInput& in) {
    AddResult res;
    if (!fileExists(in.diskPath)) return finish(res, AddStatus::DiskNotFound);
    if (!fileExists(in.singlePath)) return finish(res, AddStatus::SingleNotFound);
    res = prepareAdd(in);
    if (!res.ok()) return res;
    res.status = AddStatus::IoError;

    io::FileSource single;
    if (int e = single.open(in.singlePath)) {
        res.error = SysError::fromErrno(e, "open " + in.singlePath);
        return res;
    }
    // The entry promises the size the probe saw; a file that has changed
    // since would leave the directory describing other bytes.
    res.singleLength = single.size();
    if (single.size() != in.single.size()) {
        res.status = AddStatus::SingleChanged;
        return res;
    }
    if (!in.playFilePath.empty() && !writeAddedPlayFile(in, single, res)) return res;

    DiskRewrite rewrite(in.diskPath);
    int openErrno = 0;
    switch (startRewrite(rewrite, in.expected, in.held, res.error, res.changed, openErrno)) {
        case Start::Ok:
            break;
        case Start::Busy:
            return finish(res, AddStatus::Busy);
        case Start::LockFailed:
            return finish(res, AddStatus::IoError);
        case Start::Failed:
            return finish(res, openErrno == ENOENT ? AddStatus::DiskNotFound : AddStatus::IoError);
    }
    DiskHeader fileHeader;
    if (readExact(rewrite.old(), 0, fileHeader.raw, res.error) == ReadOutcome::Error) return res;
    if (!checkDiskForAdd(rewrite, fileHeader, res)) return res;
    if (res.changed != Difference::None) return finish(res, AddStatus::ChangedOutside);
    // The directory written is the caller's: it must describe the file's
    // data, or the new file would point its entries at other bytes.
    if (!entriesMatchFile(in.entries, rewrite.snapshot())) {
        res.changed = Difference::Directory;
        return finish(res, AddStatus::ChangedOutside);
    }
    const std::int64_t oldLength = fileHeader.dataLength();
    res.header = fileHeader;
    res.header.setTrackCount(static_cast<std::uint8_t>(res.slot));
    res.header.setDataLength(static_cast<std::int32_t>(oldLength + res.entry.size()));
    res.header.setVolumeTitleBytes(in.header.volumeTitleField());

    auto w = rewrite.replace(addPlan(in, single, oldLength, res));
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.replaced) res.after = std::move(w.after);
    // The single file shrank while it was copied.
    if (w.failed == RewriteStep::SourceEnded) res.status = AddStatus::SingleChanged;
    if (w.ok()) res.status = AddStatus::Ok;
    return res;
}

// --- Merging ----------------------------------------------------------------

MergeCheck checkMerge(const std::string& basePath, const std::string& addedPath, int baseCount) {
    MergeCheck res;
    if (!fileExists(addedPath)) return finish(res, MergeStatus::AddedNotFound);
    if (!fileExists(basePath)) return finish(res, MergeStatus::BaseNotFound);
    io::FileSource added;
    if (int e = added.open(addedPath)) {
        res.error = SysError::fromErrno(e, "open " + addedPath);
        return res;
    }
    if (readExact(added, 0, res.addedHeader.raw, res.error) == ReadOutcome::Error) return res;
    res.baseCount = baseCount;
    res.addedCount = res.addedHeader.trackCount();
    res.total = baseCount + res.addedCount;
    if (!res.addedHeader.magicOk()) return finish(res, MergeStatus::AddedBadMagic);
    if (res.addedCount == 0 || res.total > kMaxTracks) {
        // Counts read from a damaged header (eleven tracks, none but with
        // data after the header) are the file's fault, not the user's. A
        // damaged disk on the ordinary road is refused by mergeDisk, after
        // the checks that name its problem in the program's own words.
        if (!passedGate(checkWhole(added, res.problem, res.error), res, MergeStatus::AddedDamaged,
                        MergeStatus::IoError)) {
            return res;
        }
    }
    if (res.addedCount == 0) return finish(res, MergeStatus::AddedEmpty);
    if (res.total > kMaxTracks) return finish(res, MergeStatus::TooManyTracks);
    return finish(res, MergeStatus::Ok);
}

namespace {

// The added disk's directory, tags and first byte, checked as the program
// checks them, then the whole file as verify does. Fills res.addedTags.
bool readAddedDisk(const io::FileSource& added, const MergeInput& in, int a, MergeResult& res,
                   std::vector<TrackEntry>& addedEntries) {
    const int b = in.addedHeader.trackCount();
    const std::int64_t addedLength = in.addedHeader.dataLength();
    const std::int64_t addedDir = static_cast<std::int64_t>(kHeaderSize) + addedLength;
    // A negative data length points into the header: no directory there.
    res.byteFound = addedLength < 0 ? 0 : byteAt(added, addedDir, res.error);
    if (res.error.failed()) return refuse(res, MergeStatus::IoError);
    if (res.byteFound != 'D') return refuse(res, MergeStatus::AddedNoDirectory);
    res.byteFound = 0;

    addedEntries.resize(static_cast<std::size_t>(b));
    for (int i = 0; i < b; ++i) {
        auto r = readExact(added, addedDir + i * static_cast<std::int64_t>(kEntrySize),
                           addedEntries[static_cast<std::size_t>(i)].raw, res.error);
        if (r == ReadOutcome::Error) return refuse(res, MergeStatus::IoError);
        // Zero-filled entries from beyond the end would be written into the
        // base disk as tracks that do not exist.
        if (r == ReadOutcome::PastEnd) return refuse(res, MergeStatus::AddedTruncated);
    }

    res.addedTags.assign(static_cast<std::size_t>(b), Id3Tag::cleared());
    for (int i = 0; i < b; ++i) {
        const auto& e = addedEntries[static_cast<std::size_t>(i)];
        if (!type::isTaggedMpeg(e.typeCode())) continue;
        std::int64_t at = tagOffset(e);
        std::uint8_t t = byteAt(added, at, res.error);
        if (res.error.failed()) return refuse(res, MergeStatus::IoError);
        if (t != 'T') {
            res.failedSlot = a + i + 1;
            res.byteFound = t;
            return refuse(res, MergeStatus::AddedTagMissing);
        }
        if (readExact(added, at, res.addedTags[static_cast<std::size_t>(i)].raw, res.error) ==
            ReadOutcome::Error) {
            return refuse(res, MergeStatus::IoError);
        }
    }

    res.byteFound = byteAt(added, static_cast<std::int64_t>(kHeaderSize), res.error);
    if (res.error.failed()) return refuse(res, MergeStatus::IoError);
    if (res.byteFound != addedEntries[0].checkByte()) return refuse(res, MergeStatus::AddedFirstByte);
    res.byteFound = 0;
    return passedGate(checkWhole(added, res.problem, res.error), res, MergeStatus::AddedDamaged,
                      MergeStatus::IoError);
}

// The added tracks follow the base tracks in the data area and in the play
// order, keeping their own order among themselves.
bool placeAfterBase(std::vector<TrackEntry>& addedEntries, std::int64_t baseLength, int a, MergeResult& res) {
    for (auto& e : addedEntries) {
        std::int64_t pos = std::int64_t{e.position()} + baseLength;
        if (!fitsInt32(pos)) {
            return refuse(res, MergeStatus::TooLarge);
        }
        e.setPosition(static_cast<std::int32_t>(pos));
        e.setOrderNumber(static_cast<std::uint8_t>(e.orderNumber() + a));
    }
    return true;
}

// The base disk file as it is now: "DSK", data lengths that add up within
// 32 bits, and every rule of the format.
bool checkBaseForMerge(const DiskRewrite& base, const DiskHeader& fileHeader, const MergeInput& in,
                       MergeResult& res) {
    if (!fileHeader.magicOk()) return refuse(res, MergeStatus::BaseBadMagic);
    const std::int64_t addedLength = in.addedHeader.dataLength();
    if (fileHeader.dataLength() < 0 || addedLength < 0) return refuse(res, MergeStatus::NegativeDataLength);
    if (!fitsInt32(std::int64_t{fileHeader.dataLength()} + addedLength))
        return refuse(res, MergeStatus::TooLarge);
    return passedGate(base.checkOld(res.problem, res.error), res, MergeStatus::Damaged, MergeStatus::IoError);
}

// The base disk's header and data area stay where they are; the added
// disk's data follows them, then the merged directory.
NewFile mergePlan(const io::FileSource& added, std::int64_t fileLength, std::int64_t addedLength,
                  const MergeResult& res) {
    const std::int64_t dataStart = static_cast<std::int64_t>(kHeaderSize) + fileLength;
    const std::int64_t dirStart = dataStart + addedLength;
    NewFile plan;
    plan.keepOld = dataStart;
    plan.write(0, res.header.raw);
    plan.copy(added, static_cast<std::int64_t>(kHeaderSize), dataStart, addedLength);
    plan.writeEntries(dirStart, res.entries);
    plan.length =
        dirStart + static_cast<std::int64_t>(kEntrySize) * static_cast<std::int64_t>(res.entries.size());
    return plan;
}

}  // namespace

MergeResult mergeDisk(const MergeInput& in) {
    MergeResult res;
    const int a = static_cast<int>(in.entries.size());
    const int b = in.addedHeader.trackCount();
    if (b == 0) return finish(res, MergeStatus::AddedEmpty);
    if (a + b > kMaxTracks) return finish(res, MergeStatus::TooManyTracks);

    // The base disk is locked first, so that the added disk is read once the
    // base can no longer change.
    DiskRewrite base(in.basePath);
    int openErrno = 0;
    switch (startRewrite(base, in.expected, in.held, res.error, res.changed, openErrno)) {
        case Start::Ok:
            break;
        case Start::Busy:
            return finish(res, MergeStatus::Busy);
        case Start::LockFailed:
            return finish(res, MergeStatus::IoError);
        case Start::Failed:
            return finish(res, openErrno == ENOENT ? MergeStatus::BaseNotFound : MergeStatus::IoError);
    }

    io::FileSource added;
    if (int e = added.open(in.addedPath)) {
        res.error = SysError::fromErrno(e, "open " + in.addedPath);
        return finish(res, MergeStatus::IoError);
    }
    std::vector<TrackEntry> addedEntries;
    if (!readAddedDisk(added, in, a, res, addedEntries)) return res;

    DiskHeader fileHeader;
    if (readExact(base.old(), 0, fileHeader.raw, res.error) == ReadOutcome::Error) {
        return finish(res, MergeStatus::IoError);
    }
    if (!checkBaseForMerge(base, fileHeader, in, res)) return res;
    if (res.changed != Difference::None) return finish(res, MergeStatus::ChangedOutside);
    // The directory written is the caller's base entries followed by the
    // added ones: they must be the file's (see the header), or an outside
    // change to the base disk would be dropped or mispointed.
    if (!entriesMatchFile(in.entries, base.snapshot())) {
        res.changed = Difference::Directory;
        return finish(res, MergeStatus::ChangedOutside);
    }
    const std::int64_t fileLength = fileHeader.dataLength();
    // Positions move by the data length of the file the data is appended
    // to, never by a figure held elsewhere.
    if (!placeAfterBase(addedEntries, fileLength, a, res)) return res;
    const std::int64_t addedLength = in.addedHeader.dataLength();
    res.header = fileHeader;
    res.header.setTrackCount(static_cast<std::uint8_t>(a + b));
    res.header.setDataLength(static_cast<std::int32_t>(fileLength + addedLength));
    res.header.setVolumeTitleBytes(in.header.volumeTitleField());
    res.entries.assign(in.entries.begin(), in.entries.end());
    res.entries.insert(res.entries.end(), addedEntries.begin(), addedEntries.end());

    auto w = base.replace(mergePlan(added, fileLength, addedLength, res));
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.replaced) res.after = std::move(w.after);
    if (w.failed == RewriteStep::SourceEnded) return finish(res, MergeStatus::AddedTruncated);
    return finish(res, w.ok() ? MergeStatus::Ok : MergeStatus::IoError);
}

// --- Deleting ---------------------------------------------------------------

int stageNumber(DeleteStage stage) {
    switch (stage) {
        case DeleteStage::None:
            return 0;
        case DeleteStage::Rewrite:
            return 1;
        case DeleteStage::Replace:
            return 2;
        case DeleteStage::FlushFolder:
            return 3;
    }
    return 0;
}

namespace {

// Where the bytes to keep lie in the old file: those of the tracks before
// the deleted one, and those after it.
struct KeptData {
    std::int64_t beforeLength = 0;
    std::int64_t afterFrom = 0;
    std::int64_t afterLength = 0;
};

// The disk file as it is now, checked as the program checks it before a
// delete (its header, the track's first byte, room before and after the
// track) and then whole, as verify does. Sets res.byteFound, and res.status
// when the file is refused.
bool checkDiskForDelete(const DiskRewrite& rewrite, const DeleteInput& in, const DiskHeader& fileHeader,
                        DeleteResult& res, KeptData& kept) {
    const int n = static_cast<int>(in.entries.size());
    const TrackEntry& victim = in.entries[static_cast<std::size_t>(res.slot - 1)];
    const std::int64_t P = victim.position();
    const std::int64_t S = victim.size();
    if (!fileHeader.magicOk() || fileHeader.trackCount() == 0) return refuse(res, DeleteStatus::BadHeader);
    const std::int64_t L = fileHeader.dataLength();

    res.byteFound = byteAt(rewrite.old(), P - 1, res.error);
    if (res.error.failed()) return refuse(res, DeleteStatus::IoError);
    if (res.byteFound != victim.checkByte()) return refuse(res, DeleteStatus::CheckMismatch);

    if (res.slot >= 2) {
        if (P < 40) return refuse(res, DeleteStatus::BadBefore);
        kept.beforeLength = P - 39;
    }
    kept.afterFrom = P - 1 + S;
    if (res.slot < n) {
        kept.afterLength = L + 39 - P - S;
        if (kept.afterLength <= 0) return refuse(res, DeleteStatus::BadAfter);
    }
    if (!fitsInt32(L - S)) return refuse(res, DeleteStatus::Truncated);
    return passedGate(rewrite.checkOld(res.problem, res.error), res, DeleteStatus::Damaged,
                      DeleteStatus::IoError);
}

// The entries that stay, in their slots: the order numbers after the
// deleted track's close up, and the tracks after it move forward by its size.
std::vector<TrackEntry> entriesAfterDelete(const DeleteInput& in, int s) {
    const int n = static_cast<int>(in.entries.size());
    const int t = in.activeTrack;
    const std::int64_t S = in.entries[static_cast<std::size_t>(s - 1)].size();
    std::vector<TrackEntry> out;
    for (int i = 1; i <= n; ++i) {
        if (i == s) continue;
        TrackEntry e = in.entries[static_cast<std::size_t>(i - 1)];
        if (e.orderNumber() > t && e.orderNumber() <= n)
            e.setOrderNumber(static_cast<std::uint8_t>(e.orderNumber() - 1));
        if (i > s) e.setPosition(static_cast<std::int32_t>(e.position() - S));
        out.push_back(e);
    }
    return out;
}

// Header, the bytes before the track, the bytes after it, the directory:
// written one after the other, as the old layout had them.
NewFile deletePlan(const io::FileSource& old, const KeptData& kept, const DeleteResult& res) {
    const std::int64_t dataStart = static_cast<std::int64_t>(kHeaderSize);
    const std::int64_t dirStart = dataStart + kept.beforeLength + kept.afterLength;
    NewFile plan;
    plan.write(0, res.header.raw);
    plan.copy(old, dataStart, dataStart, kept.beforeLength);
    plan.copy(old, kept.afterFrom, dataStart + kept.beforeLength, kept.afterLength);
    plan.writeEntries(dirStart, res.entries);
    plan.length =
        dirStart + static_cast<std::int64_t>(kEntrySize) * static_cast<std::int64_t>(res.entries.size());
    return plan;
}

// The stage of the delete's message that a failed rewrite reports.
DeleteStage stageOf(const RewriteOutcome& w) {
    if (w.failed == RewriteStep::Begin) return DeleteStage::Replace;
    if (w.failed != RewriteStep::Commit) return DeleteStage::Rewrite;
    return w.commitStep == ReplaceFile::Step::Rename ? DeleteStage::Replace
           : w.replaced                              ? DeleteStage::FlushFolder
                                                     : DeleteStage::Rewrite;
}

}  // namespace

DeleteResult deleteTrack(const DeleteInput& in) {
    DeleteResult res;
    const int t = in.activeTrack;
    res.slot = t > 0 ? slotOfOrder(in.entries, t) : 0;
    if (res.slot == 0) return finish(res, DeleteStatus::NoSuchTrack);

    res.stage = DeleteStage::Rewrite;
    DiskRewrite rewrite(in.diskPath);
    int openErrno = 0;
    switch (startRewrite(rewrite, in.expected, in.held, res.error, res.changed, openErrno)) {
        case Start::Ok:
            break;
        case Start::Busy:
            res.stage = DeleteStage::None;
            return finish(res, DeleteStatus::Busy);
        case Start::LockFailed:
            // The folder refuses the lock file as it would the new disk.
            res.stage = DeleteStage::Replace;
            return finish(res, DeleteStatus::IoError);
        case Start::Failed:
            return finish(res, DeleteStatus::IoError);
    }
    DiskHeader fileHeader;
    if (readExact(rewrite.old(), 0, fileHeader.raw, res.error) == ReadOutcome::Error) {
        return finish(res, DeleteStatus::IoError);
    }
    KeptData kept;
    if (!checkDiskForDelete(rewrite, in, fileHeader, res, kept)) return res;
    if (res.changed != Difference::None) {
        res.stage = DeleteStage::None;
        return finish(res, DeleteStatus::ChangedOutside);
    }
    // The new directory is the caller's entries less one: they must be the
    // file's (see the header), or an outside change would be dropped.
    if (!entriesMatchFile(in.entries, rewrite.snapshot())) {
        res.stage = DeleteStage::None;
        res.changed = Difference::Directory;
        return finish(res, DeleteStatus::ChangedOutside);
    }

    const TrackEntry& victim = in.entries[static_cast<std::size_t>(res.slot - 1)];
    res.header = fileHeader;
    res.header.setTrackCount(static_cast<std::uint8_t>(in.entries.size() - 1));
    res.header.setDataLength(
        static_cast<std::int32_t>(fileHeader.dataLength() - std::int64_t{victim.size()}));
    res.header.setVolumeTitleBytes(in.header.volumeTitleField());
    res.entries = entriesAfterDelete(in, res.slot);

    auto w = rewrite.replace(deletePlan(rewrite.old(), kept, res));
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.replaced) res.after = std::move(w.after);
    if (w.failed == RewriteStep::SourceEnded) return finish(res, DeleteStatus::Truncated);
    if (!w.ok()) {
        res.stage = stageOf(w);
        return finish(res, DeleteStatus::IoError);
    }
    res.stage = DeleteStage::None;
    return finish(res, DeleteStatus::Ok);
}

// --- Directory write-back -----------------------------------------------------

namespace {

// Where the directory lies in the file as the program finds it, from the
// end: "DSK", tracks, the count memory holds, a "D" 100 bytes per track
// before the end, and that place right after the data area.
bool checkDirectoryPlace(const io::ByteSource& src, const SaveInput& in, SaveResult& res) {
    DiskHeader h;
    if (readExact(src, 0, h.raw, res.error) == ReadOutcome::Error) return refuse(res, SaveStatus::IoError);
    if (!h.magicOk()) return refuse(res, SaveStatus::BadMagic);
    res.fileCount = h.trackCount();
    res.expectedOffset = static_cast<std::int64_t>(kHeaderSize) + h.dataLength();
    if (res.fileCount == 0 && in.entries.empty()) {
        // A disk without tracks is sound and has no directory: only its
        // volume title is written (the whole file is checked before that).
        res.directoryOffset = res.expectedOffset;
        return true;
    }
    if (res.fileCount == 0) return refuse(res, SaveStatus::EmptyDisk);
    if (res.fileCount != static_cast<int>(in.entries.size())) return refuse(res, SaveStatus::CountMismatch);
    res.directoryOffset = src.size() - static_cast<std::int64_t>(kEntrySize) * res.fileCount;
    res.expectedOffset = static_cast<std::int64_t>(kHeaderSize) + h.dataLength();
    res.byteFound = byteAt(src, res.directoryOffset, res.error);
    if (res.error.failed()) return refuse(res, SaveStatus::IoError);
    if (res.byteFound != 'D') return refuse(res, SaveStatus::NoDirectoryMarker);
    // Found from the end alone, a "D" inside track data of a file with stray
    // bytes at its end would have the directory written over audio.
    if (res.directoryOffset != res.expectedOffset) return refuse(res, SaveStatus::DirectoryMisplaced);
    return true;
}

// Each tag to write replaces a whole "TAG" record inside its own track, so
// that audio bytes are never written.
bool checkTagPlaces(const io::ByteSource& src, const SaveInput& in, SaveResult& res) {
    for (const auto& t : in.tags) {
        res.tagSlot = t.slot;
        if (t.slot < 1 || t.slot > res.fileCount) {
            return refuse(res, SaveStatus::NoTag);
        }
        const TrackEntry& e = in.entries[static_cast<std::size_t>(t.slot - 1)];
        res.tagOffset = tagOffset(e);
        switch (tagPlace(src, e, res.tagOffset, res.byteFound, res.error)) {
            case TagPlace::Whole:
                break;
            case TagPlace::Missing:
                return refuse(res, SaveStatus::NoTag);
            case TagPlace::ReadError:
                return refuse(res, SaveStatus::IoError);
        }
    }
    res.tagSlot = 0;
    res.tagOffset = 0;
    return true;
}

}  // namespace

SaveResult saveDirectory(const SaveInput& in) {
    SaveResult res;
    DiskRewrite rewrite(in.diskPath);
    int openErrno = 0;
    switch (startRewrite(rewrite, in.expected, in.held, res.error, res.changed, openErrno)) {
        case Start::Ok:
            break;
        case Start::Busy:
            return finish(res, SaveStatus::Busy);
        case Start::LockFailed:
            return finish(res, SaveStatus::IoError);
        case Start::Failed:
            // No file reads as zero bytes: the magic check refuses it.
            if (openErrno == ENOENT) {
                res.error = {};
                return finish(res, SaveStatus::BadMagic);
            }
            return finish(res, SaveStatus::IoError);
    }
    if (!checkDirectoryPlace(rewrite.old(), in, res)) return res;
    if (!checkTagPlaces(rewrite.old(), in, res)) return res;
    if (!passedGate(rewrite.checkOld(res.problem, res.error), res, SaveStatus::Damaged,
                    SaveStatus::IoError)) {
        return res;
    }
    if (res.changed != Difference::None) return finish(res, SaveStatus::ChangedOutside);

    std::vector<std::uint8_t> directory;
    directory.reserve(in.entries.size() * kEntrySize);
    for (const auto& e : in.entries) directory.insert(directory.end(), e.raw.begin(), e.raw.end());
    std::vector<Patch> patches;
    if (!directory.empty()) patches.push_back({res.directoryOffset, directory});
    patches.push_back(
        {static_cast<std::int64_t>(DiskHeader::kVolumeTitleOffset), in.header.volumeTitleField()});
    for (const auto& t : in.tags) {
        patches.push_back({tagOffset(in.entries[static_cast<std::size_t>(t.slot - 1)]), t.tag.raw});
    }
    // Memory that has drifted from the file (other positions or sizes, a
    // lost order number) would be written as a damaged directory.
    if (!passedGate(rewrite.checkPatched(patches, res.problem, res.error), res, SaveStatus::Damaged,
                    SaveStatus::IoError)) {
        res.problemInChange = res.status == SaveStatus::Damaged;
        return res;
    }

    auto w = rewrite.replaceWithPatches(patches);
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.replaced) res.after = std::move(w.after);
    return finish(res, w.ok() ? SaveStatus::Ok : SaveStatus::IoError);
}

// --- Tag write ----------------------------------------------------------------

namespace {

// The disk file as the tag editor checks it before a write: "DSK", the
// count memory holds, the track's first byte, and a whole tag at its end.
bool checkTrackTagPlace(const io::ByteSource& src, const TagWriteInput& in, TagWriteResult& res) {
    DiskHeader h;
    if (readExact(src, 0, h.raw, res.error) == ReadOutcome::Error)
        return refuse(res, TagWriteStatus::IoError);
    if (!h.magicOk()) return refuse(res, TagWriteStatus::BadMagic);
    if (h.trackCount() == 0) return refuse(res, TagWriteStatus::EmptyDisk);
    if (h.trackCount() != in.trackCount) return refuse(res, TagWriteStatus::CountMismatch);
    res.byteFound = byteAt(src, std::int64_t{in.entry.position()} - 1, res.error);
    if (res.error.failed()) return refuse(res, TagWriteStatus::IoError);
    if (res.byteFound != in.entry.checkByte()) return refuse(res, TagWriteStatus::CheckMismatch);

    res.offset = tagOffset(in.entry);
    switch (tagPlace(src, in.entry, res.offset, res.byteFound, res.error)) {
        case TagPlace::Whole:
            return true;
        case TagPlace::Missing:
            return refuse(res, TagWriteStatus::NoTag);
        case TagPlace::ReadError:
            break;
    }
    return refuse(res, TagWriteStatus::IoError);
}

}  // namespace

TagWriteResult writeTrackTag(const TagWriteInput& in) {
    TagWriteResult res;
    DiskRewrite rewrite(in.diskPath);
    int openErrno = 0;
    switch (startRewrite(rewrite, in.expected, in.held, res.error, res.changed, openErrno)) {
        case Start::Ok:
            break;
        case Start::Busy:
            return finish(res, TagWriteStatus::Busy);
        case Start::LockFailed:
        case Start::Failed:
            return finish(res, TagWriteStatus::IoError);
    }
    if (!checkTrackTagPlace(rewrite.old(), in, res)) return res;
    if (!passedGate(rewrite.checkOld(res.problem, res.error), res, TagWriteStatus::Damaged,
                    TagWriteStatus::IoError)) {
        return res;
    }
    if (res.changed != Difference::None) return finish(res, TagWriteStatus::ChangedOutside);
    const Patch patch{res.offset, in.tag.raw};
    if (!passedGate(rewrite.checkPatched(std::span(&patch, 1), res.problem, res.error), res,
                    TagWriteStatus::Damaged, TagWriteStatus::IoError)) {
        res.problemInChange = res.status == TagWriteStatus::Damaged;
        return res;
    }
    auto w = rewrite.replaceWithPatches(std::span(&patch, 1));
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.replaced) res.after = std::move(w.after);
    return finish(res, w.ok() ? TagWriteStatus::Ok : TagWriteStatus::IoError);
}

// --- In memory ----------------------------------------------------------------

bool moveTrack(std::span<TrackEntry> entries, int activeTrack, MoveDirection dir) {
    const int n = static_cast<int>(entries.size());
    const int other = dir == MoveDirection::Up ? activeTrack - 1 : activeTrack + 1;
    if (activeTrack < 1 || activeTrack > n || other < 1 || other > n) return false;
    int sa = slotOfOrder(entries, activeTrack);
    int sb = slotOfOrder(entries, other);
    if (sa == 0 || sb == 0) return false;
    entries[static_cast<std::size_t>(sa - 1)].setOrderNumber(static_cast<std::uint8_t>(other));
    entries[static_cast<std::size_t>(sb - 1)].setOrderNumber(static_cast<std::uint8_t>(activeTrack));
    return true;
}

void copyTitleToTag(const TrackEntry& entry, Id3Tag& tag) {
    std::copy(entry.titleField().begin(), entry.titleField().end(), tag.titleField().begin());
    std::copy(entry.artistField().begin(), entry.artistField().end(), tag.artistField().begin());
}

}  // namespace mivola::disk
