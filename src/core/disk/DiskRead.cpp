/*
 * Reads, checks and copies out the disk files of the program. readDisk walks a disk in a fixed
 * order: the header, the directory after the data area, the tags, the first track, then the
 * remaining order numbers, stopping at the first OpenStatus that is not Ok. openDisk, copyTrackOut
 * and copyWholeFile open the file by path and hand the bytes to writeNewFile, which writes a new
 * target whole or not at all. verifyDisk does not stop at the first problem: through Findings it
 * collects every broken rule, numbered 1 to 9 by invariantOf, with a readable text from
 * violationText.
 */
#include "core/disk/DiskRead.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

#include "core/disk/DiskRewrite.h"

namespace mivola::disk {

// Returns the 1-based slot of the first entry with this order number, or 0 when no entry has it; 0
// is what callers test for.
int slotOfOrder(std::span<const TrackEntry> entries, int order) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].orderNumber() == order) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Positions are 1-based, so the track's bytes start at position - 1 and end just before position -
// 1 + size; the tag is the last kTagSize of them. With position 39 and size 1000 the track ends
// before offset 1038, and the tag begins kTagSize bytes earlier.
std::int64_t tagOffset(const TrackEntry& e) {
    return std::int64_t{e.position()} - 1 + std::int64_t{e.size()} - static_cast<std::int64_t>(kTagSize);
}

namespace {

// The bytes of a track lie inside the file: the check byte and the copy
// read exactly what the entry promises and nothing outside.
bool trackInside(const TrackEntry& e, std::int64_t fileSize) {
    // A position of 0 or less gives a negative start and is refused here rather than read.
    std::int64_t start = std::int64_t{e.position()} - 1;
    return start >= 0 && e.size() >= 0 && start + e.size() <= fileSize;
}

}  // namespace

// Any value outside the two named steps gives 0.
int stepNumber(CopyStep step) {
    switch (step) {
        case CopyStep::ReadSource:
            return 1;
        case CopyStep::WriteTarget:
            return 2;
    }
    return 0;
}

// Reads every byte of the track and keeps none. It lets a caller that wants no play file still
// find a track that ends early or cannot be read.
TrackSink readingSink() {
    return [](const io::ByteSource& src, std::int64_t offset, std::int64_t length, SysError& err) {
        // Uninitialised: every byte is read into before it is looked at.
        const CopyBuffer buf(length);
        // Reads in buffer-sized chunks until length reaches zero; the first PastEnd or Error ends
        // the loop and is passed back as it is.
        while (length > 0) {
            const auto chunk = buf.chunkFor(length);
            auto r = readExact(src, offset, chunk, err);
            if (r != ReadOutcome::Ok) return r;
            offset += static_cast<std::int64_t>(chunk.size());
            length -= static_cast<std::int64_t>(chunk.size());
        }
        return ReadOutcome::Ok;
    };
}

namespace {

// The directory found after the data area: its marker, a count the
// program's tables can hold, and the entries. Ok, or why not.
OpenStatus readDirectory(const io::ByteSource& src, OpenResult& res) {
    const int count = res.header.trackCount();
    const std::int64_t dataLength = res.header.dataLength();
    const std::int64_t dirOffset = kHeaderSize + dataLength;
    // A 1-based offset for messages. It is one more than dirOffset when the header is 38 bytes, as
    // violationText states.
    res.markerOffsetPlusOne = dataLength + 39;
    // A negative data length would point the directory into the header
    // (or before the file); it holds no directory, whatever byte is there.
    std::uint8_t marker = dataLength < 0 ? 0 : byteAt(src, dirOffset, res.error);
    if (res.error.failed()) return OpenStatus::IoError;
    // The marker is checked before the count, so a damaged header with no "D" where the directory
    // should start is reported as NoDirectoryMarker even when its count is too large.
    if (marker != 'D') {
        res.byteFound = marker;
        return OpenStatus::NoDirectoryMarker;
    }
    // The tables of the program have ten slots: a larger count is a
    // damaged header, not a disk to read.
    if (count > kMaxTracks) return OpenStatus::TooManyTracks;

    // Tags start cleared, so untagged tracks and tags that fail the "T" check keep a cleared tag
    // at their index.
    res.entries.resize(static_cast<std::size_t>(count));
    res.tags.assign(static_cast<std::size_t>(count), Id3Tag::cleared());
    for (int i = 0; i < count; ++i) {
        auto& e = res.entries[static_cast<std::size_t>(i)];
        // Only Error stops the loop. Entries are read one at a time at their own offsets,
        // kEntrySize apart.
        if (readExact(src, dirOffset + i * std::int64_t{kEntrySize}, e.raw, res.error) ==
            ReadOutcome::Error) {
            return OpenStatus::IoError;
        }
    }
    return OpenStatus::Ok;
}

// The tags of the tagged tracks; a tag place without "T" is a warning, and
// that tag stays cleared.
OpenStatus readTags(const io::ByteSource& src, OpenResult& res) {
    for (std::size_t i = 0; i < res.entries.size(); ++i) {
        const auto& e = res.entries[i];
        // Only tagged MPEG types carry a tag; the rest are skipped.
        if (!type::isTaggedMpeg(e.typeCode())) continue;
        std::int64_t at = tagOffset(e);
        std::uint8_t b = byteAt(src, at, res.error);
        if (res.error.failed()) return OpenStatus::IoError;
        if (b != 'T') {
            // The warning holds the 1-based slot and the byte found, and reading goes on.
            res.tagWarnings.push_back({static_cast<int>(i) + 1, b});
            continue;
        }
        if (readExact(src, at, res.tags[i].raw, res.error) == ReadOutcome::Error) return OpenStatus::IoError;
    }
    return OpenStatus::Ok;
}

// The track that plays first (order number 1): its first byte is its check
// byte and its bytes lie inside the file; they go to the sink, if any.
OpenStatus readFirstTrack(const io::ByteSource& src, const TrackSink& sink, OpenResult& res) {
    // The slot is stored even when a later check fails, so the caller can name the track.
    res.firstSlot = slotOfOrder(res.entries, 1);
    if (res.firstSlot == 0) return OpenStatus::NoFirstTrack;
    const auto& first = res.entries[static_cast<std::size_t>(res.firstSlot - 1)];
    res.byteFound = byteAt(src, std::int64_t{first.position()} - 1, res.error);
    if (res.error.failed()) return OpenStatus::IoError;
    // The check byte is tested before the range. A first byte outside the file is caught by
    // byteAt, through res.error, before trackInside is reached.
    if (res.byteFound != first.checkByte()) return OpenStatus::FirstTrackCheck;
    if (!trackInside(first, res.fileSize)) return OpenStatus::FirstTrackRange;
    if (sink) {
        auto r = sink(src, std::int64_t{first.position()} - 1, first.size(), res.error);
        // A track that passed trackInside but still ran out while being read means the file shrank
        // or lied about its size; it is reported as a range problem, not an I/O error.
        if (r == ReadOutcome::PastEnd) return OpenStatus::FirstTrackRange;
        if (r != ReadOutcome::Ok) return OpenStatus::IoError;
        res.playFileWritten = true;
    }
    res.activeTrack = 1;
    // byteFound only matters on failure; it is cleared once the track passes.
    res.byteFound = 0;
    return OpenStatus::Ok;
}

}  // namespace

OpenResult readDisk(const io::ByteSource& src, const TrackSink& sink) {
    OpenResult res;
    res.fileSize = src.size();
    // Returns a copy of res with the status set. Everything already filled in, such as the entries
    // or byteFound, goes back to the caller for its messages.
    auto fail = [&](OpenStatus s) {
        res.status = s;
        return res;
    };

    if (readExact(src, 0, res.header.raw, res.error) == ReadOutcome::Error) return fail(OpenStatus::IoError);
    if (!res.header.magicOk()) return fail(OpenStatus::BadMagic);

    const int count = res.header.trackCount();
    // A disk with no tracks has no directory to read and no first track; only the header is
    // checked.
    if (count != 0) {
        OpenStatus s = readDirectory(src, res);
        if (s == OpenStatus::Ok) s = readTags(src, res);
        if (s == OpenStatus::Ok) s = readFirstTrack(src, sink, res);
        if (s != OpenStatus::Ok) return fail(s);
    }

    // Order 1 was already found by readFirstTrack, so the search starts at 2. The first missing
    // number is the one reported.
    for (int r = 2; r <= count; ++r) {
        if (slotOfOrder(res.entries, r) == 0) {
            res.missingOrder = r;
            return fail(OpenStatus::MissingOrder);
        }
    }
    for (const auto& e : res.entries) res.totalSeconds += e.seconds();
    res.status = OpenStatus::Ok;
    return res;
}

OpenResult openDisk(const std::string& path, const OpenOptions& options) {
    // A missing file is told apart from one that cannot be opened: NotFound with no error, rather
    // than IoError.
    if (!fileExists(path)) {
        OpenResult res;
        res.status = OpenStatus::NotFound;
        return res;
    }
    io::FileSource src;
    if (int e = src.open(path)) {
        OpenResult res;
        res.status = OpenStatus::IoError;
        res.error = SysError::fromErrno(e, "open " + path);
        return res;
    }
    DiskSnapshot snapshot;
    SysError snapError;
    // The snapshot is taken on the open descriptor, so it describes the very file that is read
    // below, even if the path is renamed over meanwhile.
    if (!snapshotOf(src.fd(), snapshot, snapError)) {
        OpenResult res;
        res.status = OpenStatus::IoError;
        res.error = snapError;
        return res;
    }
    if (options.playFilePath.empty()) {
        OpenResult res = readDisk(src);
        res.snapshot = std::move(snapshot);
        return res;
    }

    // The play file is made only once the first track has passed its checks,
    // and appears whole or not at all.
    auto sink = [&](const io::ByteSource& s, std::int64_t offset, std::int64_t length, SysError& err) {
        NewFile plan;
        plan.copy(s, offset, 0, length);
        // Durability::None: the play file is a working copy, not flushed to disk.
        auto w = writeNewFile(options.playFilePath, Durability::None, LinkPolicy::Replace, plan);
        err = w.error;
        // Read failures of the disk map to Error and a short source to PastEnd; every other failed
        // step is a failure to write the play file.
        switch (w.failed) {
            case RewriteStep::None:
                return ReadOutcome::Ok;
            case RewriteStep::SourceEnded:
                return ReadOutcome::PastEnd;
            case RewriteStep::Read:
                return ReadOutcome::Error;
            default:
                return ReadOutcome::WriteError;
        }
    };
    OpenResult res = readDisk(src, sink);
    res.snapshot = std::move(snapshot);
    return res;
}

CopyResult copyTrackOut(const std::string& diskPath, const TrackEntry& entry, const std::string& target,
                        HeaderCheck headerCheck, Durability durability) {
    CopyResult res;
    if (!fileExists(diskPath)) {
        res.status = CopyStatus::NotFound;
        return res;
    }
    io::FileSource src;
    if (int e = src.open(diskPath)) {
        res.error = SysError::fromErrno(e, "open " + diskPath);
        return res;
    }
    // With HeaderCheck::Required, a file that is not a disk, or one without tracks, is refused
    // before any track byte is trusted.
    if (headerCheck == HeaderCheck::Required) {
        DiskHeader h;
        // On a failed read or open the status keeps its default and only error is filled in.
        if (readExact(src, 0, h.raw, res.error) == ReadOutcome::Error) return res;
        if (!h.magicOk() || h.trackCount() == 0) {
            res.status = CopyStatus::BadHeader;
            return res;
        }
    }
    res.checkByte = entry.checkByte();
    res.byteFound = byteAt(src, std::int64_t{entry.position()} - 1, res.error);
    if (res.error.failed()) return res;
    // The caller's entry is checked against the file as it is now: a mismatched first byte means
    // the entry does not belong to this file.
    if (res.byteFound != res.checkByte) {
        res.status = CopyStatus::CheckMismatch;
        return res;
    }
    if (!trackInside(entry, src.size())) {
        res.status = CopyStatus::OutOfRange;
        return res;
    }

    // The step is moved to WriteTarget first and back to ReadSource only when writeNewFile failed
    // while reading the disk, so a failure is always blamed on the right file.
    res.step = CopyStep::WriteTarget;
    NewFile plan;
    plan.copy(src, std::int64_t{entry.position()} - 1, 0, entry.size());
    auto w = writeNewFile(target, durability, LinkPolicy::Replace, plan);
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.failed == RewriteStep::SourceEnded || w.failed == RewriteStep::Read)
        res.step = CopyStep::ReadSource;
    // The disk ran out before size bytes were copied: the entry points past the file's end.
    if (w.failed == RewriteStep::SourceEnded) res.status = CopyStatus::OutOfRange;
    if (w.ok()) res.status = CopyStatus::Ok;
    return res;
}

CopyResult copyWholeFile(const std::string& from, const std::string& to) {
    CopyResult res;
    if (!fileExists(from)) {
        res.status = CopyStatus::NotFound;
        return res;
    }
    io::FileSource src;
    if (int e = src.open(from)) {
        res.error = SysError::fromErrno(e, "open " + from);
        return res;
    }
    res.step = CopyStep::WriteTarget;
    NewFile plan;
    // The length is the size when the file was opened; a later change in size shows up as
    // SourceEnded or a copy of that length.
    plan.copy(src, 0, 0, src.size());
    // Unlike a track copy, a whole-file copy is always flushed.
    auto w = writeNewFile(to, Durability::Flush, LinkPolicy::Replace, plan);
    res.replaced = w.replaced;
    res.error = w.error;
    if (w.failed == RewriteStep::SourceEnded || w.failed == RewriteStep::Read) {
        // A file that shrank while it was copied is as much a failed read.
        if (w.failed == RewriteStep::SourceEnded) res.error = SysError::fromErrno(EIO, "read " + from);
        res.step = CopyStep::ReadSource;
    }
    if (w.ok()) res.status = CopyStatus::Ok;
    return res;
}

VerifyResult verifyDisk(const std::string& path) {
    io::FileSource src;
    if (int e = src.open(path)) {
        VerifyResult res;
        res.error = SysError::fromErrno(e, "open " + path);
        return res;
    }
    // When the open fails, only error is set and opened is left as VerifyResult sets it.
    return verifyDisk(src);
}

// Groups the problems under the numbered rules that the check functions below name; 0 is for a
// value that is not listed.
int invariantOf(Problem problem) {
    switch (problem) {
        case Problem::BadMagic:
            return 1;
        case Problem::TooManyTracks:
        case Problem::DirectorySize:
            return 2;
        case Problem::NegativeDataLength:
        case Problem::DataWithoutEntries:
        case Problem::SizesDoNotAddUp:
            return 3;
        case Problem::NegativeSize:
        case Problem::WrongPosition:
            return 4;
        case Problem::ShorterThanHeader:
        case Problem::FileSize:
            return 5;
        case Problem::NoEntryMarker:
            return 6;
        case Problem::OrderOutOfRange:
        case Problem::OrderRepeated:
        case Problem::OrderMissing:
            return 7;
        case Problem::FirstByteOutside:
        case Problem::CheckByteMismatch:
            return 8;
        case Problem::TagMissing:
            return 9;
    }
    return 0;
}

std::string violationText(const Violation& v) {
    auto n = [](std::int64_t x) { return std::to_string(x); };
    const std::string slot = "slot " + n(v.slot);
    switch (v.problem) {
        case Problem::ShorterThanHeader:
            return "the file is " + n(v.a) + " bytes long, shorter than the 38-byte header";
        case Problem::BadMagic:
            return "the magic is not \"DSK\"";
        case Problem::TooManyTracks:
            return "INCLUDENUM is " + n(v.a) + ", more than 10";
        case Problem::NegativeDataLength:
            return "the data length is negative (" + n(v.a) + ")";
        case Problem::DirectorySize: {
            std::string what = "INCLUDENUM is " + n(v.a) + " but " + n(v.b) + " bytes follow the data area";
            // The entry count is added only when the trailing bytes divide evenly. With 100-byte
            // entries, INCLUDENUM 3 and 200 bytes read "(2 entries)".
            if (v.b % std::int64_t{kEntrySize} == 0)
                what += " (" + n(v.b / std::int64_t{kEntrySize}) + " entries)";
            return what;
        }
        case Problem::FileSize:
            return "the file is " + n(v.a) + " bytes long, expected 38 + " + n(v.b) + " + 100 x " + n(v.c) +
                   " = " + n(v.d);
        case Problem::DataWithoutEntries:
            return "the data length is " + n(v.a) + " but there are no entries";
        case Problem::SizesDoNotAddUp:
            return "the data length is " + n(v.a) + " but the entries' sizes add up to " + n(v.b);
        case Problem::NegativeSize:
            return slot + " has a negative size (" + n(v.a) + ")";
        case Problem::WrongPosition:
            return slot + " has position " + n(v.a) + ", expected " + n(v.b);
        case Problem::NoEntryMarker:
            return slot + " begins with byte " + n(v.a) + " instead of \"D\"";
        case Problem::OrderOutOfRange:
            return slot + " has order number " + n(v.a) + ", outside 1.." + n(v.b);
        case Problem::OrderRepeated:
            return "order number " + n(v.a) + " appears more than once (again in slot " + n(v.slot) + ")";
        case Problem::OrderMissing:
            return "no entry has order number " + n(v.a);
        case Problem::FirstByteOutside:
            return slot + "'s first byte (offset " + n(v.a) + ") lies outside the file";
        case Problem::CheckByteMismatch:
            return slot + " has check byte " + n(v.a) + " but its first byte is " + n(v.b);
        case Problem::TagMissing:
            return slot + " (type " + n(v.a) + ") has byte " + n(v.b) +
                   " instead of \"T\" at its tag's offset " + n(v.c);
    }
    return {};
}

Violation makeViolation(Problem problem, int slot, std::int64_t a, std::int64_t b, std::int64_t c,
                        std::int64_t d) {
    // The text is built last because violationText reads the fields already set in v.
    Violation v{invariantOf(problem), problem, slot, a, b, c, d, {}};
    v.what = violationText(v);
    return v;
}

namespace {

// The problems found so far, in the order of the checks.
class Findings {
public:
    explicit Findings(std::vector<Violation>& out) : out_(out) {}
    void add(Problem p, int slot = 0, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0,
             std::int64_t d = 0) {
        // Appends in the order of the calls, which is the order of the checks in verifyDisk.
        out_.push_back(makeViolation(p, slot, a, b, c, d));
    }

private:
    std::vector<Violation>& out_;
};

// What the header and the file's length alone tell (rules 1, 2, 3 and 5).
// True when the directory lies whole inside the file, so that the entries
// can be checked; the problems found already name why it cannot.
bool checkHeader(const DiskHeader& h, std::int64_t size, Findings& found) {
    // ShorterThanHeader and FileSize exclude each other: FileSize is only reported for a file at
    // least as long as the header.
    if (size < static_cast<std::int64_t>(kHeaderSize)) found.add(Problem::ShorterThanHeader, 0, size);
    if (!h.magicOk()) found.add(Problem::BadMagic);

    const int count = h.trackCount();
    const std::int64_t dataLength = h.dataLength();
    const std::int64_t dirOffset = kHeaderSize + dataLength;
    // The length a well-formed disk must have. With a 38-byte header, 100-byte entries, data
    // length 62 and 2 tracks, it is 38 + 62 + 200 = 300.
    const std::int64_t expected = dirOffset + std::int64_t{kEntrySize} * count;
    if (count > kMaxTracks) found.add(Problem::TooManyTracks, 0, count);
    if (dataLength < 0) found.add(Problem::NegativeDataLength, 0, dataLength);
    // A negative data length puts the directory in the header or before the file, so it is never
    // treated as inside.
    const bool dirInside = dataLength >= 0 && dirOffset <= size;
    if (dirInside && size - dirOffset != std::int64_t{kEntrySize} * count) {
        found.add(Problem::DirectorySize, 0, count, size - dirOffset);
    }
    if (size >= static_cast<std::int64_t>(kHeaderSize) && size != expected) {
        found.add(Problem::FileSize, 0, size, dataLength, count, expected);
    }
    // With no entries the sizes add up to nothing: data bytes that no entry
    // owns would sit before the place where the next track goes.
    if (count == 0 && dataLength > 0) found.add(Problem::DataWithoutEntries, 0, dataLength);
    // Extra bytes after the directory are reported but still allow the entries to be checked; too
    // few bytes, a count of 0 or a count over kMaxTracks do not.
    return count != 0 && count <= kMaxTracks && dirInside && expected <= size;
}

// The data area is the tracks one after the other (rules 3 and 4).
void checkLayout(std::span<const TrackEntry> entries, std::int64_t dataLength, Findings& found) {
    std::int64_t sum = 0;
    for (const auto& e : entries) sum += e.size();
    if (sum != dataLength) found.add(Problem::SizesDoNotAddUp, 0, dataLength, sum);

    // The data area starts right after the header, at 1-based position 39.
    std::int64_t expectPos = 39;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const int slot = static_cast<int>(i) + 1;
        if (e.size() < 0) found.add(Problem::NegativeSize, slot, e.size());
        if (e.position() != expectPos) found.add(Problem::WrongPosition, slot, e.position(), expectPos);
        // The next expected position follows from this entry's actual position. With slot 1 at 39
        // and size 100, slot 2 is expected at 139, so one misplaced entry is not also blamed on
        // every entry after it.
        expectPos = std::int64_t{e.position()} + e.size();
    }
}

// Each entry begins with "D" (rule 6).
void checkMarkers(std::span<const TrackEntry> entries, Findings& found) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].marker() != 'D')
            found.add(Problem::NoEntryMarker, static_cast<int>(i) + 1, entries[i].marker());
    }
}

// The order numbers are 1..count, each once (rule 7).
void checkOrderNumbers(std::span<const TrackEntry> entries, Findings& found) {
    const int count = static_cast<int>(entries.size());
    std::set<int> seen;
    for (int i = 0; i < count; ++i) {
        int o = entries[static_cast<std::size_t>(i)].orderNumber();
        // An out-of-range number is not recorded as seen. With count 3 and orders 1, 1, 5: slot 3
        // is out of range, slot 2 repeats 1, and 2 and 3 are reported missing.
        if (o < 1 || o > count) {
            found.add(Problem::OrderOutOfRange, i + 1, o, count);
        } else if (!seen.insert(o).second) {
            found.add(Problem::OrderRepeated, i + 1, o);
        }
    }
    for (int o = 1; o <= count; ++o) {
        if (!seen.count(o)) found.add(Problem::OrderMissing, 0, o);
    }
}

// Each track's first byte is its entry's check byte (rule 8). False when a
// read failed (err).
bool checkFirstBytes(const io::ByteSource& src, std::span<const TrackEntry> entries, Findings& found,
                     SysError& err) {
    const std::int64_t size = src.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const int slot = static_cast<int>(i) + 1;
        std::int64_t at = std::int64_t{e.position()} - 1;
        // A first byte outside the file is reported with its offset and never read; the other
        // slots are still checked.
        if (at < 0 || at >= size) {
            found.add(Problem::FirstByteOutside, slot, at);
            continue;
        }
        std::uint8_t b = byteAt(src, at, err);
        if (err.failed()) return false;
        if (b != e.checkByte()) found.add(Problem::CheckByteMismatch, slot, e.checkByte(), b);
    }
    return true;
}

// A tagged track's tag begins with "T" (rule 9). False when a read failed
// (err).
bool checkTags(const io::ByteSource& src, std::span<const TrackEntry> entries, Findings& found,
               SysError& err) {
    const std::int64_t size = src.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (!type::isTaggedMpeg(e.typeCode())) continue;
        std::int64_t at = tagOffset(e);
        // A tag offset outside the file counts as byte 0, so it is reported as TagMissing.
        std::uint8_t b = (at >= 0 && at < size) ? byteAt(src, at, err) : 0;
        if (err.failed()) return false;
        if (b != 'T') found.add(Problem::TagMissing, static_cast<int>(i) + 1, e.typeCode(), b, at);
    }
    return true;
}

}  // namespace

VerifyResult verifyDisk(const io::ByteSource& src) {
    VerifyResult res;
    Findings found(res.violations);
    DiskHeader h;
    // A header that cannot be read leaves opened false and no violations.
    if (readExact(src, 0, h.raw, res.error) == ReadOutcome::Error) return res;
    res.opened = true;
    if (!checkHeader(h, src.size(), found)) return res;

    const std::int64_t dirOffset = kHeaderSize + std::int64_t{h.dataLength()};
    // checkHeader returned true, so the count is between 1 and kMaxTracks and the whole directory
    // lies inside the file.
    std::vector<TrackEntry> entries(h.trackCount());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto at = dirOffset + static_cast<std::int64_t>(i * kEntrySize);
        if (readExact(src, at, entries[i].raw, res.error) == ReadOutcome::Error) {
            // opened goes back to false so the caller sees the check as unfinished rather than
            // passed.
            res.opened = false;
            return res;
        }
    }
    checkLayout(entries, h.dataLength(), found);
    checkMarkers(entries, found);
    checkOrderNumbers(entries, found);
    // The && skips checkTags once a read in checkFirstBytes failed. opened is false then, and the
    // violations hold only what was found before the failure.
    res.opened = checkFirstBytes(src, entries, found, res.error) && checkTags(src, entries, found, res.error);
    return res;
}

}  // namespace mivola::disk
