#pragma once
// A file's play time as GStreamer tells it, read in process with its
// discoverer, for the command-line tool: the same figure the windows' player
// reports when the file opens, since both hand GStreamer the file the same
// way (media/Feed.h).

#include <cstdint>
#include <optional>
#include <string>

namespace mivola::media {

// GStreamer's duration of the file in nanoseconds; none when GStreamer cannot
// read the file or knows no duration. MPEG Layer I/II files, whose duration
// GStreamer learns only while playing, get the estimate the player shows.
std::optional<std::int64_t> discoverDuration(const std::string& path);

}  // namespace mivola::media
