// The time from starting the program to its main window being mapped on the
// X server, against a minimal Qt window with a playbin (startup_reference,
// built beside this benchmark), both started the same way in interleaved
// pairs.
//
// The benchmark watches the root window of $DISPLAY for MapNotify
// (SubstructureNotify) and takes the first normal (not override-redirect)
// window whose _NET_WM_PID is the child's: the program maps its main window
// first, before the crest above it. The clock runs from just before the
// spawn to that event. The child is then killed.
//
// The program runs with MIVOLA_BENCH_NO_ANIMATION=1 (no flashing caption,
// no blind; the switch exists for measuring only), QT_QPA_PLATFORM=xcb, and
// a fresh XDG_RUNTIME_DIR for each start so that its one-copy lock never
// sees an earlier run. Both sides get the same environment. run-bench gives
// them a session bus of their own when there is none, as a desktop has one:
// without a bus, libdbus forks to look for dbus-launch in every process
// that asks for the bus (the program does, for its media controls).
//
// A second series, for reading the figure only, runs the reference with
// --text (one line of Japanese text in the program's font).
//
// Usage: startup_bench PROGRAM REFERENCE (run-bench passes both; it also
// starts an Xvfb when there is no DISPLAY). Exits 77 without a display.
// Settings: MIVOLA_BENCH_PAIRS (default 9), MIVOLA_BENCH_WARMUP (default 2).

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PairedRuns.h"

namespace fs = std::filesystem;
using namespace mivola::bench;

namespace {

constexpr int kTimeoutMs = 30000;

xcb_connection_t* conn = nullptr;
xcb_window_t root = 0;
xcb_atom_t netWmPid = 0;

xcb_atom_t atom(const char* name) {
    auto cookie = xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(conn, cookie, nullptr), &std::free);
    return r ? r->atom : 0;
}

long windowPid(xcb_window_t w) {
    auto cookie = xcb_get_property(conn, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(conn, cookie, nullptr), &std::free);
    if (!r || xcb_get_property_value_length(r.get()) < 4) return -1;
    return *static_cast<std::uint32_t*>(xcb_get_property_value(r.get()));
}

xcb_atom_t netWmName = 0;

// The title in UTF-8 (_NET_WM_NAME; WM_NAME holds Japanese in compound text).
std::string windowName(xcb_window_t w) {
    auto cookie = xcb_get_property(conn, 0, w, netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(conn, cookie, nullptr), &std::free);
    if (!r) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

// Starts program, waits for its first mapped window, kills it. Returns the
// seconds, or -1; `mapped` gets the window's title.
double timeToWindow(const std::vector<std::string>& command, std::string& mapped) {
    // Drain what earlier runs left.
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) std::free(e);

    char runtime[] = "/tmp/mivola-startup-bench-XXXXXX";
    if (!mkdtemp(runtime)) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) == 0 || std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0 ||
            std::strncmp(*e, "MIVOLA_BENCH_NO_ANIMATION=", 26) == 0)
            continue;
        env.emplace_back(*e);
    }
    env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    env.emplace_back("MIVOLA_BENCH_NO_ANIMATION=1");
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        fs::remove_all(runtime);
        return -1;
    }
    double seconds = -1;
    pollfd pfd{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (seconds < 0 && secondsSince(t0) * 1000 < kTimeoutMs) {
        xcb_generic_event_t* e = xcb_poll_for_event(conn);
        if (!e) {
            if (xcb_connection_has_error(conn)) break;
            ::poll(&pfd, 1, 100);
            // The child gave up before showing anything.
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            continue;
        }
        if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            const auto stamp = std::chrono::steady_clock::now();
            if (!m->override_redirect && windowPid(m->window) == pid) {
                seconds = std::chrono::duration<double>(stamp - t0).count();
                mapped = windowName(m->window);
            }
        }
        std::free(e);
    }
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(runtime);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM REFERENCE\n");
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("startup: skipped, no DISPLAY (run-bench starts an Xvfb)\n");
        return 77;
    }
    int screenNumber = 0;
    conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        std::printf("startup: skipped, cannot open display %s\n", display);
        return 77;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    root = it.data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    netWmPid = atom("_NET_WM_PID");
    netWmName = atom("_NET_WM_NAME");
    xcb_flush(conn);

    const int pairs = std::max(1, envInt("MIVOLA_BENCH_PAIRS", 9));
    const int warmups = envInt("MIVOLA_BENCH_WARMUP", 2);
    std::printf(
        "start-up: start -> main window mapped (MIVOLA_BENCH_NO_ANIMATION=1) vs minimal Qt window + "
        "playbin\n");
    std::printf("(display %s, %d warm-up rounds, %d interleaved pairs; target: ratio <= 1.3)\n", display,
                warmups, pairs);
    std::string oursName, refName, textName;
    Pairs plain, withText;
    const std::vector<std::string> ours = {argv[1]}, reference = {argv[2]},
                                   referenceText = {argv[2], "--text"};
    const bool ok = runPairs(
                        warmups, pairs, [&] { return timeToWindow(ours, oursName); },
                        [&] { return timeToWindow(reference, refName); }, plain) &&
                    runPairs(
                        0, pairs, [&] { return timeToWindow(ours, oursName); },
                        [&] { return timeToWindow(referenceText, textName); }, withText);
    if (!ok) {
        std::fprintf(stderr, "startup_bench: a start did not map a window within %d ms\n", kTimeoutMs);
        return 1;
    }
    std::printf("  first windows mapped: program \"%s\", reference \"%s\"\n", oursName.c_str(),
                refName.c_str());
    printPairs("start to window", "minimal Qt", plain);
    // Not the target's reference: the same window with one line of text,
    // to show how much of the difference is Qt's font set-up.
    printPairs("  (same, reference with text)", "Qt + text", withText);
    xcb_disconnect(conn);
    return 0;
}
