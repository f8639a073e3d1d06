#include "platform/Waits.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace mivola::platform {

std::int64_t msNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void waitMs(int ms) {
    const std::int64_t deadline = msNow() + ms;
    for (;;) {
        const std::int64_t left = deadline - msNow();
        if (left <= 0) break;
        // A nested loop that the deadline's timer ends: events run meanwhile
        // and the thread sleeps when there are none. The loop is re-entered
        // if something ended it early.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(static_cast<int>(left));
        // While the application is quitting, nested loops return at once;
        // then wait for the next event (at the latest the deadline's timer)
        // instead of spinning.
        if (loop.exec() != 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

namespace {
bool g_hourglass = false;
}

void showHourglass() {
    if (g_hourglass) return;
    g_hourglass = true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void showDefaultPointer() {
    if (!g_hourglass) return;
    g_hourglass = false;
    QApplication::restoreOverrideCursor();
}

bool hourglassShown() { return g_hourglass; }

}  // namespace mivola::platform
