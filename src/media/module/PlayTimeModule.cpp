// The play time of a file as a module of its own, which the command-line tool
// loads only for the commands that need a play time: GStreamer and its dozen
// libraries then cost nothing to every other command.
#include <cstdint>

#include "media/PlayTime.h"

extern "C" __attribute__((visibility("default"))) int mivola_play_time_ns(const char* path,
                                                                          std::int64_t* ns) {
    if (path == nullptr || ns == nullptr) return 0;
    const auto d = mivola::media::discoverDuration(path);
    if (!d) return 0;
    *ns = *d;
    return 1;
}
