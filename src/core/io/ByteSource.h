#pragma once
// Where the core reads bytes from: a file or a buffer in memory.
//
// Every reader of the core (the disk reader, the probe, the tag writer, the
// MPEG layout finder) reads through ByteSource, so the tests and the fuzzers
// feed them from memory exactly as the program feeds them from files.
// Nothing here throws for I/O; a failure comes back as a negative errno.

#include <cstdint>
#include <span>
#include <string>

namespace mivola::io {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The length of the data; for a file, taken when it was opened.
    virtual std::int64_t size() const = 0;
    // Reads up to out.size() bytes at offset and returns how many were read:
    // fewer only at the end of the data. A negative value is -errno (-EINVAL
    // for a negative offset).
    virtual std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const = 0;
    // The file descriptor behind the source, -1 for memory. Copies use it to
    // let the kernel move or share the bytes.
    virtual int fd() const { return -1; }
};

// Bytes the caller keeps alive for as long as the source is used.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override;

private:
    std::span<const std::uint8_t> data_;
};

// A file opened by path; closed when the source goes away.
class FileSource final : public ByteSource {
public:
    // ReadWrite: the tag writer writes through fd() what it has read here.
    enum class Access { ReadOnly, ReadWrite };
    // What open() does with a path that names neither a regular file nor a
    // folder (a FIFO, a device): Refuse fails with EINVAL; Empty opens it
    // as a source of no bytes, so it is looked at without a read that could
    // wait for a writer. A folder is always refused with EISDIR.
    enum class Special { Refuse, Empty };

    FileSource() = default;
    ~FileSource() override;
    FileSource(FileSource&& o) noexcept;
    FileSource& operator=(FileSource&& o) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens path (never blocking, close-on-exec); returns 0, or the errno
    // value with the source left closed.
    int open(const std::string& path, Access access = Access::ReadOnly, Special special = Special::Refuse);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Hands the descriptor to the caller, who closes it; the source is closed.
    int release();

    std::int64_t size() const override { return size_; }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override;
    int fd() const override { return fd_; }

private:
    void close();

    int fd_ = -1;
    bool special_ = false;  // opened as Special::Empty: reads give nothing
    std::int64_t size_ = 0;
    std::string path_;
};

}  // namespace mivola::io
