#pragma once
// What every benchmark of ours shares: a figure is only ever printed as a
// ratio against its reference measured in the same run, from interleaved
// pairs (ours, reference; then reference, ours; ...) after warm-up rounds,
// so that a drift of the machine's load during the run falls on both sides
// alike. The median of the pair ratios is the figure; the minimum shows how
// good it gets when the machine is quiet.
//
// Child processes are run with posix_spawn and reaped with wait4, which
// gives each child's own peak resident memory (ru_maxrss) beside its time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace mivola::bench {

inline int envInt(const char* name, int fallback) {
    const char* s = std::getenv(name);
    if (!s || !*s) return fallback;
    return std::max(0, std::atoi(s));
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The times of both sides, pair by pair.
struct Pairs {
    std::vector<double> ours, reference;

    std::vector<double> ratios() const {
        std::vector<double> r;
        for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i)
            if (reference[i] > 0) r.push_back(ours[i] / reference[i]);
        return r;
    }
    double medianRatio() const { return median(ratios()); }
    double minRatio() const { return minimum(ratios()); }
};

// Runs warmups unrecorded rounds and then `pairs` recorded ones. Each side
// returns its own time in seconds (a negative time marks a failure and stops
// the run). Odd pairs run the reference first.
inline bool runPairs(int warmups, int pairs, const std::function<double()>& ours,
                     const std::function<double()>& reference, Pairs& out) {
    for (int i = 0; i < warmups + pairs; ++i) {
        const bool refFirst = i % 2 == 1;
        double a = 0, b = 0;
        if (refFirst) {
            b = reference();
            a = b < 0 ? -1 : ours();
        } else {
            a = ours();
            b = a < 0 ? -1 : reference();
        }
        if (a < 0 || b < 0) return false;
        if (i >= warmups) {
            out.ours.push_back(a);
            out.reference.push_back(b);
        }
    }
    return true;
}

// "ours 12.3 ms  ref 11.0 ms  ratio median 1.12 min 1.05 (9 pairs)"
inline void printPairs(const char* label, const char* refName, const Pairs& p, double scale = 1e3,
                       const char* unit = "ms") {
    std::printf("%-28s ours %9.2f %s  %-18s %9.2f %s  ratio median %5.2f  min %5.2f  (%zu pairs)\n", label,
                median(p.ours) * scale, unit, refName, median(p.reference) * scale, unit, p.medianRatio(),
                p.minRatio(), p.ours.size());
    std::fflush(stdout);
}

struct ChildResult {
    bool ok = false;     // exited with status 0
    int status = 0;      // as wait4 gives it
    double seconds = 0;  // from just before the spawn to the reaping
    long peakKib = 0;    // the child's own peak resident memory
};

// Runs argv[0] (looked up in PATH) with its standard output thrown away and
// waits for it.
inline ChildResult runChild(const std::vector<std::string>& argv) {
    ChildResult r;
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        return r;
    }
    rusage ru{};
    int status = 0;
    while (::wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    r.seconds = secondsSince(t0);
    r.status = status;
    r.peakKib = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!r.ok) {
        std::string line;
        for (const std::string& a : argv) line += a + " ";
        std::fprintf(stderr, "failed (status %d): %s\n", status, line.c_str());
    }
    return r;
}

}  // namespace mivola::bench
