#pragma once
// The advisory lock every writer of a disk file holds from reading the old
// file to the rename of the new one and the flush of its folder, so that two
// writers (two runs of mivola-disk, the program and the tool, two users on a
// share) never interleave: the second one waits a bounded time, then is
// told the disk is busy.
//
// The lock is taken on a lock file beside the disk, ".NAME.mivola-lock" in
// the disk's own folder, never on the disk file itself: every rewrite
// renames a new file over the disk, and a lock on the old inode would then
// guard a file nobody opens any more. The lock file is only ever unlinked by
// its holder, so the name stays bound to the locked inode for as long as the
// lock is held.
//
// - The lock is an open-file-description lock (F_OFD_SETLK) on the whole
//   lock file: it belongs to the open file, not the process, so two locks in
//   one process (the program's and the core's) exclude each other too, and
//   it is a POSIX byte-range lock that NFS (through its lock manager or
//   NFSv4) and CIFS pass on to the server, unlike flock on old kernels. Where
//   the kernel refuses OFD locks (EINVAL) flock stands in.
// - A writer that finds the lock taken polls with a short back-off until its
//   wait runs out: Busy. A crashed writer's lock dies with its process (the
//   kernel, or the server's lease, drops it), so it delays the next writer
//   by at most that wait.
// - After taking the lock the path is checked to still name the locked
//   inode: the holder before us may have unlinked it on release while we
//   waited on it, and the lock would then guard nothing. We start again.
// - Release unlinks the lock file while still holding the lock, then closes
//   it: normal runs leave no lock file behind, and nobody can lock the
//   unlinked inode after us without noticing (the check above).
// - A disk reached through a symbolic link is locked where the link points,
//   so every name of one disk shares one lock; a link that cannot be
//   resolved is refused (IoError), as the rewrite would be.
// - A folder we may not write to cannot hold the lock file: IoError at once
//   with the cause (EACCES, EROFS), never a wait; the rewrite would fail
//   there anyway.

#include <chrono>
#include <string>

#include "core/disk/Io.h"

namespace mivola::disk {

// How long a rewrite waits for another writer when its caller holds no lock:
// long enough for any ordinary rewrite of another writer, short enough that
// a user or a script is told soon.
inline constexpr std::chrono::milliseconds kDefaultLockWait{5000};

enum class LockStatus {
    Ok,
    Busy,     // another writer still held the lock when the wait ran out
    IoError,  // the lock file could not be made or locked: error
};

struct LockResult;

class DiskLock {
public:
    DiskLock() = default;
    ~DiskLock() { release(); }
    DiskLock(DiskLock&& o) noexcept;
    DiskLock& operator=(DiskLock&& o) noexcept;
    DiskLock(const DiskLock&) = delete;
    DiskLock& operator=(const DiskLock&) = delete;

    // Takes the lock of the disk at diskPath (the file need not exist yet:
    // creating a disk is locked too), waiting up to wait while another
    // writer holds it.
    static LockResult acquire(const std::string& diskPath, std::chrono::milliseconds wait);

    // The lock file for diskPath, the link resolved; empty with err set when
    // the path cannot be resolved.
    static std::string lockPathFor(const std::string& diskPath, SysError& err);

    bool held() const { return fd_ >= 0; }
    const std::string& lockPath() const { return lockPath_; }
    // Whether this lock, held, is the lock of diskPath.
    bool covers(const std::string& diskPath) const;

    // Unlinks the lock file and drops the lock; nothing when not held.
    void release();

private:
    int fd_ = -1;
    std::string lockPath_;
};

struct LockResult {
    LockStatus status = LockStatus::IoError;
    SysError error;
    DiskLock lock;
    bool ok() const { return status == LockStatus::Ok; }
};

}  // namespace mivola::disk
