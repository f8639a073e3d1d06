#pragma once
// What a reader of a disk file saw, so that a later writer can tell whether
// the file is still that one.
//
// A snapshot is taken from the open descriptor the reader read from (never
// by path, which another writer may have renamed a new file onto in
// between): the file's identity (device and inode), its size and change
// time, and the bytes that describe it, the header and the directory. Two
// snapshots describe the same disk when identity, size, header and
// directory agree. The modification time is kept for messages only: network
// file systems may move it when a file is closed, after our fstat, so
// comparing it would refuse files nobody else touched.

#include <cstdint>
#include <string>
#include <vector>

#include "core/disk/Io.h"
#include "core/io/ByteSource.h"

namespace mivola::disk {

struct DiskSnapshot {
    bool taken = false;  // false: nothing was read (no file, or it could not be opened)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::vector<std::uint8_t> header;     // the 38 header bytes (zero beyond the end of a short file)
    std::vector<std::uint8_t> directory;  // 100 x count bytes from 38 + data length (none when
                                          // the header is not a disk's or counts over ten tracks)
};

// How a file differs from the snapshot a caller holds; the first difference
// in this order.
enum class Difference {
    None,
    Gone,       // no file at the path any more (or it cannot be read)
    OtherFile,  // another file took the path (a rewrite by another writer, a copy over it)
    Size,       // same file, other length (written in place)
    Header,     // the header bytes differ (volume title, count, data length)
    Directory,  // the directory bytes differ
};

// "the disk file was replaced by another file" and the like, for the
// command-line tool and logs.
std::string differenceText(Difference d);

Difference compareSnapshots(const DiskSnapshot& expected, const DiskSnapshot& actual);

// Takes a snapshot of the file open at fd (read through pread, the
// descriptor's offset is left alone). False with err set when fstat or a
// read fails.
bool snapshotOf(int fd, DiskSnapshot& out, SysError& err);
// The same from a source; a memory source gets identity 0 and size only.
bool snapshotOf(const io::ByteSource& src, DiskSnapshot& out, SysError& err);

}  // namespace mivola::disk
