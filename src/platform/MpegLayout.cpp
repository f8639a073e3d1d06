#include "platform/MpegLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mivola::platform {

namespace {

// kbit/s by [MPEG-1 or not][layer - 1][index]; index 0 is free format, 15 invalid.
constexpr int kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

bool readExactly(const ReadAt& read, std::int64_t offset, std::span<std::uint8_t> out) {
    return read(offset, out) == static_cast<std::int64_t>(out.size());
}

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<MpegFrameHeader> headerAt(const ReadAt& read, std::int64_t offset) {
    std::array<std::uint8_t, 4> b{};
    if (!readExactly(read, offset, b)) return std::nullopt;
    return parseMpegFrameHeader(b.data());
}

// The ID3v1 tag sits in the last 128 bytes and is no audio.
std::int64_t endBeforeTag(const ReadAt& read, std::int64_t begin, std::int64_t end) {
    if (end - begin < 128 + 4) return end;
    std::array<std::uint8_t, 3> t{};
    if (readExactly(read, end - 128, t) && std::memcmp(t.data(), "TAG", 3) == 0) return end - 128;
    return end;
}

}  // namespace

std::optional<MpegFrameHeader> parseMpegFrameHeader(const std::uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;

    MpegFrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    h.bitrate = kBitrates[h.version == 1 ? 0 : 1][h.layer - 1][bitrateIndex] * 1000;
    h.sampleRate = kSampleRates[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    h.padding = (b[2] & 0x02) != 0;
    return h;
}

int MpegFrameHeader::frameBytes() const {
    if (bitrate == 0 || sampleRate == 0) return 0;
    const int pad = padding ? 1 : 0;
    if (layer == 1) return (12 * bitrate / sampleRate + pad) * 4;
    if (layer == 3 && version != 1) return 72 * bitrate / sampleRate + pad;
    return 144 * bitrate / sampleRate + pad;
}

double MpegLayout::estimatedSeconds() const {
    if (first.bitrate <= 0 || end <= begin) return 0;
    return static_cast<double>(end - begin) * 8.0 / first.bitrate;
}

std::optional<MpegLayout> findMpegLayout(const ReadAt& read, std::int64_t size) {
    std::array<std::uint8_t, 12> head{};
    if (size < 4 || read(0, head) < 4) return std::nullopt;

    if (size >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        // Any RIFF form counts (WAVE, RMP3): what matters is a data chunk that
        // starts with a frame. Chunks are word-aligned; the walk ends at the
        // first chunk that runs past the file.
        std::int64_t pos = 12;
        while (pos + 8 <= size) {
            std::array<std::uint8_t, 8> ck{};
            if (!readExactly(read, pos, ck)) return std::nullopt;
            const std::int64_t length = le32(ck.data() + 4);
            if (std::memcmp(ck.data(), "data", 4) == 0) {
                MpegLayout l;
                l.insideRiff = true;
                l.begin = pos + 8;
                l.end = std::min(l.begin + length, size);
                auto h = headerAt(read, l.begin);
                if (!h) return std::nullopt;
                l.first = *h;
                l.end = endBeforeTag(read, l.begin, l.end);
                return l;
            }
            pos += 8 + length + (length & 1);
        }
        return std::nullopt;
    }

    MpegLayout l;
    if (size >= 10 && std::memcmp(head.data(), "ID3", 3) == 0) {
        // Syncsafe size of the ID3v2 tag, which does not count its header
        // nor its optional footer.
        const std::int64_t tag =
            (head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F);
        l.begin = 10 + tag + ((head[5] & 0x10) ? 10 : 0);
    }
    auto h = headerAt(read, l.begin);
    if (!h) return std::nullopt;
    l.first = *h;
    l.end = endBeforeTag(read, l.begin, size);

    // Two bytes 0xFF 0xEx at the start can be chance; a second frame header
    // where the first frame ends makes it MPEG audio.
    if (const int n = h->frameBytes(); n > 0 && l.begin + n + 4 <= l.end) {
        auto next = headerAt(read, l.begin + n);
        if (!next || next->version != h->version || next->layer != h->layer ||
            next->sampleRate != h->sampleRate)
            return std::nullopt;
    }
    return l;
}

}  // namespace mivola::platform
