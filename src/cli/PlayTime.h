#pragma once
// A file's play time for `add`, as GStreamer tells it: read from the header
// of a PCM WAVE file (GStreamer reads it to the same figure), from GStreamer
// itself for every other file. GStreamer lives in a module beside the tool
// (mivola-playtime.so, in the build folder or in the installed library
// folder), loaded the first time a play time is asked for, so that the other
// commands start without it.

#include <cstdint>
#include <optional>
#include <string>

namespace mivola::cli {

struct PlayTime {
    std::optional<std::int64_t> ns;  // none: GStreamer gave no duration
    std::string unavailable;         // why the module could not be used; empty when it was
};

PlayTime playTime(const std::string& file);

}  // namespace mivola::cli
