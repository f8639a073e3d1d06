#include "platform/Memory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mivola::platform {

void releaseFreeMemorySoon() {
    static bool pending = false;
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, [] {
        pending = false;
#if defined(__GLIBC__)
        // Every arena, not only the main heap: free pages inside them go
        // too, not just the ends.
        malloc_trim(0);
#endif
    });
}

void useFewMemoryArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace mivola::platform
