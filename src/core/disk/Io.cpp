#include "core/disk/Io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace mivola::disk {

SysError SysError::fromErrno(int err, std::string operation) {
    SysError e;
    e.number = err;
    e.description = std::strerror(err);
    e.operation = std::move(operation);
    return e;
}

std::string SysError::text() const {
    if (operation.empty()) return description;
    return operation + ": " + description;
}

std::int64_t MemorySource::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0) return -EINVAL;
    if (offset >= size()) return 0;
    auto n = std::min<std::int64_t>(size() - offset, static_cast<std::int64_t>(out.size()));
    std::copy_n(data_.begin() + offset, n, out.begin());
    return n;
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

FileSource::FileSource(FileSource&& o) noexcept : fd_(o.fd_), size_(o.size_), path_(std::move(o.path_)) {
    o.fd_ = -1;
}

FileSource& FileSource::operator=(FileSource&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        size_ = o.size_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

int FileSource::open(const std::string& path) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_ = path;
    // Non-blocking, so that a FIFO or a device named by mistake is refused
    // below instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return e;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    fd_ = fd;
    size_ = st.st_size;
    return 0;
}

std::int64_t FileSource::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0) return -EINVAL;
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t r = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(done);
}

ReadOutcome readExact(const Source& src, std::int64_t offset, std::span<std::uint8_t> out, SysError& err) {
    std::fill(out.begin(), out.end(), 0);
    if (offset < 0) return ReadOutcome::PastEnd;
    std::int64_t r = src.readAt(offset, out);
    if (r < 0) {
        err = SysError::fromErrno(static_cast<int>(-r), "read at offset " + std::to_string(offset));
        return ReadOutcome::Error;
    }
    return r == static_cast<std::int64_t>(out.size()) ? ReadOutcome::Ok : ReadOutcome::PastEnd;
}

std::uint8_t byteAt(const Source& src, std::int64_t offset, SysError& err) {
    std::uint8_t b = 0;
    readExact(src, offset, std::span(&b, 1), err);
    return b;
}

bool writeAll(int fd, std::int64_t offset, std::span<const std::uint8_t> data, SysError& err,
              const std::string& what) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t w = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            err = SysError::fromErrno(errno, "write " + what);
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

namespace {

// copy_file_range refuses some pairs of files (other file systems on older
// kernels, special files, memory sources): these errors mean "copy by hand",
// not "the copy failed".
bool fallBackOn(int err) {
    switch (err) {
        case ENOSYS:
        case EXDEV:
        case EINVAL:
        case EOPNOTSUPP:
        case EBADF:
        case EPERM:
        case ETXTBSY:
        case EISDIR:
            return true;
        default:
            return false;
    }
}

}  // namespace

ReadOutcome copyRange(const Source& src, std::int64_t srcOffset, int dstFd, std::int64_t dstOffset,
                      std::int64_t length, SysError& err, const std::string& dstName) {
    if (length <= 0) return ReadOutcome::Ok;
    if (srcOffset < 0) return ReadOutcome::PastEnd;
    std::int64_t left = length;
    if (src.fd() >= 0) {
        loff_t in = srcOffset;
        loff_t out = dstOffset;
        while (left > 0) {
            ssize_t r = ::copy_file_range(src.fd(), &in, dstFd, &out,
                                          static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 30)), 0);
            if (r < 0) {
                if (errno == EINTR) continue;
                if (fallBackOn(errno)) break;
                err = SysError::fromErrno(errno, "copy into " + dstName);
                return ReadOutcome::WriteError;
            }
            if (r == 0) return ReadOutcome::PastEnd;
            left -= r;
        }
        if (left == 0) return ReadOutcome::Ok;
    }
    std::int64_t copied = length - left;
    // Uninitialised, and no larger than what is left to copy.
    std::unique_ptr<std::uint8_t[]> buf(
        new std::uint8_t[static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyChunk))]);
    while (left > 0) {
        auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyChunk));
        std::int64_t r = src.readAt(srcOffset + copied, std::span(buf.get(), chunk));
        if (r < 0) {
            err = SysError::fromErrno(static_cast<int>(-r),
                                      "read at offset " + std::to_string(srcOffset + copied));
            return ReadOutcome::Error;
        }
        if (r == 0) return ReadOutcome::PastEnd;
        if (!writeAll(dstFd, dstOffset + copied, std::span(buf.get(), static_cast<std::size_t>(r)), err,
                      dstName)) {
            return ReadOutcome::WriteError;
        }
        copied += r;
        left -= r;
    }
    return ReadOutcome::Ok;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace mivola::disk
