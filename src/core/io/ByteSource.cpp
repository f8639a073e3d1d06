/*
 * Implements the two byte sources. MemorySource copies out of a span that the caller owns.
 * FileSource opens a path without blocking, takes the file's size once at open(), and reads with
 * pread, so reads never touch a shared file offset. Moving a FileSource hands over its descriptor
 * and leaves -1 behind, so only one object ever closes it.
 */
#include "core/io/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace mivola::io {

std::int64_t MemorySource::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0) return -EINVAL;
    if (offset >= size()) return 0;
    // Copies what is left after offset, capped at the room in out. For example, size 10, offset 7
    // and out of 8 bytes give 3.
    const auto n = std::min<std::int64_t>(size() - offset, static_cast<std::int64_t>(out.size()));
    std::copy_n(data_.begin() + offset, n, out.begin());
    return n;
}

FileSource::~FileSource() { close(); }

FileSource::FileSource(FileSource&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), special_(o.special_), size_(o.size_), path_(std::move(o.path_)) {}

FileSource& FileSource::operator=(FileSource&& o) noexcept {
    if (this != &o) {
        // The descriptor this object already holds is closed first; overwriting fd_ without this
        // would leak it.
        close();
        fd_ = std::exchange(o.fd_, -1);
        special_ = o.special_;
        size_ = o.size_;
        path_ = std::move(o.path_);
    }
    return *this;
}

void FileSource::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    special_ = false;
    size_ = 0;
}

int FileSource::release() {
    size_ = 0;
    special_ = false;
    // Ownership of the descriptor passes to the caller, and this object will not close it again.
    // path_ is kept.
    return std::exchange(fd_, -1);
}

int FileSource::open(const std::string& path, Access access, Special special) {
    // A failed open() returns early, so closing first is what leaves the source closed on every
    // error. path_ is recorded even when the open fails.
    close();
    path_ = path;
    // Non-blocking, so that a FIFO or a device named by mistake is refused
    // (or taken as empty) instead of waiting for a writer.
    const int mode = access == Access::ReadWrite ? O_RDWR : O_RDONLY;
    int fd = ::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return e;
    }
    const bool regular = S_ISREG(st.st_mode);
    // A folder is checked first and gives EISDIR under either Special value. Any other non-regular
    // file fails with EINVAL only under Refuse.
    if (S_ISDIR(st.st_mode) || (!regular && special == Special::Refuse)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    fd_ = fd;
    special_ = !regular;
    // Pipes and devices have no length: nothing of them is read.
    size_ = regular ? static_cast<std::int64_t>(st.st_size) : 0;
    return 0;
}

std::int64_t FileSource::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0) return -EINVAL;
    if (fd_ < 0) return -EBADF;
    // A FIFO or device opened as Empty reports 0 bytes without calling read, so nothing can block.
    if (special_) return 0;
    std::size_t done = 0;
    while (done < out.size()) {
        // Short reads are continued at offset+done until out is full. EINTR retries, and 0 means
        // end of file, so fewer bytes come back only at the end.
        ssize_t r = ::pread(fd_, out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace mivola::io
