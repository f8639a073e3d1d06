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
    // The frame count of a Xing/Info or VBRI header in the first frame.
    std::optional<std::uint32_t> frames;
    // Play time from the frame count when the first frame carries one, else
    // estimated from the byte length and the first frame's bit rate; 0 for
    // free format without a count.
    double estimatedSeconds() const;
};

// Finds the MPEG audio of a plain MPEG file (optionally behind ID3v2 tags)
// or of a RIFF file whose data chunk holds MPEG frames. None for anything
// else: PCM WAVE, MIDI, AIFF, unknown bytes, and a source that fails.
std::optional<MpegLayout> findMpegLayout(const io::ByteSource& src);

// Where the audio of a file that may begin with ID3v2 tags starts: after
// every well-formed tag at its start (some taggers leave an old tag behind a
// new one), else 0. A source that fails reads as no tag.
std::int64_t skipId3v2Tags(const io::ByteSource& src);

}  // namespace mivola::audio
