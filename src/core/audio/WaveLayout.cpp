#include "core/audio/WaveLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mivola::audio {

std::optional<WaveLayout> findWaveLayout(const io::ByteSource& src) {
    const std::int64_t size = src.size();
    std::array<std::uint8_t, 12> head{};
    if (size < 12 || src.readAt(0, head) != static_cast<std::int64_t>(head.size())) return std::nullopt;
    if (std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    WaveLayout w;
    std::int64_t pos = 12;
    while (pos + 8 <= size) {
        std::array<std::uint8_t, 10> ck{};  // id, size, and a format tag if this is "fmt "
        const std::int64_t got = src.readAt(pos, ck);
        if (got < 8) return std::nullopt;
        const std::int64_t length = static_cast<std::int64_t>(ck[4]) | ck[5] << 8 | ck[6] << 16 |
                                    static_cast<std::int64_t>(ck[7]) << 24;
        if (std::memcmp(ck.data(), "fmt ", 4) == 0 && got == 10 && length >= 2) {
            w.formatTag = static_cast<std::uint16_t>(ck[8] | ck[9] << 8);
        } else if (std::memcmp(ck.data(), "data", 4) == 0) {
            w.dataBegin = pos + 8;
            w.dataEnd = std::min(w.dataBegin + length, size);
            return w;
        }
        pos += 8 + length + (length & 1);
    }
    return std::nullopt;
}

}  // namespace mivola::audio
