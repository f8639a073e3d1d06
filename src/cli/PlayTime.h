#pragma once
// A file's play time for `add`, as GStreamer tells it: read from the header
// of a PCM WAVE file (GStreamer reads it to the same figure), from GStreamer
// itself for every other file. GStreamer lives in a module beside the tool
// (mivola-playtime.so, in the build folder or in the installed library
// folder), loaded the first time a play time is asked for, so that the other
// commands start without it.
//
// GStreamer's discoverer runs in a child process under a watchdog: a
// discoverer that hangs (a plugin stuck on a damaged file, a deadlock inside
// GStreamer; its own timeout covers only the stream's preroll) is killed
// when the deadline passes, and `add` fails with that reason instead of
// waiting for ever. A crash of the child is a failure too.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mivola::cli {

struct PlayTime {
    std::optional<std::int64_t> ns;  // none: GStreamer gave no duration
    std::string unavailable;         // why the module could not be used; empty when it was
    std::string error;               // the file could not be read or GStreamer failed: no figure at all
};

// How long the discoverer may take: MIVOLA_PLAYTIME_DEADLINE (seconds)
// overrides it, for tests and for very slow network shares.
inline constexpr std::chrono::seconds kPlayTimeDeadline{30};

PlayTime playTime(const std::string& file);

}  // namespace mivola::cli
