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
#include <functional>
#include <optional>
#include <span>

namespace mivola::platform {

// Reads bytes at an offset into out; returns how many were read (fewer at the
// end of the data), negative on an error.
using ReadAt = std::function<std::int64_t(std::int64_t offset, std::span<std::uint8_t> out)>;

struct MpegFrameHeader {
    int version = 0;     // 1, 2, or 25 for MPEG 2.5
    int layer = 0;       // 1..3
    int bitrate = 0;     // bits per second; 0 for free format
    int sampleRate = 0;  // Hz
    bool padding = false;
    int frameBytes() const;  // 0 for free format
};

// Decodes four bytes as an MPEG audio frame header; none when they are not one.
std::optional<MpegFrameHeader> parseMpegFrameHeader(const std::uint8_t* b);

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
// else: PCM WAVE, MIDI, AIFF, unknown bytes.
std::optional<MpegLayout> findMpegLayout(const ReadAt& read, std::int64_t size);

}  // namespace mivola::platform
