#include "PlayTime.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>

extern char** environ;

namespace mivola::cli {

namespace {

// A file URI for any path: the discoverer would otherwise take a name such
// as "a:b.wav" for a URI of its own.
std::string fileUri(const std::string& path) {
    char resolved[PATH_MAX];
    std::string abs = ::realpath(path.c_str(), resolved) ? resolved : path;
    std::string uri = "file://";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : abs) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

}  // namespace

std::optional<std::int64_t> parseDuration(const std::string& text) {
    long long h = 0, m = 0, s = 0;
    char frac[16] = {};
    if (std::sscanf(text.c_str(), "%lld:%lld:%lld.%15[0-9]", &h, &m, &s, frac) != 4) return std::nullopt;
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;  // 99:99:99.999999999: unknown
    std::string f = frac;
    f.resize(9, '0');
    std::int64_t ns = std::stoll(f);
    return ((h * 60 + m) * 60 + s) * 1000000000LL + ns;
}

std::int64_t roundedSeconds(std::int64_t ns) {
    std::int64_t q = ns / 1000000000LL;
    std::int64_t r = ns % 1000000000LL;
    if (r > 500000000LL || (r == 500000000LL && q % 2 != 0)) ++q;
    return q < 1 ? 1 : q;
}

std::optional<std::int64_t> discoverDuration(const std::string& path) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string uri = fileUri(path);
    char prog[] = "gst-discoverer-1.0";
    char timeoutFlag[] = "-t";
    char timeout[] = "10";
    char* argv[] = {prog, timeoutFlag, timeout, uri.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // A file the discoverer could not read still ends with status 0; only a
    // "Duration:" line of a real time counts.
    auto at = out.find("Duration: ");
    if (at == std::string::npos) return std::nullopt;
    auto d = parseDuration(out.substr(at + 10, out.find('\n', at) - (at + 10)));
    if (!d || *d <= 0) return std::nullopt;
    return d;
}

}  // namespace mivola::cli
