#pragma once
// Giving memory that is no longer used back to the system.

namespace mivola::platform {

// Once the event loop turns again, hands the allocator's free pages back to
// the system (several requests before that turn make one). Call it after
// work that leaves much freed memory behind: a thread that built something
// and ended keeps its allocation arena resident until this runs, and the
// allocator on its own returns only the top of the main heap.
void releaseFreeMemorySoon();

}  // namespace mivola::platform
