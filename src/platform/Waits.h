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
void DoEvents();

// Returns after at least `ms` milliseconds, processing events meanwhile.
void WAIT(int ms);

// The hourglass pointer over the whole application. Showing it twice and
// restoring it once restores it: it is a state, not a stack.
void showHourglass();
void showDefaultPointer();
bool hourglassShown();

}  // namespace mivola::platform
