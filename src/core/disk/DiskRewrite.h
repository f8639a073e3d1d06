#pragma once
// The one road of every change to a disk file that exists: add, merge,
// delete, the directory write-back (which carries the volume title, a move
// and a track's title) and a track's tag all take the same steps.
//
//   DiskRewrite rewrite(path);
//   rewrite.lock(held, err);      the disk's lock: the caller's, or taken here
//   rewrite.open(err);            begin: the old file is opened and its
//                                 snapshot taken, nothing is written
//   rewrite.differsFrom(expected) the file is still the one the caller read
//   ... the operation's own checks, on rewrite.old() ...
//   rewrite.checkOld(problem, err);  the whole old file, as verify checks it
//   NewFile plan = ...;           what the new file keeps of the old one and
//                                 the changed bytes to put in
//   rewrite.replace(plan);        clone or copy, write, flush, rename (SafeWrite)
//
// The new file is built beside the old one by SafeWrite's ReplaceFile and
// takes the old one's name only when it is whole and flushed, so that the
// disk file is always either the old one or the new one byte for byte. The
// operations differ only in their checks and in their plans; what a step
// that failed means for each of them is told by RewriteOutcome.
//
// Files that are written whole, with nothing kept from an old file (a new
// disk, the play file, a track written out), go through writeNewFile, the
// same steps without the old file.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/disk/DiskLock.h"
#include "core/disk/DiskRead.h"
#include "core/disk/DiskSnapshot.h"
#include "core/disk/Io.h"
#include "core/disk/SafeWrite.h"
#include "core/io/ByteSource.h"

namespace mivola::disk {

// A few bytes to put over a copy of the old file.
struct Patch {
    std::int64_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

// The new content of a file, as the steps that make it. The plan refers to
// bytes and sources it does not own; they must outlive the write.
struct NewFile {
    // The first keepOld bytes of the old file stay where they are: shared
    // extents (a clone) where the file system offers them, copied elsewhere.
    std::int64_t keepOld = 0;

    // Then, in this order, bytes written or copied in.
    struct Piece {
        std::int64_t at = 0;
        std::span<const std::uint8_t> bytes;   // written, when from is null
        const io::ByteSource* from = nullptr;  // else length bytes copied from fromOffset
        std::int64_t fromOffset = 0;
        std::int64_t length = 0;
    };
    std::vector<Piece> pieces;

    // The final length, when a clone may have left more than the new file
    // holds; negative: as the clone and the pieces leave it.
    std::int64_t length = -1;

    // Told the length of each piece copied from a source once it is in the
    // new file, for a progress report; nothing is told about written bytes.
    std::function<void(std::int64_t copied)> onCopied;

    void write(std::int64_t at, std::span<const std::uint8_t> bytes) { pieces.push_back({at, bytes}); }
    void copy(const io::ByteSource& from, std::int64_t fromOffset, std::int64_t at, std::int64_t length) {
        pieces.push_back({at, {}, &from, fromOffset, length});
    }
    // One write per entry, one entry after the other from at.
    void writeEntries(std::int64_t at, std::span<const TrackEntry> entries);
};

// Which step of a rewrite failed; the operations map it to their statuses.
enum class RewriteStep {
    None,
    Begin,        // no new file could be made beside the old one (or the target refused)
    Read,         // reading a source failed
    SourceEnded,  // a source ended before the bytes the plan copies from it
    Write,        // writing (cloning, copying into, cutting) the new file failed
    Commit,       // flushing, naming or renaming the new file, or flushing the folder
};

struct RewriteOutcome {
    RewriteStep failed = RewriteStep::None;
    ReplaceFile::Step commitStep = ReplaceFile::Step::None;  // which part of the commit failed
    // The new file took the old one's place (true with a failure when only
    // the flush of the folder failed afterwards).
    bool replaced = false;
    SysError error;
    // The new file as it took the old one's place (taken from the new file
    // before the rename): what the next writer may expect.
    DiskSnapshot after;
    bool ok() const { return failed == RewriteStep::None; }
};

// The gate of every rewrite: a file checked whole as verify checks it.
enum class Gate { Sound, Damaged, ReadError };

// Sound, or Damaged with the first problem found, or ReadError with err.
Gate checkWhole(const io::ByteSource& src, Violation& problem, SysError& err);

class DiskRewrite {
public:
    explicit DiskRewrite(std::string path) : path_(std::move(path)) {}
    DiskRewrite(const DiskRewrite&) = delete;
    DiskRewrite& operator=(const DiskRewrite&) = delete;

    // The disk's lock for the whole rewrite: held when the caller holds it
    // (it must be this disk's: IoError otherwise), else taken here with
    // kDefaultLockWait and released when the rewrite goes away, after the
    // rename and the folder flush.
    LockStatus lock(const DiskLock* held, SysError& err);

    // Opens the old file and takes its snapshot: 0, or the errno of the
    // failed open (or read), with err set.
    int open(SysError& err);
    const DiskSnapshot& snapshot() const { return snapshot_; }
    // How the old file differs from what the caller expects (None without
    // an expectation).
    Difference differsFrom(const DiskSnapshot* expected) const;
    const io::FileSource& old() const { return old_; }
    const std::string& path() const { return path_; }

    Gate checkOld(Violation& problem, SysError& err) const { return checkWhole(old_, problem, err); }
    // The old file as it would read with the patches written over it, so
    // that memory which no longer matches the file is not written into it.
    Gate checkPatched(std::span<const Patch> patches, Violation& problem, SysError& err) const;

    // Builds the new file beside the old one by the plan (keepOld counts
    // bytes of the old file) and renames it over the old one.
    RewriteOutcome replace(const NewFile& plan);
    // The old file whole, with the patches written over it.
    RewriteOutcome replaceWithPatches(std::span<const Patch> patches);

private:
    DiskLock lock_;  // declared first: released last, after the old file is closed
    std::string path_;
    io::FileSource old_;
    DiskSnapshot snapshot_;
};

// A file written whole, nothing kept from any old one (plan.keepOld is 0):
// the same steps as a rewrite, for a new disk, the play file and a track
// written out.
RewriteOutcome writeNewFile(const std::string& target, Durability durability, LinkPolicy links,
                            const NewFile& plan);

// The disk's lock for a write: the caller's when it holds one (it must be
// this disk's), else a new one in `own`, taken with kDefaultLockWait.
LockStatus lockForWrite(const std::string& diskPath, const DiskLock* held, DiskLock& own, SysError& err);

}  // namespace mivola::disk
