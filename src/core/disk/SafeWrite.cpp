#include "core/disk/SafeWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace mivola::disk {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

bool namedOnly = false;

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char r[8] = {};
    if (getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        // Without entropy the suffix still differs between attempts and
        // processes, which is all that O_EXCL needs.
        static unsigned counter = 0;
        unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        for (auto& b : r) {
            b = static_cast<unsigned char>(v);
            v = v * 1103515245u + 12345u;
        }
    }
    std::string s;
    for (unsigned char b : r) s += digits[b % 36];
    return s;
}

// ".name.mivola-": how every temporary name for target begins, in its folder.
// Built by appending to one string: the rewrite and the leftover sweep must
// agree on it to the byte.
std::string tempPrefixFor(const std::string& target) {
    std::string prefix(1, '.');
    prefix.append(baseOf(target));
    prefix.append(".mivola-");
    return prefix;
}

std::string tempNameFor(const std::string& target) {
    std::string name;
    if (target.find('/') != std::string::npos) {
        name = folderOf(target);
        if (name != "/") name.push_back('/');
    }
    name.append(tempPrefixFor(target));
    name.append(randomSuffix());
    return name;
}

// Every temporary file is locked (an open-file-description lock, which
// NFS and CIFS pass to the server) by its writer from its creation until the
// rename, so that the sweep below can tell a live writer's file from a dead
// one's: the kernel drops the lock of a killed process.
bool lockTemporary(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A rewrite killed between naming its new file and the rename leaves that
// name behind (on file systems without unnamed files, for the whole
// rewrite). The next rewrite of the same file removes such leftovers: only
// names of our exact pattern for this file's name are touched, and only
// those no live writer holds locked: another writer of the same file (one
// that took no disk lock, or a second program on a share) may be between
// naming its file and the rename.
void removeLeftovers(const std::string& folder, const std::string& target) {
    const std::string prefix = tempPrefixFor(target);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* ent = ::readdir(d)) {
        std::string name = ent->d_name;
        if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) continue;
        int fd = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        // Taken: its writer is alive. Refused for another reason (a file
        // system without these locks): left alone, as we cannot tell.
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) ::unlinkat(::dirfd(d), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

bool fsyncFolder(const std::string& folder, SysError& err) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        err = SysError::fromErrno(errno, "open folder " + folder);
        return false;
    }
    int rc = ::fsync(dfd);
    int e = errno;
    ::close(dfd);
    // Some file systems cannot flush a folder and say so; that is no failure
    // of ours.
    if (rc != 0 && e != EINVAL && e != EROFS) {
        err = SysError::fromErrno(e, "flush folder " + folder);
        return false;
    }
    return true;
}

// The first step of a rewrite: the target as it is. Under Follow a link is
// resolved (target becomes the file it names); exists and st then describe
// the file that will be replaced.
bool checkTarget(std::string& target, LinkPolicy links, bool& exists, struct stat& st, SysError& err) {
    if (::lstat(target.c_str(), &st) != 0) {
        // Only a name that is not there may be created; a name we cannot
        // look at (a link on an unreadable path, an I/O error) may be a
        // link, which the rename would replace by a plain file.
        if (errno != ENOENT) {
            err = SysError::fromErrno(errno, "look at " + target);
            return false;
        }
    } else {
        if (S_ISLNK(st.st_mode) && links == LinkPolicy::Follow) {
            // A link whose target cannot be resolved is never replaced: the
            // file it names would stay as it was while the write "succeeds".
            char resolved[PATH_MAX];
            if (::realpath(target.c_str(), resolved) == nullptr) {
                err = SysError::fromErrno(errno, "resolve the link " + target);
                return false;
            }
            target = resolved;
            if (::stat(target.c_str(), &st) == 0) {
                exists = true;
            } else if (errno != ENOENT) {
                err = SysError::fromErrno(errno, "look at " + target);
                return false;
            }
        } else if (S_ISLNK(st.st_mode)) {
            // The link itself is replaced, but not when it names something
            // that is not a plain file: that is a mistake of the caller.
            struct stat to {};
            if (::stat(target.c_str(), &to) == 0 && !S_ISREG(to.st_mode)) {
                err = SysError::fromErrno(S_ISDIR(to.st_mode) ? EISDIR : EINVAL,
                                          "replace " + target + " (not a regular file)");
                return false;
            }
        } else {
            exists = true;
        }
    }
    // Only regular files are replaced: a FIFO, a device or a socket given by
    // mistake would otherwise vanish under a plain file of the same name.
    if (exists && !S_ISREG(st.st_mode)) {
        err = SysError::fromErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
                                  "replace " + target + (S_ISDIR(st.st_mode) ? "" : " (not a regular file)"));
        return false;
    }
    // A file its owner made read-only is not rewritten behind their back,
    // although the rename would allow it: writing it in place would fail.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        err = SysError::fromErrno(errno, "replace " + target);
        return false;
    }
    return true;
}

// The new file, in the target's folder: unnamed where the file system
// allows it, else under a hidden name of the leftover sweep's pattern.
bool createTemporary(const std::string& folder, const std::string& target, int& fd, bool& unnamed,
                     std::string& tempPath, SysError& err) {
    fd = namedOnly ? -1 : ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // Locked before it has a name, so no sweep ever sees it unlocked.
        lockTemporary(fd);
        unnamed = true;
        return true;
    }
    int e = namedOnly ? EOPNOTSUPP : errno;
    // Only a file system without unnamed files gets a named one; a folder
    // we may not write to fails the same either way.
    if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL) {
        err = SysError::fromErrno(e, "create a file in " + folder);
        return false;
    }
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = tempNameFor(target);
        fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            // Locked only after it was created: a sweep in that moment may
            // have taken it for a dead writer's and removed it. Then the
            // name no longer holds this file; make another.
            lockTemporary(fd);
            struct stat mine {
            }, named{};
            if (::fstat(fd, &mine) != 0 || ::stat(name.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
                mine.st_dev != named.st_dev) {
                ::close(fd);
                fd = -1;
                continue;
            }
            tempPath = name;
        } else if (errno != EEXIST) {
            err = SysError::fromErrno(errno, "create a file in " + folder);
            return false;
        }
    }
    if (fd < 0) {
        err = SysError::fromErrno(EEXIST, "create a file in " + folder);
        return false;
    }
    return true;
}

}  // namespace

void useNamedTemporaryFilesForTesting(bool on) { namedOnly = on; }

ReplaceFile::~ReplaceFile() { discard(); }

void ReplaceFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    unnamed_ = false;
}

bool ReplaceFile::begin(const std::string& target, Durability durability, LinkPolicy links, SysError& err) {
    discard();
    durability_ = durability;
    target_ = target;
    struct stat st {};
    bool exists = false;
    if (!checkTarget(target_, links, exists, st, err)) return false;
    folder_ = folderOf(target_);
    removeLeftovers(folder_, target_);
    if (!createTemporary(folder_, target_, fd_, unnamed_, tempPath_, err)) return false;
    if (exists) {
        // The owner can only be kept by a privileged process; the permission
        // bits always can.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* keep our own owner */
        }
        if (::fchmod(fd_, st.st_mode & 07777) != 0) {
            err = SysError::fromErrno(errno, "set the permissions of the new " + target_);
            discard();
            return false;
        }
    }
    return true;
}

bool ReplaceFile::cloneFrom(const io::FileSource& src, std::int64_t length, SysError& err) {
    if (length <= 0) return true;
    if (::ioctl(fd_, FICLONE, src.fd()) == 0) return true;
    auto r = copyRange(src, 0, fd_, 0, std::min(length, src.size()), err, target_, writeback());
    return r == ReadOutcome::Ok || r == ReadOutcome::PastEnd;
}

bool ReplaceFile::write(std::int64_t offset, std::span<const std::uint8_t> data, SysError& err) {
    return writeAll(fd_, offset, data, err, target_);
}

bool ReplaceFile::truncate(std::int64_t length, SysError& err) {
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        err = SysError::fromErrno(errno, "set the length of " + target_);
        return false;
    }
    return true;
}

ReplaceFile::CommitResult ReplaceFile::commit() {
    CommitResult res;
    if (fd_ < 0) {
        res.error = SysError::fromErrno(EBADF, "replace " + target_);
        return res;
    }
    if (durability_ == Durability::Flush && ::fsync(fd_) != 0) {
        res.failedStep = Step::FlushFile;
        res.error = SysError::fromErrno(errno, "flush " + target_);
        discard();
        return res;
    }
    if (unnamed_) {
        // Give the unnamed file a name beside the target, then rename it: a
        // rename is the one step that swaps old for new atomically.
        std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100 && tempPath_.empty(); ++attempt) {
            std::string name = tempNameFor(target_);
            int rc = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (rc != 0 && errno == ENOENT) {
                rc = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            }
            if (rc == 0) {
                tempPath_ = name;
            } else if (errno != EEXIST) {
                res.failedStep = Step::NameFile;
                res.error = SysError::fromErrno(errno, "name the new " + target_);
                discard();
                return res;
            }
        }
        if (tempPath_.empty()) {
            res.failedStep = Step::NameFile;
            res.error = SysError::fromErrno(EEXIST, "name the new " + target_);
            discard();
            return res;
        }
        unnamed_ = false;
    }
    // The close reports what a network file system could not write back;
    // a second descriptor of the same open file keeps the temporary file's
    // lock until the rename, so no sweep takes it for a dead writer's.
    const int keepLock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (::close(fd_) != 0) {
        const int e = errno;
        fd_ = -1;
        if (keepLock >= 0) ::close(keepLock);
        res.failedStep = Step::FlushFile;
        res.error = SysError::fromErrno(e, "close " + target_);
        discard();
        return res;
    }
    fd_ = keepLock;
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        res.failedStep = Step::Rename;
        res.error = SysError::fromErrno(errno, "replace " + target_);
        discard();
        return res;
    }
    tempPath_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    res.replaced = true;
    if (durability_ == Durability::Flush && !fsyncFolder(folder_, res.error)) {
        res.failedStep = Step::FlushFolder;
        return res;
    }
    res.ok = true;
    return res;
}

}  // namespace mivola::disk
