#pragma once
// Raw byte access for the disk operations.
//
// - `Source` reads bytes at an offset from a file or from memory, so the
//   readers run the same way in tests and under the fuzzer as on files.
// - `SysError` is an operating-system failure as the windows report it: the
//   errno value, its description and what was being done.
// - `copyRange` moves track bytes in bounded chunks (copy_file_range where
//   the kernel offers it, a read/write loop otherwise); memory use does not
//   depend on the size of what is copied.
// Nothing here throws for I/O; every failure comes back as a value.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mivola::disk {

struct SysError {
    int number = 0;           // errno value; 0 when no system call failed
    std::string description;  // strerror text of number
    std::string operation;    // what was being done, e.g. "write /x/a.dsk"

    bool failed() const { return number != 0; }
    static SysError fromErrno(int err, std::string operation);
    // "operation: description" for logs and the command-line tool.
    std::string text() const;
};

class Source {
public:
    virtual ~Source() = default;
    virtual std::int64_t size() const = 0;
    // Reads up to out.size() bytes at offset and returns how many were read:
    // fewer only at the end of the data. A negative value is -errno.
    virtual std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const = 0;
    // The file descriptor behind the source, -1 for memory.
    virtual int fd() const { return -1; }
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override;

private:
    std::span<const std::uint8_t> data_;
};

// A file opened read-only; its size is taken when it is opened.
class FileSource final : public Source {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(FileSource&& o) noexcept;
    FileSource& operator=(FileSource&& o) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens the regular file at path for reading; on failure the source
    // stays closed and the errno value is returned (0 on success; EISDIR or
    // EINVAL for a folder or anything else that is no regular file).
    int open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    std::int64_t size() const override { return size_; }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override;
    int fd() const override { return fd_; }

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::string path_;
};

// Error: reading failed. WriteError: writing (or a kernel copy) failed.
enum class ReadOutcome { Ok, PastEnd, Error, WriteError };

// Reads exactly out.size() bytes at offset. PastEnd when the data ends first
// or the offset is negative; the bytes beyond the end are then zero.
ReadOutcome readExact(const Source& src, std::int64_t offset, std::span<std::uint8_t> out, SysError& err);

// The byte at offset, or 0 when the offset lies outside the data. A failed
// read also yields 0 and sets err.
std::uint8_t byteAt(const Source& src, std::int64_t offset, SysError& err);

// Writes all of data at offset; false with err set on failure.
bool writeAll(int fd, std::int64_t offset, std::span<const std::uint8_t> data, SysError& err,
              const std::string& what);

// Copies length bytes from src at srcOffset into dstFd at dstOffset.
// PastEnd when the source ends before length bytes were copied.
ReadOutcome copyRange(const Source& src, std::int64_t srcOffset, int dstFd, std::int64_t dstOffset,
                      std::int64_t length, SysError& err, const std::string& dstName);

// Size of the chunk the read/write fallback moves at a time.
inline constexpr std::size_t kCopyChunk = 1 << 20;

// Whether a regular file (or anything but a directory) exists at path.
bool fileExists(const std::string& path);

}  // namespace mivola::disk
