#include "core/disk/DiskLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "core/disk/SafeWrite.h"

namespace mivola::disk {

namespace {

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolved(const std::string& path, int& err) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) == nullptr) {
        err = errno;
        return {};
    }
    err = 0;
    return buf;
}

enum class TryOutcome { Locked, Taken, Failed };

// One attempt at the lock on fd, without waiting.
TryOutcome tryLock(int fd, int& err) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file, however long
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return TryOutcome::Locked;
    err = errno;
    if (err == EAGAIN || err == EACCES) return TryOutcome::Taken;
    if (err == EINVAL) {
        // A kernel or file system without OFD locks: flock also belongs to
        // the open file.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return TryOutcome::Locked;
        err = errno;
        if (err == EWOULDBLOCK) return TryOutcome::Taken;
    }
    return TryOutcome::Failed;
}

}  // namespace

std::string DiskLock::lockPathFor(const std::string& diskPath, SysError& err) {
    struct stat st {};
    std::string target;
    int e = 0;
    if (::lstat(diskPath.c_str(), &st) == 0) {
        target = resolved(diskPath, e);
        if (target.empty()) {
            err = SysError::fromErrno(
                e, S_ISLNK(st.st_mode) ? "resolve the link " + diskPath : "resolve " + diskPath);
            return {};
        }
    } else if (errno == ENOENT) {
        // A disk about to be created: its folder must exist.
        std::string folder = resolved(folderOf(diskPath), e);
        if (folder.empty()) {
            err = SysError::fromErrno(e, "resolve the folder of " + diskPath);
            return {};
        }
        // Built by appending: GCC 12 at -O3 misreads `"/" + std::string&&` as an
        // overlapping copy and stops a warnings-as-errors build.
        target = folder == "/" ? std::string() : folder;
        target.push_back('/');
        target.append(baseOf(diskPath));
    } else {
        err = SysError::fromErrno(errno, "look at " + diskPath);
        return {};
    }
    std::string folder = folderOf(target);
    std::string lock = folder == "/" ? "/" : folder + "/";
    lock.push_back('.');
    lock.append(baseOf(target));
    lock.append(".mivola-lock");
    return lock;
}

LockResult DiskLock::acquire(const std::string& diskPath, std::chrono::milliseconds wait) {
    LockResult res;
    const std::string lockPath = lockPathFor(diskPath, res.error);
    if (lockPath.empty()) return res;

    const auto deadline = std::chrono::steady_clock::now() + std::max(wait, std::chrono::milliseconds(0));
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            res.error = SysError::fromErrno(errno, "create the lock file " + lockPath);
            return res;
        }
        int e = 0;
        TryOutcome t = tryLock(fd, e);
        if (t == TryOutcome::Failed) {
            ::close(fd);
            res.error = SysError::fromErrno(e, "lock " + lockPath);
            return res;
        }
        if (t == TryOutcome::Locked) {
            struct stat mine {
            }, named{};
            if (::fstat(fd, &mine) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
                mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
                res.lock.fd_ = fd;
                res.lock.lockPath_ = lockPath;
                res.status = LockStatus::Ok;
                return res;
            }
            // The writer before us unlinked this file as it let go: the
            // lock we hold guards nothing. Try the name again at once.
            ::close(fd);
            continue;
        }
        ::close(fd);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            res.status = LockStatus::Busy;
            res.error = SysError::fromErrno(EWOULDBLOCK, "lock " + lockPath + " (held by another writer)");
            return res;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

DiskLock::DiskLock(DiskLock&& o) noexcept : fd_(o.fd_), lockPath_(std::move(o.lockPath_)) { o.fd_ = -1; }

DiskLock& DiskLock::operator=(DiskLock&& o) noexcept {
    if (this != &o) {
        release();
        fd_ = o.fd_;
        lockPath_ = std::move(o.lockPath_);
        o.fd_ = -1;
    }
    return *this;
}

bool DiskLock::covers(const std::string& diskPath) const {
    if (!held()) return false;
    SysError ignored;
    return lockPathFor(diskPath, ignored) == lockPath_;
}

void DiskLock::release() {
    if (fd_ < 0) return;
    // Unlinked while still held: a writer waiting on this inode notices it
    // is no longer the lock file and opens the name afresh.
    ::unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace mivola::disk
