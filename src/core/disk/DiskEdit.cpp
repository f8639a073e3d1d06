#include "core/disk/DiskEdit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>
#include <thread>

#include "core/disk/DiskRead.h"
#include "core/disk/SafeWrite.h"

namespace mivola::disk {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

bool fitsInt32(std::int64_t v) { return v >= std::numeric_limits<std::int32_t>::min() && v <= kInt32Max; }

// A few bytes to put over a copy of the old file.
struct Patch {
    std::int64_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

// The old file as it reads after the patches: what a patched rewrite will
// hold, so that it can be checked before anything is written.
class PatchedSource final : public io::ByteSource {
public:
    PatchedSource(const io::ByteSource& base, std::span<const Patch> patches)
        : base_(base), patches_(patches) {}
    std::int64_t size() const override { return base_.size(); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override {
        std::int64_t n = base_.readAt(offset, out);
        if (n <= 0) return n;
        const std::int64_t end = offset + n;
        for (const auto& p : patches_) {
            const std::int64_t from = std::max(offset, p.offset);
            const std::int64_t to = std::min(end, p.offset + static_cast<std::int64_t>(p.bytes.size()));
            if (from >= to) continue;
            std::copy(p.bytes.begin() + (from - p.offset), p.bytes.begin() + (to - p.offset),
                      out.begin() + (from - offset));
        }
        return n;
    }

private:
    const io::ByteSource& base_;
    std::span<const Patch> patches_;
};

// The gate of every rewrite: the whole disk checked as verify checks it.
enum class Whole { Sound, Damaged, ReadError };

Whole checkWhole(const io::ByteSource& src, Violation& problem, SysError& err) {
    VerifyResult v = verifyDisk(src);
    if (!v.opened) {
        err = v.error;
        return Whole::ReadError;
    }
    if (v.violations.empty()) return Whole::Sound;
    problem = v.violations.front();
    return Whole::Damaged;
}

// The old file's blocks are freed when its last descriptor closes, after
// the rename took its name: on ext4 that costs tens of milliseconds for a
// few hundred megabytes, a tenth of a whole copy, which nobody needs to
// wait for. A process that ends first leaves the same work to the kernel.
void closeInBackground(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

struct RewriteOutcome {
    bool ok = false;
    bool replaced = false;
    SysError error;
};

// The small changes (directory, volume title, tags): a clone of the old file
// (shared extents, or a copy where the file system cannot share) with the
// patches written into it, flushed and renamed over the old file.
RewriteOutcome rewriteWithPatches(io::FileSource& src, const std::string& path,
                                  std::span<const Patch> patches) {
    RewriteOutcome res;
    ReplaceFile out;
    if (!out.begin(path, Durability::Flush, LinkPolicy::Follow, res.error)) return res;
    if (!out.cloneFrom(src, src.size(), res.error)) return res;
    for (const auto& p : patches) {
        if (!out.write(p.offset, p.bytes, res.error)) return res;
    }
    auto c = out.commit();
    res.replaced = c.replaced;
    if (c.replaced) closeInBackground(src.release());
    if (!c.ok) {
        res.error = c.error;
        return res;
    }
    res.ok = true;
    return res;
}

void writeEntriesAt(ReplaceFile& out, std::int64_t offset, std::span<const TrackEntry> entries, bool& ok,
                    SysError& err) {
    for (const auto& e : entries) {
        if (!ok) return;
        ok = out.write(offset, e.raw, err);
        offset += static_cast<std::int64_t>(kEntrySize);
    }
}

}  // namespace

// --- Creating ---------------------------------------------------------------

CreateResult createDisk(const std::string& path, std::string_view volumeTitle) {
    CreateResult res;
    res.header.setMagic();
    res.header.setTrackCount(0);
    res.header.setDataLength(0);
    res.header.setVolumeTitle(volumeTitle);
    ReplaceFile out;
    if (!out.begin(path, Durability::Flush, LinkPolicy::Follow, res.error)) return res;
    if (!out.write(0, res.header.raw, res.error)) return res;
    auto c = out.commit();
    res.replaced = c.replaced;
    if (!c.ok) {
        res.error = c.error;
        return res;
    }
    res.ok = true;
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

AddResult addTrack(const AddInput& in) {
    AddResult res;
    if (!fileExists(in.diskPath)) {
        res.status = AddStatus::DiskNotFound;
        return res;
    }
    if (!fileExists(in.singlePath)) {
        res.status = AddStatus::SingleNotFound;
        return res;
    }
    res = prepareAdd(in);
    if (!res.ok()) return res;
    res.status = AddStatus::IoError;
    const bool withTag = in.provisionalTag == ProvisionalTag::Yes;

    io::FileSource single;
    if (int e = single.open(in.singlePath)) {
        res.error = SysError::fromErrno(e, "open " + in.singlePath);
        return res;
    }
    // The entry promises the size the probe saw; a file that has changed
    // since would leave the directory describing other bytes.
    const std::int64_t audioSize = in.single.size();
    res.singleLength = single.size();
    if (single.size() != audioSize) {
        res.status = AddStatus::SingleChanged;
        return res;
    }

    if (!in.playFilePath.empty()) {
        ReplaceFile play;
        if (!play.begin(in.playFilePath, Durability::None, LinkPolicy::Replace, res.error)) return res;
        if (copyRange(single, 0, play.fd(), 0, audioSize, res.error, in.playFilePath) != ReadOutcome::Ok) {
            return res;
        }
        if (withTag && !play.write(audioSize, res.tag.raw, res.error)) return res;
        auto c = play.commit();
        if (!c.ok) {
            res.error = c.error;
            return res;
        }
        res.playFileWritten = true;
    }

    io::FileSource disk;
    if (int e = disk.open(in.diskPath)) {
        res.error = SysError::fromErrno(e, "open " + in.diskPath);
        return res;
    }
    DiskHeader fileHeader;
    if (readExact(disk, 0, fileHeader.raw, res.error) == ReadOutcome::Error) return res;
    if (!fileHeader.magicOk()) {
        res.status = AddStatus::BadMagic;
        return res;
    }
    res.fileCount = fileHeader.trackCount();
    if (res.fileCount + 1 != res.slot) {
        res.status = AddStatus::CountMismatch;
        return res;
    }
    const std::int64_t oldLength = fileHeader.dataLength();
    if (oldLength < 0) {
        res.status = AddStatus::NegativeDataLength;
        return res;
    }
    const std::int64_t newLength = oldLength + res.entry.size();
    if (!fitsInt32(newLength)) {
        res.status = AddStatus::TooLarge;
        return res;
    }
    switch (checkWhole(disk, res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            res.status = AddStatus::Damaged;
            return res;
        case Whole::ReadError:
            return res;
    }
    res.header = fileHeader;
    res.header.setTrackCount(static_cast<std::uint8_t>(res.slot));
    res.header.setDataLength(static_cast<std::int32_t>(newLength));
    res.header.setVolumeTitleBytes(in.header.volumeTitleField());

    // The old data area stays where it is; the new track goes where the old
    // directory began, and the whole directory follows it.
    const std::int64_t dataStart = static_cast<std::int64_t>(kHeaderSize) + oldLength;
    ReplaceFile out;
    if (!out.begin(in.diskPath, Durability::Flush, LinkPolicy::Follow, res.error)) return res;
    if (!out.cloneFrom(disk, dataStart, res.error)) return res;
    if (!out.write(0, res.header.raw, res.error)) return res;
    if (copyRange(single, 0, out.fd(), dataStart, audioSize, res.error, in.diskPath, out.writeback()) != ReadOutcome::Ok) {
        if (!res.error.failed()) res.status = AddStatus::SingleChanged;
        return res;
    }
    if (withTag && !out.write(dataStart + audioSize, res.tag.raw, res.error)) return res;
    const std::int64_t dirStart = static_cast<std::int64_t>(kHeaderSize) + newLength;
    bool ok = true;
    writeEntriesAt(out, dirStart, in.entries, ok, res.error);
    writeEntriesAt(out, dirStart + static_cast<std::int64_t>(kEntrySize) * (res.slot - 1),
                   std::span(&res.entry, 1), ok, res.error);
    if (!ok) return res;
    if (!out.truncate(dirStart + static_cast<std::int64_t>(kEntrySize) * res.slot, res.error)) return res;
    auto c = out.commit();
    res.replaced = c.replaced;
    if (!c.ok) {
        res.error = c.error;
        return res;
    }
    res.status = AddStatus::Ok;
    return res;
}

// --- Merging ----------------------------------------------------------------

MergeCheck checkMerge(const std::string& basePath, const std::string& addedPath, int baseCount) {
    MergeCheck res;
    if (!fileExists(addedPath)) {
        res.status = MergeStatus::AddedNotFound;
        return res;
    }
    if (!fileExists(basePath)) {
        res.status = MergeStatus::BaseNotFound;
        return res;
    }
    io::FileSource added;
    if (int e = added.open(addedPath)) {
        res.error = SysError::fromErrno(e, "open " + addedPath);
        return res;
    }
    if (readExact(added, 0, res.addedHeader.raw, res.error) == ReadOutcome::Error) return res;
    res.baseCount = baseCount;
    res.addedCount = res.addedHeader.trackCount();
    res.total = baseCount + res.addedCount;
    if (!res.addedHeader.magicOk()) {
        res.status = MergeStatus::AddedBadMagic;
        return res;
    }
    if (res.addedCount == 0 || res.total > kMaxTracks) {
        // Counts read from a damaged header (eleven tracks, none but with
        // data after the header) are the file's fault, not the user's. A
        // damaged disk on the ordinary road is refused by mergeDisk, after
        // the checks that name its problem in the program's own words.
        switch (checkWhole(added, res.problem, res.error)) {
            case Whole::Sound:
                break;
            case Whole::Damaged:
                res.status = MergeStatus::AddedDamaged;
                return res;
            case Whole::ReadError:
                return res;
        }
    }
    if (res.addedCount == 0) {
        res.status = MergeStatus::AddedEmpty;
        return res;
    }
    if (res.total > kMaxTracks) {
        res.status = MergeStatus::TooManyTracks;
        return res;
    }
    res.status = MergeStatus::Ok;
    return res;
}

MergeResult mergeDisk(const MergeInput& in) {
    MergeResult res;
    auto fail = [&](MergeStatus s) {
        res.status = s;
        return res;
    };
    const int a = static_cast<int>(in.entries.size());
    const int b = in.addedHeader.trackCount();
    if (b == 0) return fail(MergeStatus::AddedEmpty);
    if (a + b > kMaxTracks) return fail(MergeStatus::TooManyTracks);

    io::FileSource added;
    if (int e = added.open(in.addedPath)) {
        res.error = SysError::fromErrno(e, "open " + in.addedPath);
        return fail(MergeStatus::IoError);
    }
    const std::int64_t addedLength = in.addedHeader.dataLength();
    const std::int64_t addedDir = static_cast<std::int64_t>(kHeaderSize) + addedLength;
    // A negative data length points into the header: no directory there.
    res.byteFound = addedLength < 0 ? 0 : byteAt(added, addedDir, res.error);
    if (res.error.failed()) return fail(MergeStatus::IoError);
    if (res.byteFound != 'D') return fail(MergeStatus::AddedNoDirectory);
    res.byteFound = 0;

    std::vector<TrackEntry> addedEntries(static_cast<std::size_t>(b));
    for (int i = 0; i < b; ++i) {
        auto r = readExact(added, addedDir + i * static_cast<std::int64_t>(kEntrySize),
                           addedEntries[static_cast<std::size_t>(i)].raw, res.error);
        if (r == ReadOutcome::Error) return fail(MergeStatus::IoError);
        // Zero-filled entries from beyond the end would be written into the
        // base disk as tracks that do not exist.
        if (r == ReadOutcome::PastEnd) return fail(MergeStatus::AddedTruncated);
    }

    res.addedTags.assign(static_cast<std::size_t>(b), Id3Tag::cleared());
    for (int i = 0; i < b; ++i) {
        const auto& e = addedEntries[static_cast<std::size_t>(i)];
        if (!type::isTaggedMpeg(e.typeCode())) continue;
        std::int64_t at = tagOffset(e);
        std::uint8_t t = byteAt(added, at, res.error);
        if (res.error.failed()) return fail(MergeStatus::IoError);
        if (t != 'T') {
            res.failedSlot = a + i + 1;
            res.byteFound = t;
            return fail(MergeStatus::AddedTagMissing);
        }
        if (readExact(added, at, res.addedTags[static_cast<std::size_t>(i)].raw, res.error) ==
            ReadOutcome::Error) {
            return fail(MergeStatus::IoError);
        }
    }

    res.byteFound = byteAt(added, static_cast<std::int64_t>(kHeaderSize), res.error);
    if (res.error.failed()) return fail(MergeStatus::IoError);
    if (res.byteFound != addedEntries[0].checkByte()) return fail(MergeStatus::AddedFirstByte);
    res.byteFound = 0;
    switch (checkWhole(added, res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            return fail(MergeStatus::AddedDamaged);
        case Whole::ReadError:
            return fail(MergeStatus::IoError);
    }

    // The added tracks follow the base tracks in the data area and in the
    // play order, keeping their own order among themselves.
    const std::int64_t baseLength = in.header.dataLength();
    for (auto& e : addedEntries) {
        std::int64_t pos = std::int64_t{e.position()} + baseLength;
        if (!fitsInt32(pos)) return fail(MergeStatus::TooLarge);
        e.setPosition(static_cast<std::int32_t>(pos));
        e.setOrderNumber(static_cast<std::uint8_t>(e.orderNumber() + a));
    }

    io::FileSource base;
    if (int e = base.open(in.basePath)) {
        res.error = SysError::fromErrno(e, "open " + in.basePath);
        return fail(MergeStatus::IoError);
    }
    DiskHeader fileHeader;
    if (readExact(base, 0, fileHeader.raw, res.error) == ReadOutcome::Error)
        return fail(MergeStatus::IoError);
    if (!fileHeader.magicOk()) return fail(MergeStatus::BaseBadMagic);
    const std::int64_t fileLength = fileHeader.dataLength();
    if (fileLength < 0 || addedLength < 0) return fail(MergeStatus::NegativeDataLength);
    const std::int64_t newLength = fileLength + addedLength;
    if (!fitsInt32(newLength)) return fail(MergeStatus::TooLarge);
    switch (checkWhole(base, res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            return fail(MergeStatus::Damaged);
        case Whole::ReadError:
            return fail(MergeStatus::IoError);
    }

    res.header = fileHeader;
    res.header.setTrackCount(static_cast<std::uint8_t>(a + b));
    res.header.setDataLength(static_cast<std::int32_t>(newLength));
    res.header.setVolumeTitleBytes(in.header.volumeTitleField());
    res.entries.assign(in.entries.begin(), in.entries.end());
    res.entries.insert(res.entries.end(), addedEntries.begin(), addedEntries.end());

    const std::int64_t dataStart = static_cast<std::int64_t>(kHeaderSize) + fileLength;
    ReplaceFile out;
    res.status = MergeStatus::IoError;
    if (!out.begin(in.basePath, Durability::Flush, LinkPolicy::Follow, res.error)) return res;
    if (!out.cloneFrom(base, dataStart, res.error)) return res;
    if (!out.write(0, res.header.raw, res.error)) return res;
    auto r = copyRange(added, static_cast<std::int64_t>(kHeaderSize), out.fd(), dataStart, addedLength,
                       res.error, in.basePath, out.writeback());
    if (r == ReadOutcome::PastEnd) return fail(MergeStatus::AddedTruncated);
    if (r != ReadOutcome::Ok) return res;
    const std::int64_t dirStart = dataStart + addedLength;
    bool ok = true;
    writeEntriesAt(out, dirStart, res.entries, ok, res.error);
    if (!ok) return res;
    if (!out.truncate(dirStart + static_cast<std::int64_t>(kEntrySize) * (a + b), res.error)) return res;
    auto c = out.commit();
    res.replaced = c.replaced;
    if (!c.ok) {
        res.error = c.error;
        return res;
    }
    res.status = MergeStatus::Ok;
    return res;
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

DeleteResult deleteTrack(const DeleteInput& in) {
    DeleteResult res;
    auto fail = [&](DeleteStatus s) {
        res.status = s;
        return res;
    };
    const int n = static_cast<int>(in.entries.size());
    const int t = in.activeTrack;
    res.slot = t > 0 ? slotOfOrder(in.entries, t) : 0;
    if (res.slot == 0) return fail(DeleteStatus::NoSuchTrack);
    const int s = res.slot;
    const TrackEntry& victim = in.entries[static_cast<std::size_t>(s - 1)];
    const std::int64_t P = victim.position();
    const std::int64_t S = victim.size();

    res.stage = DeleteStage::Rewrite;
    io::FileSource src;
    if (int e = src.open(in.diskPath)) {
        res.error = SysError::fromErrno(e, "open " + in.diskPath);
        return fail(DeleteStatus::IoError);
    }
    DiskHeader fileHeader;
    if (readExact(src, 0, fileHeader.raw, res.error) == ReadOutcome::Error)
        return fail(DeleteStatus::IoError);
    if (!fileHeader.magicOk() || fileHeader.trackCount() == 0) return fail(DeleteStatus::BadHeader);
    const std::int64_t L = fileHeader.dataLength();

    res.byteFound = byteAt(src, P - 1, res.error);
    if (res.error.failed()) return fail(DeleteStatus::IoError);
    if (res.byteFound != victim.checkByte()) return fail(DeleteStatus::CheckMismatch);

    std::int64_t beforeLength = 0;
    if (s >= 2) {
        if (P < 40) return fail(DeleteStatus::BadBefore);
        beforeLength = P - 39;
    }
    std::int64_t afterLength = 0;
    if (s < n) {
        afterLength = L + 39 - P - S;
        if (afterLength <= 0) return fail(DeleteStatus::BadAfter);
    }
    if (!fitsInt32(L - S)) return fail(DeleteStatus::Truncated);
    switch (checkWhole(src, res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            return fail(DeleteStatus::Damaged);
        case Whole::ReadError:
            return fail(DeleteStatus::IoError);
    }

    res.header = fileHeader;
    res.header.setTrackCount(static_cast<std::uint8_t>(n - 1));
    res.header.setDataLength(static_cast<std::int32_t>(L - S));
    res.header.setVolumeTitleBytes(in.header.volumeTitleField());
    for (int i = 1; i <= n; ++i) {
        if (i == s) continue;
        TrackEntry e = in.entries[static_cast<std::size_t>(i - 1)];
        if (e.orderNumber() > t && e.orderNumber() <= n)
            e.setOrderNumber(static_cast<std::uint8_t>(e.orderNumber() - 1));
        if (i > s) e.setPosition(static_cast<std::int32_t>(e.position() - S));
        res.entries.push_back(e);
    }

    // Header, the bytes before the track, the bytes after it, the directory:
    // written one after the other, as the old layout had them.
    ReplaceFile out;
    if (!out.begin(in.diskPath, Durability::Flush, LinkPolicy::Follow, res.error)) {
        res.stage = DeleteStage::Replace;
        return fail(DeleteStatus::IoError);
    }
    if (!out.write(0, res.header.raw, res.error)) return fail(DeleteStatus::IoError);
    std::int64_t at = static_cast<std::int64_t>(kHeaderSize);
    auto copy = [&](std::int64_t from, std::int64_t length) {
        auto r = copyRange(src, from, out.fd(), at, length, res.error, in.diskPath, out.writeback());
        at += length;
        return r;
    };
    for (auto [from, length] :
         {std::pair{std::int64_t{38}, beforeLength}, std::pair{P - 1 + S, afterLength}}) {
        auto r = copy(from, length);
        if (r == ReadOutcome::PastEnd) return fail(DeleteStatus::Truncated);
        if (r != ReadOutcome::Ok) return fail(DeleteStatus::IoError);
    }
    bool ok = true;
    writeEntriesAt(out, at, res.entries, ok, res.error);
    if (!ok) return fail(DeleteStatus::IoError);
    if (!out.truncate(at + static_cast<std::int64_t>(kEntrySize) * (n - 1), res.error)) {
        return fail(DeleteStatus::IoError);
    }
    auto c = out.commit();
    res.replaced = c.replaced;
    if (!c.ok) {
        res.error = c.error;
        res.stage = c.failedStep == ReplaceFile::Step::Rename ? DeleteStage::Replace
                    : c.replaced                              ? DeleteStage::FlushFolder
                                                              : DeleteStage::Rewrite;
        return fail(DeleteStatus::IoError);
    }
    res.stage = DeleteStage::None;
    res.status = DeleteStatus::Ok;
    return res;
}

// --- Directory write-back -----------------------------------------------------

SaveResult saveDirectory(const SaveInput& in) {
    SaveResult res;
    auto fail = [&](SaveStatus s) {
        res.status = s;
        return res;
    };
    io::FileSource src;
    if (int e = src.open(in.diskPath)) {
        // No file reads as zero bytes: the magic check refuses it.
        if (e == ENOENT) return fail(SaveStatus::BadMagic);
        res.error = SysError::fromErrno(e, "open " + in.diskPath);
        return fail(SaveStatus::IoError);
    }
    DiskHeader h;
    if (readExact(src, 0, h.raw, res.error) == ReadOutcome::Error) return fail(SaveStatus::IoError);
    if (!h.magicOk()) return fail(SaveStatus::BadMagic);
    res.fileCount = h.trackCount();
    if (res.fileCount == 0) return fail(SaveStatus::EmptyDisk);
    if (res.fileCount != static_cast<int>(in.entries.size())) return fail(SaveStatus::CountMismatch);
    res.directoryOffset = src.size() - static_cast<std::int64_t>(kEntrySize) * res.fileCount;
    res.expectedOffset = static_cast<std::int64_t>(kHeaderSize) + h.dataLength();
    res.byteFound = byteAt(src, res.directoryOffset, res.error);
    if (res.error.failed()) return fail(SaveStatus::IoError);
    if (res.byteFound != 'D') return fail(SaveStatus::NoDirectoryMarker);
    // Found from the end alone, a "D" inside track data of a file with stray
    // bytes at its end would have the directory written over audio.
    if (res.directoryOffset != res.expectedOffset) return fail(SaveStatus::DirectoryMisplaced);

    // The tags first: a tag is replaced only where a whole "TAG" record
    // stands inside its own track, so that audio bytes are never written.
    for (const auto& t : in.tags) {
        res.tagSlot = t.slot;
        if (t.slot < 1 || t.slot > res.fileCount) return fail(SaveStatus::NoTag);
        const TrackEntry& e = in.entries[static_cast<std::size_t>(t.slot - 1)];
        res.tagOffset = tagOffset(e);
        std::uint8_t mark[3] = {};
        if (readExact(src, res.tagOffset, std::span(mark, 3), res.error) == ReadOutcome::Error) {
            return fail(SaveStatus::IoError);
        }
        res.byteFound = mark[0];
        const bool whole = e.size() >= static_cast<std::int32_t>(kTagSize) &&
                           res.tagOffset + static_cast<std::int64_t>(kTagSize) <= src.size();
        if (!(mark[0] == 'T' && mark[1] == 'A' && mark[2] == 'G') || !whole) return fail(SaveStatus::NoTag);
    }
    res.tagSlot = 0;
    res.tagOffset = 0;

    switch (checkWhole(src, res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            return fail(SaveStatus::Damaged);
        case Whole::ReadError:
            return fail(SaveStatus::IoError);
    }

    std::vector<std::uint8_t> directory;
    directory.reserve(in.entries.size() * kEntrySize);
    for (const auto& e : in.entries) directory.insert(directory.end(), e.raw.begin(), e.raw.end());
    std::vector<Patch> patches;
    patches.push_back({res.directoryOffset, directory});
    patches.push_back({static_cast<std::int64_t>(DiskHeader::kVolumeTitleOffset), in.header.volumeTitleField()});
    for (const auto& t : in.tags) {
        patches.push_back({tagOffset(in.entries[static_cast<std::size_t>(t.slot - 1)]), t.tag.raw});
    }
    // Memory that has drifted from the file (other positions or sizes, a
    // lost order number) would be written as a damaged directory.
    switch (checkWhole(PatchedSource(src, patches), res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            res.problemInChange = true;
            return fail(SaveStatus::Damaged);
        case Whole::ReadError:
            return fail(SaveStatus::IoError);
    }

    auto w = rewriteWithPatches(src, in.diskPath, patches);
    res.replaced = w.replaced;
    if (!w.ok) {
        res.error = w.error;
        return fail(SaveStatus::IoError);
    }
    res.status = SaveStatus::Ok;
    return res;
}

// --- Tag write ----------------------------------------------------------------

TagWriteResult writeTrackTag(const TagWriteInput& in) {
    TagWriteResult res;
    auto fail = [&](TagWriteStatus s) {
        res.status = s;
        return res;
    };
    io::FileSource src;
    if (int e = src.open(in.diskPath)) {
        res.error = SysError::fromErrno(e, "open " + in.diskPath);
        return fail(TagWriteStatus::IoError);
    }
    DiskHeader h;
    if (readExact(src, 0, h.raw, res.error) == ReadOutcome::Error) return fail(TagWriteStatus::IoError);
    if (!h.magicOk()) return fail(TagWriteStatus::BadMagic);
    if (h.trackCount() == 0) return fail(TagWriteStatus::EmptyDisk);
    if (h.trackCount() != in.trackCount) return fail(TagWriteStatus::CountMismatch);
    res.byteFound = byteAt(src, std::int64_t{in.entry.position()} - 1, res.error);
    if (res.error.failed()) return fail(TagWriteStatus::IoError);
    if (res.byteFound != in.entry.checkByte()) return fail(TagWriteStatus::CheckMismatch);

    // Only an existing, whole tag inside the track's own bytes is replaced:
    // a lone "T" in audio data, or a record reaching past the track, is not
    // a tag.
    res.offset = tagOffset(in.entry);
    std::uint8_t mark[3] = {};
    if (readExact(src, res.offset, std::span(mark, 3), res.error) == ReadOutcome::Error) {
        return fail(TagWriteStatus::IoError);
    }
    res.byteFound = mark[0];
    bool whole = in.entry.size() >= static_cast<std::int32_t>(kTagSize) &&
                 res.offset + static_cast<std::int64_t>(kTagSize) <= src.size();
    if (!(mark[0] == 'T' && mark[1] == 'A' && mark[2] == 'G') || !whole) return fail(TagWriteStatus::NoTag);

    switch (checkWhole(src, res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            return fail(TagWriteStatus::Damaged);
        case Whole::ReadError:
            return fail(TagWriteStatus::IoError);
    }
    const Patch patch{res.offset, in.tag.raw};
    switch (checkWhole(PatchedSource(src, std::span(&patch, 1)), res.problem, res.error)) {
        case Whole::Sound:
            break;
        case Whole::Damaged:
            res.problemInChange = true;
            return fail(TagWriteStatus::Damaged);
        case Whole::ReadError:
            return fail(TagWriteStatus::IoError);
    }
    auto w = rewriteWithPatches(src, in.diskPath, std::span(&patch, 1));
    res.replaced = w.replaced;
    if (!w.ok) {
        res.error = w.error;
        return fail(TagWriteStatus::IoError);
    }
    res.status = TagWriteStatus::Ok;
    return res;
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
