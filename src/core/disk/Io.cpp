/*
 * Wraps system errors as SysError values and implements the byte-level reads, writes and copies of
 * the disk code. Reads go through io::ByteSource::readAt, which returns a count or a negated
 * errno; a short result becomes PastEnd, not an error. copyRange first tries copy_file_range when
 * the source has a descriptor. From wherever that kernel copy stopped, it falls back to readAt and
 * writeAll through one CopyBuffer; with Writeback::Early both paths ask for write-back range by
 * range.
 */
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

CopyBuffer::CopyBuffer(std::int64_t want)
    // Clamped before the allocation, so no value of want can ask for more.
    : size_(static_cast<std::size_t>(std::clamp<std::int64_t>(want, 1, kCopyChunk))),
      data_(new std::uint8_t[size_]) {}

// Example: with a 1 MiB buffer, left 300 gives 300 bytes, left 0 an empty span, and left 5 MiB the
// whole buffer.
std::span<std::uint8_t> CopyBuffer::chunkFor(std::int64_t left) const {
    return {data_.get(),
            static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(size_)))};
}

ReadOutcome readExact(const io::ByteSource& src, std::int64_t offset, std::span<std::uint8_t> out,
                      SysError& err) {
    // Zeroed first, so bytes the read does not reach are zero whatever the outcome.
    std::fill(out.begin(), out.end(), 0);
    if (offset < 0) return ReadOutcome::PastEnd;
    std::int64_t r = src.readAt(offset, out);
    if (r < 0) {
        err = SysError::fromErrno(static_cast<int>(-r), "read at offset " + std::to_string(offset));
        return ReadOutcome::Error;
    }
    // One readAt call is made, and any count below out.size() is reported as PastEnd.
    return r == static_cast<std::int64_t>(out.size()) ? ReadOutcome::Ok : ReadOutcome::PastEnd;
}

std::uint8_t byteAt(const io::ByteSource& src, std::int64_t offset, SysError& err) {
    std::uint8_t b = 0;
    // The outcome is ignored: b stays 0 past the end or on failure, because readExact zero-fills
    // it.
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
        // Nothing written and no error: the kernel gives no reason, and
        // asking again would only spin.
        if (w == 0) {
            err = SysError::fromErrno(EIO, "write " + what);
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

ReadOutcome copyRange(const io::ByteSource& src, std::int64_t srcOffset, int dstFd, std::int64_t dstOffset,
                      std::int64_t length, SysError& err, const std::string& dstName, Writeback writeback) {
    // A zero or negative length copies nothing and succeeds.
    if (length <= 0) return ReadOutcome::Ok;
    if (srcOffset < 0) return ReadOutcome::PastEnd;
    const bool early = writeback == Writeback::Early;
    // Asks the kernel to start writing [from, from + n) back; a hint only,
    // so its failure changes nothing (the flush still waits for every byte).
    auto startWriteback = [&](std::int64_t from, std::int64_t n) {
        if (early && n > 0) ::sync_file_range(dstFd, from, n, SYNC_FILE_RANGE_WRITE);
    };
    std::int64_t left = length;
    if (src.fd() >= 0) {
        loff_t in = srcOffset;
        loff_t out = dstOffset;
        // Early copies 4 MiB per call so each part can be handed to write-back; Lazy asks for up
        // to 1 GiB per call.
        const std::int64_t step = early ? kWritebackChunk : std::int64_t{1} << 30;
        while (left > 0) {
            ssize_t r = ::copy_file_range(src.fd(), &in, dstFd, &out,
                                          static_cast<std::size_t>(std::min<std::int64_t>(left, step)), 0);
            if (r < 0) {
                if (errno == EINTR) continue;
                // Leaves left at what remains; the read/write loop below resumes at length - left.
                if (fallBackOn(errno)) break;
                err = SysError::fromErrno(errno, "copy into " + dstName);
                return ReadOutcome::WriteError;
            }
            if (r == 0) return ReadOutcome::PastEnd;
            // copy_file_range has already advanced out by r, so out - r is where this call's bytes
            // begin.
            startWriteback(out - r, r);
            left -= r;
        }
        if (left == 0) return ReadOutcome::Ok;
    }
    std::int64_t copied = length - left;
    std::int64_t unflushed = 0;
    // Uninitialised, and no larger than what is left to copy.
    const CopyBuffer buf(left);
    while (left > 0) {
        const auto chunk = buf.chunkFor(left);
        std::int64_t r = src.readAt(srcOffset + copied, chunk);
        if (r < 0) {
            err = SysError::fromErrno(static_cast<int>(-r),
                                      "read at offset " + std::to_string(srcOffset + copied));
            return ReadOutcome::Error;
        }
        if (r == 0) return ReadOutcome::PastEnd;
        if (!writeAll(dstFd, dstOffset + copied, chunk.first(static_cast<std::size_t>(r)), err, dstName)) {
            return ReadOutcome::WriteError;
        }
        copied += r;
        left -= r;
        unflushed += r;
        // Example: a 10 MiB copy in 1 MiB chunks starts write-back after 4 MiB, after 8 MiB, and
        // for the last 2 MiB when left reaches 0.
        if (unflushed >= kWritebackChunk || left == 0) {
            startWriteback(dstOffset + copied - unflushed, unflushed);
            unflushed = 0;
        }
    }
    return ReadOutcome::Ok;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a file counts as existing and a dangling link does not; an
    // empty path is false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace mivola::disk
