#pragma once
// Raw byte access for the disk operations, on top of io::ByteSource (a file
// or memory, so the readers run the same way in tests and under the fuzzer
// as on files).
//
// - `SysError` is an operating-system failure as the windows report it: the
//   errno value, its description and what was being done.
// - `copyRange` moves track bytes in bounded chunks (copy_file_range where
//   the kernel offers it, a read/write loop otherwise); memory use does not
//   depend on the size of what is copied.
// Nothing here throws for I/O; every failure comes back as a value.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/io/ByteSource.h"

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

// Error: reading failed. WriteError: writing (or a kernel copy) failed.
enum class ReadOutcome { Ok, PastEnd, Error, WriteError };

// Reads exactly out.size() bytes at offset. PastEnd when the data ends first
// or the offset is negative; the bytes beyond the end are then zero.
ReadOutcome readExact(const io::ByteSource& src, std::int64_t offset, std::span<std::uint8_t> out,
                      SysError& err);

// The byte at offset, or 0 when the offset lies outside the data. A failed
// read also yields 0 and sets err.
std::uint8_t byteAt(const io::ByteSource& src, std::int64_t offset, SysError& err);

// Writes all of data at offset; false with err set on failure.
bool writeAll(int fd, std::int64_t offset, std::span<const std::uint8_t> data, SysError& err,
              const std::string& what);

// Whether a copy starts the write-back of what it has copied as it goes.
// Early is for a file that is flushed once complete: the write-back then
// runs beside the copy instead of after it, and the flush waits for less (a
// new file is otherwise written back only when it is flushed). Lazy leaves
// it to the kernel, for files that are never flushed (the play file).
enum class Writeback { Lazy, Early };

// Copies length bytes from src at srcOffset into dstFd at dstOffset.
// PastEnd when the source ends before length bytes were copied.
ReadOutcome copyRange(const io::ByteSource& src, std::int64_t srcOffset, int dstFd, std::int64_t dstOffset,
                      std::int64_t length, SysError& err, const std::string& dstName,
                      Writeback writeback = Writeback::Lazy);

// Size of the chunk the read/write fallback moves at a time.
inline constexpr std::size_t kCopyChunk = 1 << 20;
// How much an Early copy copies before it starts that part's write-back.
inline constexpr std::int64_t kWritebackChunk = 4 << 20;

// An uninitialised buffer for moving `want` bytes in chunks: no larger than
// want and never larger than kCopyChunk, whatever want is (at least one byte).
struct CopyBuffer {
    explicit CopyBuffer(std::int64_t want);
    // The part of the buffer for the next chunk when `left` bytes remain.
    std::span<std::uint8_t> chunkFor(std::int64_t left) const;
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> data_;
};

// Whether a regular file (or anything but a directory) exists at path.
bool fileExists(const std::string& path);

}  // namespace mivola::disk
