#pragma once
// Where the MPEG audio of a file lies, for the media player.
//
// The player needs this for two things GStreamer does not do well here:
// an MPEG Layer I/II stream without a Xing header has no duration when it has
// prerolled (so the player estimates one from the byte length and the first
// frame's bit rate), and MPEG audio inside a RIFF container (WAVE with format
// 0x55 or 0x50, or the RMP3 form) is often refused by wavparse, so the player
// hands the data chunk to the MPEG parser itself.

#include <cstdint>
#include <optional>

#include "core/audio/MpegHeader.h"
#include "core/io/ByteSource.h"

namespace mivola::audio {

struct MpegLayout {
    bool insideRiff = false;
    std::int64_t begin = 0;  // offset of the first frame
    std::int64_t end = 0;    // end of the audio: before an ID3v1 tag, at the end of a RIFF data chunk
    MpegFrameHeader first;
    // Play time estimated from the byte length and the first frame's bit rate;
    // 0 for free format.
    double estimatedSeconds() const;
};

// Finds the MPEG audio of a plain MPEG file (optionally behind an ID3v2 tag)
// or of a RIFF file whose data chunk holds MPEG frames. None for anything
// else: PCM WAVE, MIDI, AIFF, unknown bytes, and a source that fails.
std::optional<MpegLayout> findMpegLayout(const io::ByteSource& src);

}  // namespace mivola::audio
