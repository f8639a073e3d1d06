#include "PlayTime.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/audio/WaveLayout.h"
#include "core/io/ByteSource.h"

namespace mivola::cli {

namespace {

using Entry = int (*)(const char*, std::int64_t*);

const char* const kModule = "mivola-playtime.so";

// The folder of the running tool; the module is looked for relative to it,
// never on a search path, so no other library of that name is picked up.
std::string ownFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Entry load(std::string& why) {
    static Entry entry = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::string folder = ownFolder();
        // Beside the tool in the build folder; in the library folder once
        // installed (MIVOLA_PLAYTIME_DIR is relative to the tool's folder).
        for (const std::string& candidate :
             {folder + "/" + kModule, folder + "/" MIVOLA_PLAYTIME_DIR "/" + kModule}) {
            if (::access(candidate.c_str(), F_OK) != 0) continue;
            void* lib = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (lib == nullptr) {
                const char* e = ::dlerror();
                failure = e != nullptr ? e : candidate + ": cannot be loaded";
                break;
            }
            entry = reinterpret_cast<Entry>(::dlsym(lib, "mivola_play_time_ns"));
            if (entry == nullptr) failure = candidate + ": no play-time entry";
            break;
        }
        if (entry == nullptr && failure.empty())
            failure = std::string(kModule) + " not found beside " + folder;
    }
    why = failure;
    return entry;
}

// The module's answer in a child process, under the watchdog: 1 and ns, 0
// (no duration), or an error text.
int measureInChild(Entry entry, const std::string& file, std::int64_t& ns, std::string& error) {
    std::chrono::milliseconds deadline = kPlayTimeDeadline;
    if (const char* v = std::getenv("MIVOLA_PLAYTIME_DEADLINE")) {
        char* end = nullptr;
        const double s = std::strtod(v, &end);
        if (end != v && *end == '\0' && s > 0 && s < 86400) {
            deadline = std::chrono::milliseconds(static_cast<std::int64_t>(s * 1000));
        }
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot start the play-time measurement: ") + std::strerror(errno);
        return -1;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("cannot start the play-time measurement: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(fds[0]);
        if (std::getenv("MIVOLA_TEST_PLAYTIME_HANG")) {
            // Stands for a discoverer that never returns.
            for (;;) ::pause();
        }
        std::int64_t answer[2] = {0, 0};
        answer[0] = entry(file.c_str(), &answer[1]);
        const ssize_t w = ::write(fds[1], answer, sizeof answer);
        ::_exit(w == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
    }
    ::close(fds[1]);
    std::int64_t answer[2] = {0, 0};
    std::size_t got = 0;
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool timedOut = false;
    while (got < sizeof answer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(answer) + got, sizeof answer - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        error = "GStreamer did not tell the play time within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()) +
                " s and was stopped";
        return -1;
    }
    if (got != sizeof answer) {
        error = WIFSIGNALED(status) ? "GStreamer failed while measuring the play time (signal " +
                                          std::to_string(WTERMSIG(status)) + ")"
                                    : std::string("GStreamer failed while measuring the play time");
        return -1;
    }
    ns = answer[1];
    return answer[0] != 0 ? 1 : 0;
}

}  // namespace

PlayTime playTime(const std::string& file) {
    PlayTime out;
    // A PCM WAVE file's header tells its play time exactly, as GStreamer
    // would: no need to start GStreamer, which on a large file takes longer
    // than the copy. A header that cannot be read is an error: any other
    // figure would be a guess stored as if measured.
    {
        io::FileSource src;
        if (int e = src.open(file)) {
            out.error = "cannot open " + file + ": " + std::strerror(e);
            return out;
        }
        int readError = 0;
        const auto wave = audio::findWaveLayout(src, &readError);
        if (readError != 0) {
            out.error = "cannot read " + file + ": " + std::strerror(readError);
            return out;
        }
        if (wave) {
            if (const auto ns = audio::pcmDurationNs(*wave)) {
                out.ns = *ns;
                return out;
            }
        }
    }
    const Entry entry = load(out.unavailable);
    if (entry == nullptr) return out;
    std::int64_t ns = 0;
    if (measureInChild(entry, file, ns, out.error) == 1) out.ns = ns;
    return out;
}

}  // namespace mivola::cli
