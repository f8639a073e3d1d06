#include "core/audio/MpegHeader.h"

#include <cstring>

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

int mpegSamplesPerFrame(const MpegFrameHeader& h) {
    if (h.layer == 1) return 384;
    if (h.layer == 3 && h.version != 1) return 576;
    return 1152;
}

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

std::optional<std::uint32_t> mpegFrameCount(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4) return std::nullopt;
    const auto h = parseMpegFrameHeader(frame.first<4>());
    if (!h) return std::nullopt;
    auto at = [&](std::size_t offset, std::size_t n) -> const std::uint8_t* {
        return offset + n <= frame.size() ? frame.data() + offset : nullptr;
    };

    // The side information fills 32 bytes in MPEG-1 stereo, 17 in MPEG-1
    // mono and MPEG-2 stereo, 9 in MPEG-2 mono; the Xing header follows it
    // (after the two CRC bytes when the frame has them). Encoders use the
    // same place in Layer I and II files.
    const bool mono = (frame[3] >> 6) == 3;
    const std::size_t side = h->version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const bool crc = (frame[1] & 0x01) == 0;
    for (std::size_t offset : {std::size_t{4} + side, std::size_t{4} + side + (crc ? 2 : 0)}) {
        const std::uint8_t* x = at(offset, 12);
        if (!x || (std::memcmp(x, "Xing", 4) != 0 && std::memcmp(x, "Info", 4) != 0)) continue;
        // Flags: bit 0 says a frame count follows them.
        if ((be32(x + 4) & 1) == 0) return std::nullopt;
        const std::uint32_t frames = be32(x + 8);
        if (frames == 0) return std::nullopt;
        return frames;
    }
    // VBRI: id, version, delay, quality (2 bytes each after the id), the byte
    // count, then the frame count.
    if (const std::uint8_t* v = at(4 + 32, 18); v && std::memcmp(v, "VBRI", 4) == 0) {
        const std::uint32_t frames = be32(v + 14);
        if (frames != 0) return frames;
    }
    return std::nullopt;
}

double mpegFramesSeconds(std::uint32_t frames, const MpegFrameHeader& h) {
    if (h.sampleRate <= 0) return 0;
    return static_cast<double>(frames) * mpegSamplesPerFrame(h) / h.sampleRate;
}

std::optional<std::int64_t> id3v2TagLength(std::span<const std::uint8_t, kId3v2HeaderBytes> head) {
    if (std::memcmp(head.data(), "ID3", 3) != 0) return std::nullopt;
    if (head[3] < 2 || head[3] > 4 || head[4] == 0xFF) return std::nullopt;
    std::int64_t body = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if (head[i] & 0x80) return std::nullopt;
        body = body << 7 | head[i];
    }
    // The footer flag exists only in 2.4; the size counts neither the header
    // nor the footer.
    const bool footer = head[3] == 4 && (head[5] & 0x10) != 0;
    return std::int64_t{kId3v2HeaderBytes} + body + (footer ? 10 : 0);
}

}  // namespace mivola::audio
