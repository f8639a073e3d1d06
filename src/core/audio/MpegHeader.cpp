#include "core/audio/MpegHeader.h"

namespace mivola::audio {

std::int32_t mpegBitRate(int version, int layer, int index) {
    // ISO/IEC 11172-3 (MPEG-1, one row per layer) and 13818-3 (the lower
    // sampling frequencies: Layer I, and Layers II and III together).
    static constexpr std::int16_t kMpeg1[3][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    };
    static constexpr std::int16_t kMpeg2[2][16] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    };
    if (index < 0 || index > 15 || layer < 1 || layer > 3) return 0;
    if (version == 1) return kMpeg1[layer - 1][index];
    if (version == 2 || version == 25) return kMpeg2[layer == 1 ? 0 : 1][index];
    return 0;
}

int mpegSampleRate(int version, int index) {
    static constexpr int kMpeg1[4] = {44100, 48000, 32000, 0};
    if (index < 0 || index > 3) return 0;
    // MPEG-2 halves the MPEG-1 frequencies, MPEG 2.5 quarters them.
    switch (version) {
        case 1:
            return kMpeg1[index];
        case 2:
            return kMpeg1[index] / 2;
        case 25:
            return kMpeg1[index] / 4;
        default:
            return 0;
    }
}

std::optional<MpegFrameHeader> parseMpegFrameHeader(std::span<const std::uint8_t, 4> b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;

    MpegFrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    h.bitrate = mpegBitRate(h.version, h.layer, bitrateIndex) * 1000;
    h.sampleRate = mpegSampleRate(h.version, rateIndex);
    h.padding = (b[2] & 0x02) != 0;
    return h;
}

int MpegFrameHeader::frameBytes() const {
    if (bitrate == 0 || sampleRate == 0) return 0;
    const int pad = padding ? 1 : 0;
    if (layer == 1) return (12 * bitrate / sampleRate + pad) * 4;
    // MPEG-2 and 2.5 Layer III frames hold half as many samples.
    if (layer == 3 && version != 1) return 72 * bitrate / sampleRate + pad;
    return 144 * bitrate / sampleRate + pad;
}

}  // namespace mivola::audio
