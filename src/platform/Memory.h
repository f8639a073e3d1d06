#pragma once
// Giving memory that is no longer used back to the system.

namespace mivola::platform {

// Once the event loop turns again, hands the allocator's free pages back to
// the system (several requests before that turn make one). Call it after
// work that leaves much freed memory behind: a thread that built something
// and ended keeps its allocation arena resident until this runs, and the
// allocator on its own returns only the top of the main heap.
void releaseFreeMemorySoon();

// Call first in main(), before any thread starts. The allocator gives each
// thread that allocates an arena of its own, up to eight per core; every
// arena keeps its own partly used pages resident. The program's threads
// (the pictures drawn ahead, the pipeline's builder, GStreamer's streaming
// and sound server threads) allocate little and seldom, so two arenas
// serve them without waiting on each other in any way that matters, and the
// pages they leave behind are shared.
void useFewMemoryArenas();

}  // namespace mivola::platform
