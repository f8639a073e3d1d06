#pragma once
// The play time the program's media player would report for an audio file.
// The tool links no GStreamer, so it asks GStreamer's own discoverer
// (gst-discoverer-1.0, run as a child with a fixed argument list and no
// shell) and reads the duration it prints.

#include <cstdint>
#include <optional>
#include <string>

namespace mivola::cli {

// GStreamer's duration of the file in nanoseconds; none when the discoverer
// is missing, fails, or knows no duration.
std::optional<std::int64_t> discoverDuration(const std::string& path);

// Whole seconds as the player's OpenComplete makes them: rounded to the
// nearest second with halves to even, and at least 1.
std::int64_t roundedSeconds(std::int64_t nanoseconds);

// Parses "H:MM:SS.nnnnnnnnn" (the discoverer's "Duration:" value); none for
// the text GStreamer prints for an unknown time.
std::optional<std::int64_t> parseDuration(const std::string& text);

}  // namespace mivola::cli
