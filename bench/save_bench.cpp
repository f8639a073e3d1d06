// The directory write-back of a large disk (a move and a new volume title,
// as closing a disk writes them) against a durable copy of the same file:
// `cp --reflink=never` followed by an fsync of the copy, measured in the
// same run and folder. The write-back makes a clone of the disk where the
// file system can (btrfs, XFS: a few milliseconds whatever the size) and a
// kernel copy elsewhere (ext4: about the cost of the copy), so the ratio
// should stay at or below 1.1 there and far below it where clones exist.
// Peak memory of the write-back is measured in a child of its own for a
// small and the large disk: it must not grow with the disk.
//
// MIVOLA_BENCH_MIB sets the disk's size (default 300), MIVOLA_BENCH_DIR the
// folder (default: the current one, so that the file system measured is
// the one the caller chose).

#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskRead.h"

extern char** environ;

using namespace mivola::disk;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A disk of ten tracks of mib/10 MiB each.
void writeDisk(const std::string& path, std::int64_t mib) {
    const std::int64_t each = mib * (1 << 20) / 10;
    DiskHeader h;
    h.setMagic();
    h.setTrackCount(10);
    h.setDataLength(static_cast<std::int32_t>(each * 10));
    h.setVolumeTitle("BENCH");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::exit(1);
    std::vector<std::uint8_t> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 13 + 7);
    if (::write(fd, h.raw.data(), h.raw.size()) < 0) std::exit(1);
    std::vector<TrackEntry> entries;
    for (int t = 0; t < 10; ++t) {
        // Each track's first byte is its check byte.
        for (std::int64_t left = each; left > 0;) {
            chunk[0] = static_cast<std::uint8_t>(left == each ? 0x40 + t : 7);
            auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
            if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) std::exit(1);
            left -= static_cast<std::int64_t>(n);
        }
        TrackEntry e;
        e.setMarker('D');
        e.setCheckByte(static_cast<std::uint8_t>(0x40 + t));
        e.setTypeCode(10);
        e.setOrderNumber(static_cast<std::uint8_t>(t + 1));
        e.setSize(static_cast<std::int32_t>(each));
        e.setPosition(static_cast<std::int32_t>(39 + each * t));
        e.setTitle("track");
        entries.push_back(e);
    }
    for (const auto& e : entries) {
        if (::write(fd, e.raw.data(), e.raw.size()) < 0) std::exit(1);
    }
    ::fsync(fd);
    ::close(fd);
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// cp --reflink=never src dst, then an fsync of dst: the durable copy.
double durableCopy(const std::string& src, const std::string& dst) {
    auto t0 = Clock::now();
    const char* argv[] = {"cp", "--reflink=never", src.c_str(), dst.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) std::exit(1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
    int fd = ::open(dst.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    // The write-back flushes the folder after its rename; so does this.
    int dfd = ::open(fs::path(dst).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dfd);
    ::close(dfd);
    return seconds(t0);
}

// One write-back: a move of the first track down and a new volume title.
double writeBack(const std::string& path, int round) {
    auto open = openDisk(path);
    if (!open.ok()) std::exit(1);
    auto entries = open.entries;
    moveTrack(entries, 1, MoveDirection::Down);
    DiskHeader h = open.header;
    h.setVolumeTitle("ROUND " + std::to_string(round));
    auto t0 = Clock::now();
    auto r = saveDirectory({path, h, entries});
    double s = seconds(t0);
    if (!r.ok()) {
        std::fprintf(stderr, "write-back failed: %d %s\n", static_cast<int>(r.status), r.error.text().c_str());
        std::exit(1);
    }
    return s;
}

// Peak resident memory of one write-back of a disk of mib MiB, in a child.
long peakKiB(const std::string& path, std::int64_t mib) {
    writeDisk(path, mib);
    pid_t pid = ::fork();
    if (pid == 0) {
        writeBack(path, 0);
        ::_exit(0);
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    fs::remove(path);
    return ru.ru_maxrss;
}

bool clones(const std::string& folder) {
    const std::string a = folder + "/.clone-a", b = folder + "/.clone-b";
    int fa = ::open(a.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    int fb = ::open(b.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    bool ok = fa >= 0 && fb >= 0 && ::write(fa, "x", 1) == 1 && ::ioctl(fb, FICLONE, fa) == 0;
    ::close(fa);
    ::close(fb);
    fs::remove(a);
    fs::remove(b);
    return ok;
}

}  // namespace

int main() {
    const std::int64_t mib = std::getenv("MIVOLA_BENCH_MIB") ? std::atoll(std::getenv("MIVOLA_BENCH_MIB")) : 300;
    const std::string folder = std::getenv("MIVOLA_BENCH_DIR") ? std::getenv("MIVOLA_BENCH_DIR") : ".";
    const std::string disk = folder + "/save-bench.dsk", copy = folder + "/save-bench.copy";
    std::printf("directory write-back of a %lld MiB disk in %s (%s)\n", static_cast<long long>(mib),
                fs::absolute(folder).c_str(), clones(folder) ? "the file system clones" : "no clones: copies");
    writeDisk(disk, mib);
    std::vector<double> ref, ours;
    for (int round = 1; round <= 5; ++round) {
        ref.push_back(durableCopy(disk, copy));
        fs::remove(copy);
        ours.push_back(writeBack(disk, round));
    }
    fs::remove(disk);
    std::sort(ref.begin(), ref.end());
    std::sort(ours.begin(), ours.end());
    const double r = ref[ref.size() / 2], o = ours[ours.size() / 2];
    std::printf("  durable copy (cp --reflink=never + fsync), median of 5: %8.1f ms\n", r * 1000);
    std::printf("  write-back (saveDirectory), median of 5:                %8.1f ms\n", o * 1000);
    std::printf("  ratio write-back / durable copy: %.2f (at most 1.1 where the file system copies)\n", o / r);

    const long small = peakKiB(disk, 1), large = peakKiB(disk, mib);
    std::printf("  peak memory of a write-back: %ld KiB for 1 MiB, %ld KiB for %lld MiB\n", small, large,
                static_cast<long long>(mib));
    return 0;
}
