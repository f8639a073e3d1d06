#pragma once
// Where the sound of a RIFF WAVE file lies, for the media player.
//
// GStreamer's wavparse, reading a file itself, looks for more chunks after
// the data chunk whenever bytes follow it; a single pad byte (which the RIFF
// rules put after a data chunk of odd size, as in every 8-bit mono file with
// an odd number of samples) makes that look fail, and wavparse then reports a
// duration of 0 and ends the stream at once. The player therefore hands
// wavparse the file only up to the end of its data chunk.

#include <cstdint>
#include <optional>

#include "core/io/ByteSource.h"

namespace mivola::audio {

struct WaveLayout {
    std::uint16_t formatTag = 0;  // of the "fmt " chunk; 0 when there is none before the data
    std::int64_t dataBegin = 0;   // the first byte of the data chunk's body
    std::int64_t dataEnd = 0;     // its end as the chunk says, never past the file's end
};

// The data chunk of a RIFF WAVE file, walking the chunks as the RIFF rules
// lay them out (odd sizes padded to even). None for any other file, a WAVE
// file without a data chunk, and a source that fails.
std::optional<WaveLayout> findWaveLayout(const io::ByteSource& src);

}  // namespace mivola::audio
