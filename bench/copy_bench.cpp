// Copy benchmark of the disk core.
//
// 1. Copying a track out of a disk (what every change of track and every
//    written-out track does) against `cp --reflink=never` of a file of the
//    same bytes, measured in the same run: best of five each, ratio printed.
// 2. Peak memory of a merge of two small disks and of two large ones, each
//    in a child process of its own: track bytes are copied in bounded
//    chunks, so the two peaks should be about the same.
//
// Sizes can be set with MIVOLA_BENCH_MIB (default 256).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskRead.h"

extern char** environ;

using namespace mivola::disk;
namespace fs = std::filesystem;

namespace {

// A one-track disk whose track is `bytes` long; returns its entry.
TrackEntry writeDisk(const std::string& path, std::int64_t bytes) {
    DiskHeader h;
    h.setMagic();
    h.setTrackCount(1);
    h.setDataLength(static_cast<std::int32_t>(bytes));
    TrackEntry e;
    e.setMarker('D');
    e.setCheckByte(0x52);
    e.setTypeCode(10);
    e.setOrderNumber(1);
    e.setSize(static_cast<std::int32_t>(bytes));
    e.setPosition(39);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::uint8_t> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 131 + 7);
    chunk[0] = 0x52;
    SysError err;
    writeAll(fd, 0, h.raw, err, path);
    for (std::int64_t at = 0; at < bytes; at += static_cast<std::int64_t>(chunk.size())) {
        auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(bytes - at, static_cast<std::int64_t>(chunk.size())));
        writeAll(fd, 38 + at, std::span(chunk.data(), n), err, path);
    }
    writeAll(fd, 38 + bytes, e.raw, err, path);
    ::close(fd);
    return e;
}

double seconds(const std::function<void()>& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double best(int runs, const std::function<void()>& fn) {
    double b = 1e9;
    for (int i = 0; i < runs; ++i) b = std::min(b, seconds(fn));
    return b;
}

void runCp(const std::string& from, const std::string& to) {
    char cp[] = "cp";
    char flag[] = "--reflink=never";
    std::string a = from, b = to;
    char* argv[] = {cp, flag, a.data(), b.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) {
        std::perror("cp");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Peak resident memory (KiB) of a child that runs fn.
long peakKib(const std::function<void()>& fn) {
    int p[2];
    if (::pipe(p) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        fn();
        rusage ru{};
        ::getrusage(RUSAGE_SELF, &ru);
        long kib = ru.ru_maxrss;
        if (::write(p[1], &kib, sizeof kib) != sizeof kib) ::_exit(1);
        ::_exit(0);
    }
    ::close(p[1]);
    long kib = -1;
    if (::read(p[0], &kib, sizeof kib) != sizeof kib) kib = -1;
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    return kib;
}

long mergePeak(const fs::path& dir, std::int64_t bytes) {
    const std::string base = (dir / "base.dsk").string(), added = (dir / "added.dsk").string();
    writeDisk(base, bytes);
    writeDisk(added, bytes);
    return peakKib([&] {
        auto open = openDisk(base);
        auto check = checkMerge(base, added, open.count());
        auto r = mergeDisk({base, added, open.header, open.entries, check.addedHeader});
        if (!r.ok()) std::_Exit(2);
    });
}

}  // namespace

int main() {
    std::int64_t mib = 256;
    if (const char* s = std::getenv("MIVOLA_BENCH_MIB")) mib = std::max(1L, std::atol(s));
    const std::int64_t bytes = mib << 20;
    fs::path dir = fs::temp_directory_path() / ("mivola-copy-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const std::string disk = (dir / "d.dsk").string();
    const std::string plain = (dir / "plain.bin").string();
    TrackEntry e = writeDisk(disk, bytes);
    // The reference copies a file of exactly the track's bytes.
    if (!copyTrackOut(disk, e, plain, HeaderCheck::Required, Durability::None).ok()) {
        std::fprintf(stderr, "copy_bench: the track copy failed\n");
        return 1;
    }
    const std::string out1 = (dir / "out1").string(), out2 = (dir / "out2").string();
    double ours = best(5, [&] { copyTrackOut(disk, e, out1, HeaderCheck::Required, Durability::None); });
    double cp = best(5, [&] { runCp(plain, out2); });
    std::printf("track copy of %lld MiB: mivola %.3f s, cp --reflink=never %.3f s, ratio %.2f\n",
                static_cast<long long>(mib), ours, cp, ours / cp);
    fs::remove(out1);
    fs::remove(out2);
    fs::remove(plain);
    fs::remove(disk);

    long small = mergePeak(dir, 1 << 20);
    long large = mergePeak(dir, bytes);
    std::printf("merge peak memory: 2 x 1 MiB %ld KiB, 2 x %lld MiB %ld KiB, ratio %.2f\n", small,
                static_cast<long long>(mib), large, small > 0 ? static_cast<double>(large) / small : 0.0);
    fs::remove_all(dir);
    return 0;
}
