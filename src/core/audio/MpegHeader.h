#pragma once
// The four bytes that begin every MPEG audio frame (ISO/IEC 11172-3 and
// 13818-3, with the unofficial MPEG 2.5), and the tables they index: bit rate
// and sampling frequency. The probe reads a file's first header for the
// directory's values; the layout finder decodes headers to find where the
// audio lies and how long it plays.

#include <cstdint>
#include <optional>
#include <span>

namespace mivola::audio {

// Bit rate in kbit/s for version 1 or 2 (MPEG 2.5 uses 2's table), layer 1..3
// and the header's index; 0 for free format, index 15, any other layer or
// version.
std::int32_t mpegBitRate(int version, int layer, int index);

// Sampling frequency in Hz for version 1, 2 or 25 (MPEG 2.5) and the
// header's index; 0 for the reserved index 3 and any other version.
int mpegSampleRate(int version, int index);

struct MpegFrameHeader {
    int version = 0;     // 1, 2, or 25 for MPEG 2.5
    int layer = 0;       // 1..3
    int bitrate = 0;     // bits per second; 0 for free format
    int sampleRate = 0;  // Hz
    bool padding = false;
    int frameBytes() const;  // 0 for free format
};

// Decodes four bytes as an MPEG audio frame header; none when they are not
// one (no sync, a reserved version, layer, sampling frequency or bit-rate
// index 15).
std::optional<MpegFrameHeader> parseMpegFrameHeader(std::span<const std::uint8_t, 4> b);

// Samples one frame holds: 384 in Layer I, 1152 in Layer II and in MPEG-1
// Layer III, 576 in the Layer III of MPEG-2 and 2.5.
int mpegSamplesPerFrame(const MpegFrameHeader& h);

// How many bytes of the first frame mpegFrameCount() looks at.
inline constexpr std::size_t kMpegCountBytes = 64;

// The frame count that an encoder wrote into the first frame: a Xing or Info
// header right after the side information (where LAME and ffmpeg put it), or
// a VBRI header 32 bytes after the frame header (Fraunhofer's). `frame` is
// the first frame from its header on (bytes past the file's end read as
// zero). None when there is no such header or it carries no count: the play
// time then has to come from the bit rate, which is wrong for VBR.
std::optional<std::uint32_t> mpegFrameCount(std::span<const std::uint8_t> frame);

// Play time in seconds from a frame count, exact for VBR and CBR alike.
double mpegFramesSeconds(std::uint32_t frames, const MpegFrameHeader& h);

// The ID3v2 tag that may open an MP3 file.
inline constexpr std::size_t kId3v2HeaderBytes = 10;

// The whole length of an ID3v2 tag (header, body and the footer of a 2.4
// tag) from its 10-byte header; none unless the bytes are a well-formed
// header: "ID3", major version 2 to 4, and a sync-safe size (no byte with its
// top bit set), so that a file which merely begins with "ID3" is not
// mistaken for tagged audio.
std::optional<std::int64_t> id3v2TagLength(std::span<const std::uint8_t, kId3v2HeaderBytes> head);

}  // namespace mivola::audio
