// Every rewrite and copy of a disk file against a durable copy of the same
// bytes, whole processes on both sides.
//
// Ours: `mivola-disk extract | delete | add | merge | set-title` as a child
// process. Each writes its result beside the target, flushes it (fsync),
// renames it over the target and flushes the folder.
// Reference: `cp --reflink=never EXPECTED TARGET` and then `sync TARGET
// FOLDER` (an fsync of each, the same durability), both child processes and
// timed together. EXPECTED holds exactly the bytes our command writes, and
// TARGET is, before each run, a file like the one our command replaces, so
// both sides also pay for letting go of the old file's blocks and pages.
//
// set-title is the directory write-back: the window's write-back of edited
// titles and the command-line tool's set-title go through the same rewrite
// of the disk with a changed directory.
//
// Before every timed run the inputs are restored (untimed) and the file
// system is flushed (syncfs), so neither side pays for the other's dirty
// pages. Both sides read from a warm page cache.
//
// Peak resident memory is taken in one more run of each side under
// /usr/bin/time -f %M (ru_maxrss of the command and what it waits for): a
// child spawned straight from this benchmark would report at least this
// benchmark's own size, which the kernel hands on at exec. For the reference
// it is the larger of cp and sync. The floor of the method (/usr/bin/time
// running `true`) is printed beside the figures.
//
// import makes a new disk of a folder of ten tracks (each a tenth of the
// size) in one write, against a durable copy of the disk it makes; its
// peak memory is held to the same flat line.
//
// add runs twice: as a user types it (the tool then works out the track's
// play time with GStreamer), and with --seconds, which gives the play time,
// so that what remains is the core's own rewrite.
//
// Settings (environment):
//   MIVOLA_BENCH_SIZES   track sizes in MiB, blank-separated (default "1 64";
//                        the 300 MB record is made with "1 300")
//   MIVOLA_BENCH_PAIRS   recorded pairs per operation and size (default 7)
//   MIVOLA_BENCH_WARMUP  unrecorded rounds first (default 1)
//   MIVOLA_BENCH_OPS     only these operations, blank-separated (e.g.
//                        "extract delete"; default all)
//   MIVOLA_BENCH_DIR     where the files go (default: the temporary folder;
//                        it must be on the file system you want measured)
// The path of mivola-disk is the first argument (run-bench passes it).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PairedRuns.h"

namespace fs = std::filesystem;
using namespace mivola::bench;

namespace {

std::string cli;
fs::path dir;

// A WAVE file of `bytes` bytes in all, its samples noise, so that nothing on
// the way can take a shortcut over runs of zeros.
bool writeTrack(const fs::path& path, std::int64_t bytes, std::uint64_t seed) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<std::uint8_t> buf(1 << 20);
    std::uint64_t x = seed | 1;
    auto put32 = [](std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bool ok = true;
    for (std::int64_t at = 0; at < bytes && ok; at += static_cast<std::int64_t>(buf.size())) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(bytes - at, std::int64_t(buf.size())));
        for (std::size_t i = 0; i + 8 <= buf.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&buf[i], &x, 8);
        }
        if (at == 0) {
            const std::uint32_t data = static_cast<std::uint32_t>(bytes - 44);
            std::memcpy(&buf[0], "RIFF", 4);
            put32(&buf[4], data + 36);
            std::memcpy(&buf[8], "WAVEfmt ", 8);
            const std::uint8_t fmt[20] = {16, 0, 0,    0,    1, 0, 2, 0, 0x44, 0xAC,
                                          0,  0, 0x10, 0xB1, 2, 0, 4, 0, 16,   0};
            std::memcpy(&buf[16], fmt, sizeof fmt);
            std::memcpy(&buf[36], "data", 4);
            put32(&buf[40], data);
        }
        ok = ::pwrite(fd, buf.data(), n, at) == static_cast<ssize_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

// An untimed copy for restoring inputs.
bool copyFile(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    off_t left = st.st_size;
    bool ok = true;
    while (left > 0) {
        const ssize_t r = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        if (r <= 0) {
            ok = false;
            break;
        }
        left -= r;
    }
    ::close(in);
    return ::close(out) == 0 && ok;
}

// Leaves no dirty pages of our own for the next timed run to write back.
void flushFileSystem() {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

bool tool(std::vector<std::string> args) {
    args.insert(args.begin(), cli);
    return runChild(args).ok;
}

// The peak resident memory of a command, in KiB, by /usr/bin/time; -1 when
// it fails.
long peakKib(std::vector<std::string> args) {
    const std::string out = (dir / "peak.txt").string();
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", out});
    if (!runChild(args).ok) return -1;
    long kib = -1;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(f, "%ld", &kib) != 1) kib = -1;
        std::fclose(f);
    }
    return kib;
}

struct Op {
    std::string name;
    std::function<bool()> prepareOurs;       // untimed, before each run of ours
    std::function<bool()> prepareReference;  // untimed, before each run of the reference
    std::function<std::vector<std::string>()> command;
    fs::path target;     // what our command writes
    fs::path refTarget;  // what the reference overwrites
};

struct Figures {
    Pairs pairs;
    long oursPeakKib = 0, refPeakKib = 0;
    std::int64_t outputBytes = 0;
};

bool measure(Op& op, int warmups, int pairs, Figures& f) {
    // A first run of ours makes the bytes the reference copies.
    if (!op.prepareOurs() || !runChild(op.command()).ok) return false;
    const fs::path expected = dir / ("expected-" + op.name);
    if (!copyFile(op.target, expected)) return false;
    f.outputBytes = static_cast<std::int64_t>(fs::file_size(expected));
    if (!op.prepareReference()) return false;

    auto ours = [&]() -> double {
        if (!op.prepareOurs()) return -1;
        flushFileSystem();
        ChildResult r = runChild(op.command());
        return r.ok ? r.seconds : -1;
    };
    auto reference = [&]() -> double {
        if (!op.prepareReference()) return -1;
        flushFileSystem();
        ChildResult c = runChild({"cp", "--reflink=never", expected.string(), op.refTarget.string()});
        if (!c.ok) return -1;
        ChildResult s = runChild({"sync", op.refTarget.string(), dir.string()});
        if (!s.ok) return -1;
        return c.seconds + s.seconds;
    };
    if (!runPairs(warmups, pairs, ours, reference, f.pairs)) return false;
    if (!op.prepareOurs()) return false;
    f.oursPeakKib = peakKib(op.command());
    if (!op.prepareReference()) return false;
    f.refPeakKib = std::max(peakKib({"cp", "--reflink=never", expected.string(), op.refTarget.string()}),
                            peakKib({"sync", op.refTarget.string(), dir.string()}));
    if (f.oursPeakKib < 0 || f.refPeakKib < 0) return false;
    if (static_cast<std::int64_t>(fs::file_size(op.target)) != f.outputBytes) {
        std::fprintf(stderr, "%s: the result changed size between runs\n", op.name.c_str());
        return false;
    }
    fs::remove(expected);
    return true;
}

// MIVOLA_BENCH_OPS: the operations to run, by their first word.
bool wanted(const std::string& name) {
    const char* s = std::getenv("MIVOLA_BENCH_OPS");
    if (!s || !*s) return true;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        if (name == w || name.rfind(w + " ", 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    cli = argc > 1 ? argv[1] : "mivola-disk";
    const int pairs = std::max(1, envInt("MIVOLA_BENCH_PAIRS", 7));
    const int warmups = envInt("MIVOLA_BENCH_WARMUP", 1);
    std::vector<int> sizes;
    {
        const char* s = std::getenv("MIVOLA_BENCH_SIZES");
        std::istringstream in(s && *s ? s : "1 64");
        for (int mib = 0; in >> mib;)
            if (mib > 0) sizes.push_back(mib);
    }
    const char* base = std::getenv("MIVOLA_BENCH_DIR");
    dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
          ("mivola-disk-ops-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("disk operations: mivola-disk vs cp --reflink=never + sync (fsync of file and folder)\n");
    std::printf("folder %s; %d warm-up round(s), %d interleaved pairs each; target: ratio <= 1.1\n",
                dir.c_str(), warmups, pairs);
    if (::access("/usr/bin/time", X_OK) != 0) {
        std::fprintf(stderr, "disk_ops_bench: needs /usr/bin/time (package time) for the memory figures\n");
        return 1;
    }
    std::printf("peak memory by /usr/bin/time -f %%M; its floor (running `true`): %ld KiB\n",
                peakKib({"true"}));

    // name -> size -> figures
    std::map<std::string, std::map<int, Figures>> all;
    std::vector<std::string> order;
    int failures = 0;
    for (int mib : sizes) {
        const std::int64_t bytes = std::int64_t{mib} << 20;
        const fs::path t1 = dir / "t1.wav", t2 = dir / "t2.wav";
        const fs::path one = dir / "one.dsk.orig", two = dir / "two.dsk.orig", added = dir / "added.dsk";
        const fs::path work = dir / "work.dsk", ref = dir / "ref.dsk";
        const fs::path out = dir / "track.out", refOut = dir / "ref-track.out";
        const fs::path album = dir / "album";
        for (const fs::path& p : {t1, t2, one, two, added, work, ref, out, refOut}) fs::remove(p);
        fs::remove_all(album);
        fs::create_directories(album);
        for (int i = 1; i <= 10; ++i) {
            if (!writeTrack(album / (std::to_string(i) + " track.wav"), bytes / 10,
                            0x9E3779B97F4A7C15ULL + i)) {
                std::fprintf(stderr, "disk_ops_bench: making the album failed\n");
                return 1;
            }
        }
        if (!writeTrack(t1, bytes, 0x9E3779B97F4A7C15ULL) || !writeTrack(t2, bytes, 0xC2B2AE3D27D4EB4FULL) ||
            !tool({"create", one.string(), "--title", "bench"}) ||
            !tool({"add", one.string(), t1.string()}) ||
            !tool({"create", two.string(), "--title", "bench"}) ||
            !tool({"add", two.string(), t1.string()}) || !tool({"add", two.string(), t2.string()}) ||
            !tool({"create", added.string(), "--title", "added"}) ||
            !tool({"add", added.string(), t2.string()})) {
            std::fprintf(stderr, "disk_ops_bench: making the disks failed\n");
            return 1;
        }
        auto restore = [](const fs::path& from, const fs::path& to) {
            return [=] { return copyFile(from, to); };
        };
        auto keep = [] { return true; };
        int titleFlip = 0;
        std::vector<Op> ops = {
            // The previous output is replaced, as the reference's cp replaces its own.
            {"extract", keep, keep,
             [&] {
                 return std::vector<std::string>{cli,  "extract",    one.string(), "1",
                                                 "-o", out.string(), "--force"};
             },
             out, refOut},
            {"delete", restore(two, work), restore(two, ref),
             [&] {
                 return std::vector<std::string>{cli, "delete", work.string(), "2"};
             },
             work, ref},
            {"add", restore(one, work), restore(one, ref),
             [&] {
                 return std::vector<std::string>{cli, "add", work.string(), t2.string(), "--title", "added"};
             },
             work, ref},
            {"add --seconds", restore(one, work), restore(one, ref),
             [&] {
                 return std::vector<std::string>{cli,       "add",   work.string(), t2.string(),
                                                 "--title", "added", "--seconds",   "60"};
             },
             work, ref},
            {"merge", restore(one, work), restore(one, ref),
             [&] {
                 return std::vector<std::string>{cli, "merge", work.string(), added.string()};
             },
             work, ref},
            // The disk made before replaces the one made in the run before, as
            // the reference's cp replaces its own.
            {"import 10 tracks", keep, keep,
             [&] {
                 return std::vector<std::string>{cli, "import", work.string(), album.string(), "--force"};
             },
             work, ref},
            // The title changes every run, so every run has something to write.
            {"set-title (write-back)", restore(one, work), restore(one, ref),
             [&] {
                 return std::vector<std::string>{cli, "set-title", work.string(),
                                                 (titleFlip++ % 2) ? "title A" : "title B"};
             },
             work, ref},
        };
        for (Op& op : ops) {
            if (!wanted(op.name)) continue;
            // Extract's first run makes both targets; set-title's disk is
            // restored once and then rewritten in place, size unchanged.
            if (op.name == "extract") {
                if (!copyFile(t1, out) || !copyFile(t1, refOut)) return 1;
            }
            if (op.name.rfind("import", 0) == 0) {
                if (!copyFile(one, work) || !copyFile(one, ref)) return 1;
            }
            if (op.name.rfind("set-title", 0) == 0) {
                if (!copyFile(one, work) || !copyFile(one, ref)) return 1;
                op.prepareOurs = keep;
                op.prepareReference = keep;
            }
            Figures f;
            if (!measure(op, warmups, pairs, f)) {
                std::fprintf(stderr, "disk_ops_bench: %s of %d MiB failed\n", op.name.c_str(), mib);
                ++failures;
                continue;
            }
            char label[64];
            std::snprintf(label, sizeof label, "%s %d MiB", op.name.c_str(), mib);
            printPairs(label, "cp+fsync", f.pairs);
            std::printf("%-28s peak RSS ours %6ld KiB  cp/sync %6ld KiB  (result %.1f MiB)\n", "",
                        f.oursPeakKib, f.refPeakKib, static_cast<double>(f.outputBytes) / (1 << 20));
            if (all.find(op.name) == all.end()) order.push_back(op.name);
            all[op.name][mib] = f;
        }
        for (const fs::path& p : {t1, t2, one, two, added, work, ref, out, refOut}) fs::remove(p);
        fs::remove_all(album);
    }

    if (sizes.size() > 1) {
        const int lo = *std::min_element(sizes.begin(), sizes.end());
        const int hi = *std::max_element(sizes.begin(), sizes.end());
        std::printf("peak memory, %d MiB against %d MiB tracks (target: within 1024 KiB):\n", hi, lo);
        for (const std::string& name : order) {
            auto& bySize = all[name];
            if (!bySize.count(lo) || !bySize.count(hi)) continue;
            const long grow = bySize[hi].oursPeakKib - bySize[lo].oursPeakKib;
            std::printf("  %-26s %6ld -> %6ld KiB  (%+ld KiB)  %s\n", name.c_str(), bySize[lo].oursPeakKib,
                        bySize[hi].oursPeakKib, grow, grow <= 1024 ? "flat" : "GROWS");
        }
    }
    fs::remove_all(dir);
    return failures ? 1 : 0;
}
