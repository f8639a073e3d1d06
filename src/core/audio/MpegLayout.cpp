#include "core/audio/MpegLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mivola::audio {

namespace {

bool readExactly(const io::ByteSource& src, std::int64_t offset, std::span<std::uint8_t> out) {
    return src.readAt(offset, out) == static_cast<std::int64_t>(out.size());
}

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<MpegFrameHeader> headerAt(const io::ByteSource& src, std::int64_t offset) {
    std::array<std::uint8_t, 4> b{};
    if (!readExactly(src, offset, b)) return std::nullopt;
    return parseMpegFrameHeader(b);
}

// The ID3v1 tag sits in the last 128 bytes and is no audio.
std::int64_t endBeforeTag(const io::ByteSource& src, std::int64_t begin, std::int64_t end) {
    if (end - begin < 128 + 4) return end;
    std::array<std::uint8_t, 3> t{};
    if (readExactly(src, end - 128, t) && std::memcmp(t.data(), "TAG", 3) == 0) return end - 128;
    return end;
}

// Enough for any real file; a chain of tags longer than this is no MP3.
constexpr int kMaxId3v2Tags = 8;

std::optional<std::uint32_t> frameCountAt(const io::ByteSource& src, std::int64_t offset) {
    std::array<std::uint8_t, kMpegCountBytes> b{};
    if (src.readAt(offset, b) < 4) return std::nullopt;
    return mpegFrameCount(b);
}

}  // namespace

std::int64_t skipId3v2Tags(const io::ByteSource& src) {
    std::int64_t at = 0;
    for (int i = 0; i < kMaxId3v2Tags; ++i) {
        std::array<std::uint8_t, kId3v2HeaderBytes> head{};
        if (!readExactly(src, at, head)) break;
        const auto length = id3v2TagLength(head);
        if (!length) break;
        at += *length;
    }
    return at;
}

double MpegLayout::estimatedSeconds() const {
    if (frames) return mpegFramesSeconds(*frames, first);
    if (first.bitrate <= 0 || end <= begin) return 0;
    return static_cast<double>(end - begin) * 8.0 / first.bitrate;
}

std::optional<MpegLayout> findMpegLayout(const io::ByteSource& src) {
    const std::int64_t size = src.size();
    std::array<std::uint8_t, 12> head{};
    if (size < 4 || src.readAt(0, head) < 4) return std::nullopt;

    if (size >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        // Any RIFF form counts (WAVE, RMP3): what matters is a data chunk that
        // starts with a frame. Chunks are word-aligned; the walk ends at the
        // first chunk that runs past the file.
        std::int64_t pos = 12;
        while (pos + 8 <= size) {
            std::array<std::uint8_t, 8> ck{};
            if (!readExactly(src, pos, ck)) return std::nullopt;
            const std::int64_t length = le32(ck.data() + 4);
            if (std::memcmp(ck.data(), "data", 4) == 0) {
                MpegLayout l;
                l.insideRiff = true;
                l.begin = pos + 8;
                l.end = std::min(l.begin + length, size);
                auto h = headerAt(src, l.begin);
                if (!h) return std::nullopt;
                l.first = *h;
                l.frames = frameCountAt(src, l.begin);
                l.end = endBeforeTag(src, l.begin, l.end);
                return l;
            }
            pos += 8 + length + (length & 1);
        }
        return std::nullopt;
    }

    MpegLayout l;
    l.begin = skipId3v2Tags(src);
    auto h = headerAt(src, l.begin);
    if (!h) return std::nullopt;
    l.first = *h;
    l.frames = frameCountAt(src, l.begin);
    l.end = endBeforeTag(src, l.begin, size);

    // Two bytes 0xFF 0xEx at the start can be chance; a second frame header
    // where the first frame ends makes it MPEG audio.
    if (const int n = h->frameBytes(); n > 0 && l.begin + n + 4 <= l.end) {
        auto next = headerAt(src, l.begin + n);
        if (!next || next->version != h->version || next->layer != h->layer ||
            next->sampleRate != h->sampleRate)
            return std::nullopt;
    }
    return l;
}

}  // namespace mivola::audio
