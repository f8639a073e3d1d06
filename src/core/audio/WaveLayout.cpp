#include "core/audio/WaveLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mivola::audio {

std::optional<WaveLayout> findWaveLayout(const io::ByteSource& src, int* readError) {
    const std::int64_t size = src.size();
    auto failed = [readError](std::int64_t got) {
        if (got < 0 && readError) *readError = static_cast<int>(-got);
        return std::nullopt;
    };
    std::array<std::uint8_t, 12> head{};
    if (size < 12) return std::nullopt;
    if (const std::int64_t got = src.readAt(0, head); got != static_cast<std::int64_t>(head.size()))
        return failed(got);
    if (std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    WaveLayout w;
    std::int64_t pos = 12;
    while (pos + 8 <= size) {
        std::array<std::uint8_t, 24> ck{};  // id, size, and the common part if this is "fmt "
        const std::int64_t got = src.readAt(pos, ck);
        if (got < 8) return failed(got);
        auto le16 = [&](int at) { return static_cast<std::uint16_t>(ck[at] | ck[at + 1] << 8); };
        auto le32 = [&](int at) {
            return static_cast<std::uint32_t>(le16(at) | std::uint32_t{le16(at + 2)} << 16);
        };
        const std::int64_t length = le32(4);
        if (std::memcmp(ck.data(), "fmt ", 4) == 0 && got >= 10 && length >= 2) {
            w.formatTag = le16(8);
            if (got == 24 && length >= 16) {
                w.channels = le16(10);
                w.sampleRate = le32(12);
                w.bytesPerSecond = le32(16);
                w.blockAlign = le16(20);
                w.bitsPerSample = le16(22);
            }
        } else if (std::memcmp(ck.data(), "data", 4) == 0) {
            w.dataBegin = pos + 8;
            w.dataEnd = std::min(w.dataBegin + length, size);
            return w;
        }
        pos += 8 + length + (length & 1);
    }
    return std::nullopt;
}

std::optional<std::int64_t> pcmDurationNs(const WaveLayout& w) {
    constexpr std::uint16_t kPcm = 1;
    if (w.formatTag != kPcm || w.channels == 0 || w.sampleRate == 0 || w.sampleRate > 1000000 ||
        w.bitsPerSample == 0 || w.bitsPerSample % 8 != 0)
        return std::nullopt;
    if (w.blockAlign != w.channels * (w.bitsPerSample / 8) ||
        w.bytesPerSecond != std::uint64_t{w.sampleRate} * w.blockAlign)
        return std::nullopt;
    // Bytes over the average rate, a partial last frame included, as
    // GStreamer counts them; whole seconds and the rest apart, so that no
    // product overflows. At these rates no play time falls within a
    // nanosecond of half a second without being exactly on it, so the last
    // nanosecond's rounding never decides the seconds a track is given.
    const std::int64_t bytes = w.dataEnd - w.dataBegin;
    const std::int64_t rate = w.bytesPerSecond;
    return bytes / rate * 1000000000 + bytes % rate * 1000000000 / rate;
}

}  // namespace mivola::audio
