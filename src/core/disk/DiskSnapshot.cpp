/*
 * Takes snapshots of a disk file and compares them. A snapshot comes either from an open
 * descriptor (fstat for identity, size and modification time, then pread) or from a byte source.
 * Both snapshotOf overloads pass a reader lambda to readDescribingBytes, which fills the header
 * and, when the header passes its checks, the directory that follows the track data.
 * compareSnapshots checks the fields in a fixed order and returns the first that differs, and
 * differenceText turns that into a message; mtimeNs takes no part in the comparison.
 */
#include "core/disk/DiskSnapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/disk/Records.h"

namespace mivola::disk {

namespace {

// Reads the bytes a snapshot keeps through readAt.
template <class ReadAt>
bool readDescribingBytes(const ReadAt& readAt, std::int64_t size, DiskSnapshot& out, SysError& err) {
    // The buffer is zeroed by its caller first, so bytes past the file's end stay zero. Reading
    // stops at size, at a zero-length read, or when the buffer is full.
    auto readZeroFilled = [&](std::int64_t offset, std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size() && offset + static_cast<std::int64_t>(done) < size) {
            std::int64_t n = readAt(offset + static_cast<std::int64_t>(done),
                                    std::span(bytes.data() + done, bytes.size() - done));
            if (n < 0) {
                // readAt returns a negated errno, so -n recovers the error number.
                err = SysError::fromErrno(static_cast<int>(-n), "read at offset " + std::to_string(offset));
                return false;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    out.header.assign(kHeaderSize, 0);
    if (!readZeroFilled(0, out.header)) return false;
    DiskHeader h;
    std::copy(out.header.begin(), out.header.end(), h.raw.begin());
    out.directory.clear();
    const int count = h.trackCount();
    const std::int64_t length = h.dataLength();
    // A header that fails these checks is still a successful snapshot, with an empty directory.
    // trackCount is a byte, so count can be 0 to 255 before this check.
    if (!h.magicOk() || count > kMaxTracks || length < 0) return true;
    out.directory.assign(static_cast<std::size_t>(count) * kEntrySize, 0);
    // Example: count 3 and data length 5000 read 300 directory bytes starting at offset 38 + 5000
    // = 5038.
    return readZeroFilled(static_cast<std::int64_t>(kHeaderSize) + length, out.directory);
}

}  // namespace

std::string differenceText(Difference d) {
    switch (d) {
        case Difference::None:
            return "the disk file is as it was read";
        case Difference::Gone:
            return "the disk file is gone";
        case Difference::OtherFile:
            return "another file has taken the disk file's place";
        case Difference::Size:
            return "the disk file's length has changed";
        case Difference::Header:
            return "the disk file's header has changed";
        case Difference::Directory:
            return "the disk file's directory has changed";
    }
    // Reached only for a value outside the listed enumerators.
    return "the disk file has changed";
}

Difference compareSnapshots(const DiskSnapshot& expected, const DiskSnapshot& actual) {
    // No file then and none now counts as unchanged.
    if (!actual.taken) return expected.taken ? Difference::Gone : Difference::None;
    if (!expected.taken) return Difference::OtherFile;
    if (expected.device != actual.device || expected.inode != actual.inode) return Difference::OtherFile;
    if (expected.size != actual.size) return Difference::Size;
    if (expected.header != actual.header) return Difference::Header;
    if (expected.directory != actual.directory) return Difference::Directory;
    return Difference::None;
}

bool snapshotOf(int fd, DiskSnapshot& out, SysError& err) {
    out = {};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = SysError::fromErrno(errno, "look at the disk file");
        return false;
    }
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::int64_t>(st.st_size);
    // Example: 2 s and 500 ns give 2000000500.
    out.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    auto readAt = [fd](std::int64_t offset, std::span<std::uint8_t> bytes) -> std::int64_t {
        for (;;) {
            ssize_t n = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (n >= 0) return n;
            // EINTR is retried; any other error is returned negated, as readDescribingBytes
            // expects.
            if (errno != EINTR) return -errno;
        }
    };
    if (!readDescribingBytes(readAt, out.size, out, err)) return false;
    out.taken = true;
    return true;
}

bool snapshotOf(const io::ByteSource& src, DiskSnapshot& out, SysError& err) {
    // A source with a descriptor goes through fstat and gets its identity; otherwise device, inode
    // and mtimeNs stay 0 from the reset below.
    if (src.fd() >= 0) return snapshotOf(src.fd(), out, err);
    out = {};
    out.size = src.size();
    auto readAt = [&src](std::int64_t offset, std::span<std::uint8_t> bytes) {
        return src.readAt(offset, bytes);
    };
    if (!readDescribingBytes(readAt, out.size, out, err)) return false;
    out.taken = true;
    return true;
}

}  // namespace mivola::disk
