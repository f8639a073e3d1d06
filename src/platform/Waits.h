#pragma once
// Yielding to pending events, waits, and the busy pointer.
//
// Everything runs on the one user-interface thread; long work and waits let
// pending window, timer and player events run in between, so handlers can run
// inside other handlers. Waits are measured on a monotonic millisecond clock
// and block in a nested event loop until their deadline rather than spinning.

#include <cstdint>

namespace mivola::platform {

// Milliseconds on a monotonic clock (never jumps with the wall clock).
std::int64_t msNow();

// Lets the events that are pending now run once.
void processPendingEvents();

// Returns after at least `ms` milliseconds, processing events meanwhile.
void waitMs(int ms);

// The hourglass pointer over the whole application. Showing it twice and
// restoring it once restores it: it is a state, not a stack.
void showHourglass();
void showDefaultPointer();
bool hourglassShown();

// Since handlers can run inside other handlers, one that must not run inside
// itself (its own event arriving while it lets pending events run) guards
// itself with a flag of its own:
//
//   static bool inTick = false;
//   const ReentryGuard guard(inTick);
//   if (!guard) return;
class ReentryGuard {
public:
    explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~ReentryGuard() {
        if (entered_) flag_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    // False when the handler is already running further up the stack.
    explicit operator bool() const { return entered_; }

private:
    bool& flag_;
    bool entered_;
};

}  // namespace mivola::platform
