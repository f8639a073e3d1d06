// The one way the core reads bytes: a file and a buffer holding the same
// bytes must read alike, since the tests and the fuzzers stand on memory for
// what the program does with files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/io/ByteSource.h"
#include "disk_fixture.h"

using namespace mivola::io;
using disktest::Bytes;
using disktest::TempDir;

TEST(ByteSource, FileAndMemoryReadTheSameBytes) {
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    TempDir dir;
    const std::string path = dir.file("data.bin");
    disktest::writeFile(path, bytes);

    FileSource file;
    ASSERT_EQ(file.open(path), 0);
    const MemorySource memory(bytes);
    ASSERT_EQ(file.size(), 300);
    ASSERT_EQ(memory.size(), 300);

    struct Case {
        std::int64_t offset;
        std::size_t length;
        std::int64_t result;  // bytes read, or -errno
    } cases[] = {
        {0, 300, 300}, {10, 20, 20}, {290, 20, 10},     // short only at the end
        {300, 5, 0},   {5000, 5, 0}, {-1, 5, -EINVAL},  // past the end, before the start
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        for (const ByteSource* src :
             {static_cast<const ByteSource*>(&file), static_cast<const ByteSource*>(&memory)}) {
            std::vector<std::uint8_t> out(c.length, 0xEE);
            ASSERT_EQ(src->readAt(c.offset, out), c.result);
            for (std::int64_t i = 0; i < std::max<std::int64_t>(c.result, 0); ++i) {
                EXPECT_EQ(out[static_cast<std::size_t>(i)], bytes[static_cast<std::size_t>(c.offset + i)]);
            }
        }
    }
    EXPECT_EQ(memory.fd(), -1);
    EXPECT_GE(file.fd(), 0);
}

TEST(ByteSource, OpeningRefusesWhatIsNoFileAndHandsOverItsDescriptor) {
    TempDir dir;
    const std::string path = dir.file("a.bin");
    disktest::writeFile(path, Bytes{1, 2, 3});
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    FileSource src;
    EXPECT_EQ(src.open(dir.file("none")), ENOENT);
    EXPECT_FALSE(src.isOpen());
    EXPECT_EQ(src.open(dir.path()), EISDIR);
    EXPECT_EQ(src.open(dir.path(), FileSource::Access::ReadOnly, FileSource::Special::Empty), EISDIR);
    // A pipe without a writer: refused, or taken as no bytes, but never
    // waited on.
    EXPECT_EQ(src.open(fifo), EINVAL);
    ASSERT_EQ(src.open(fifo, FileSource::Access::ReadOnly, FileSource::Special::Empty), 0);
    std::uint8_t b = 0;
    EXPECT_EQ(src.size(), 0);
    EXPECT_EQ(src.readAt(0, std::span(&b, 1)), 0);

    // Read-write: what is written through fd() reads back.
    ASSERT_EQ(src.open(path, FileSource::Access::ReadWrite), 0);
    ASSERT_EQ(::pwrite(src.fd(), "\x09", 1, 1), 1);
    ASSERT_EQ(src.readAt(1, std::span(&b, 1)), 1);
    EXPECT_EQ(b, 9);

    // Released, the descriptor stays open for its new owner and the source
    // reads nothing more.
    const int fd = src.release();
    EXPECT_FALSE(src.isOpen());
    EXPECT_EQ(src.readAt(0, std::span(&b, 1)), -EBADF);
    ASSERT_EQ(::pread(fd, &b, 1, 2), 1);
    EXPECT_EQ(b, 3);
    ::close(fd);
}
