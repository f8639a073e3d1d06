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

}  // namespace mivola::audio
