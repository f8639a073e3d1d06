#pragma once
// Replacing a file whole without ever leaving half of it behind.
//
// `ReplaceFile` is the write guard of every rewrite (add, merge, delete, a
// new disk, the play file, a written-out track): begin() makes an unnamed
// temporary file in the target's folder, the caller writes the complete new
// content into fd(), and commit() flushes it, gives it the old file's
// permissions and renames it over the target in one step, then flushes the
// folder. Until commit() has renamed, the target is untouched; a guard that is
// destroyed without a successful commit() removes its temporary file. A
// process killed mid-way leaves no temporary file either where the file
// system supports unnamed temporary files (O_TMPFILE), except in the moment
// between naming the new file and the rename; a hidden ".name.mivola-XXXXXX"
// left by a kill (on other file systems, at any moment) is removed by the
// next rewrite of the same file. A writer holds a lock on its temporary file
// from its creation to the rename, so that sweep removes only files whose
// writer is gone, never a live writer's.
//
// An fsync error is final: the commit fails and the old file stays, because a
// second fsync after a failed one can report success for data that never
// reached the disk.

#include <cstdint>
#include <string>

#include "core/disk/Io.h"

namespace mivola::disk {

// Flush: fsync the new file before the rename and the folder after it (disk
// files, written-out tracks). None: no fsync (the play file, a scratch copy
// that is thrown away at the end of the run anyway).
enum class Durability { Flush, None };

// Follow: a symbolic link at the target is resolved and the file it names is
// replaced (a disk file reached through a link stays where it is). Replace:
// the link itself is replaced by the new file and whatever it pointed to is
// never written (the play file, files the user names for writing out).
enum class LinkPolicy { Follow, Replace };

class ReplaceFile {
public:
    ReplaceFile() = default;
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // Creates the temporary file beside target. A target that cannot be
    // looked at, and under Follow a link whose target cannot be resolved,
    // is refused: the rename would replace the link by a plain file and
    // leave the file it names as it was. A target that exists must be
    // writable by us (a read-only file is refused with EACCES, as writing it
    // in place would be) and keeps its permission bits (and owner, where
    // allowed) through the rewrite; a new one gets 0666 less the umask.
    bool begin(const std::string& target, Durability durability, LinkPolicy links, SysError& err);

    int fd() const { return fd_; }
    // How copies into this file treat its write-back: started early for a
    // file that commit() flushes.
    Writeback writeback() const { return durability_ == Durability::Flush ? Writeback::Early : Writeback::Lazy; }
    // The path that commit() will replace (the link resolved under Follow).
    const std::string& target() const { return target_; }

    // Fills the temporary file with the first `length` bytes of src: shared
    // extents (FICLONE) where the file system offers them, so that an add or
    // a merge costs nothing for the old data; copied bytes otherwise. After a
    // clone the file may be longer than length; the caller sets the final
    // length with truncate().
    bool cloneFrom(const io::FileSource& src, std::int64_t length, SysError& err);

    bool write(std::int64_t offset, std::span<const std::uint8_t> data, SysError& err);
    bool truncate(std::int64_t length, SysError& err);

    // The step of commit() that failed.
    enum class Step { None, FlushFile, NameFile, Rename, FlushFolder };

    struct CommitResult {
        bool ok = false;
        Step failedStep = Step::None;
        // The new content is in place under the target name. True with ok
        // false when only the flush of the folder failed afterwards.
        bool replaced = false;
        SysError error;
    };
    CommitResult commit();

    // Throws the new content away; the target stays as it was.
    void discard();

private:
    int fd_ = -1;
    bool unnamed_ = false;  // O_TMPFILE: no name until commit()
    std::string tempPath_;  // the temporary name, when it has one
    std::string target_;
    std::string folder_;
    Durability durability_ = Durability::Flush;
};

// Tests make begin() take the named temporary file that file systems without
// unnamed files get, so that its clean-up is exercised everywhere.
void useNamedTemporaryFilesForTesting(bool on);

// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path);

}  // namespace mivola::disk
