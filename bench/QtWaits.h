#pragma once
// What the benchmarks that run Qt share: waiting on the event loop for a
// condition, and this process's resident size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace mivola::bench {

// Runs the event loop until done() holds or timeoutMs pass; false on the
// timeout. pollMs bounds how long one round waits for events, for conditions
// that no event announces.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 5) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, pollMs);
    }
    return true;
}

// VmRSS of this process, in KiB (0 when /proc does not say).
inline double residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

}  // namespace mivola::bench
