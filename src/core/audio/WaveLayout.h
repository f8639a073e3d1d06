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
    // The rest of the "fmt " chunk's common part; 0 when it is shorter.
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::int64_t dataBegin = 0;  // the first byte of the data chunk's body
    std::int64_t dataEnd = 0;    // its end as the chunk says, never past the file's end
};

// The data chunk of a RIFF WAVE file, walking the chunks as the RIFF rules
// lay them out (odd sizes padded to even). None for any other file, a WAVE
// file without a data chunk, and a source that fails; a failed read also
// sets *readError (when given) to its errno value, so that a caller that
// must not guess can tell "not a WAVE file" from "could not be read".
std::optional<WaveLayout> findWaveLayout(const io::ByteSource& src, int* readError = nullptr);

// The play time of a PCM WAVE file in nanoseconds, from its header alone: the
// data chunk's bytes over the average byte rate, which is what GStreamer
// reads from such a file (through the player's feed) too. None for any other
// format and for a header that does not add up (a block that is not the
// channels' samples, an average rate that is not the sample rate's blocks),
// whose play time only GStreamer can tell.
std::optional<std::int64_t> pcmDurationNs(const WaveLayout& wave);

}  // namespace mivola::audio
