#pragma once
// Starting the program: the one copy that may run, and the opening
// sequence that follows the splash window's flashing caption (the opening
// blind, a play file left by an earlier run, the file named on the command
// line).

namespace mivola {

namespace platform {
class InstanceLock;
class Modal;
}  // namespace platform

class Program;

// Step 1 of the entry, before any window: when another copy runs, says so
// and returns true (the program then ends at once).
bool refuseSecondCopy(platform::InstanceLock& lock, platform::Modal& modal);

// The opening blind and the start-up work after it.
void runOpeningSequence(Program& p);

// Runs the opening sequence when the splash window's flashing ends.
void installStartup(Program& p);

}  // namespace mivola
