#include "core/audio/Id3v2Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/audio/MpegHeader.h"
#include "core/disk/Records.h"
#include "core/text/Cp932.h"

namespace mivola::audio {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxRead = 256 * 1024;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Four bytes of seven bits each; none when a top bit is set.
std::optional<std::uint32_t> syncSafe(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] & 0x80) return std::nullopt;
        v = v << 7 | p[i];
    }
    return v;
}

// Unsynchronisation put a zero after every 0xFF that could be read as a
// frame sync; taking those zeros out gives the bytes back.
Bytes resynchronise(std::span<const std::uint8_t> in) {
    Bytes out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        out.push_back(in[i]);
        if (in[i] == 0xFF && i + 1 < in.size() && in[i + 1] == 0x00) ++i;
    }
    return out;
}

void latin1(std::span<const std::uint8_t> b, std::string& out) {
    for (std::uint8_t c : b) {
        if (c == 0) break;
        text::appendUtf8(out, c);
    }
}

// UTF-16 up to its first zero unit; false for a lone surrogate.
bool utf16(std::span<const std::uint8_t> b, bool bigEndian, std::string& out) {
    if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        bigEndian = b[0] == 0xFE;
        b = b.subspan(2);
    }
    auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? char32_t(b[i] << 8 | b[i + 1]) : char32_t(b[i + 1] << 8 | b[i]);
    };
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        char32_t u = unit(i);
        if (u == 0) break;
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= b.size()) return false;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        text::appendUtf8(out, u);
    }
    return true;
}

// The first text of a text frame's body (version 2.4 may hold several,
// separated by zeros); none for an empty or undecodable one.
std::optional<std::string> frameText(std::span<const std::uint8_t> body) {
    if (body.empty()) return std::nullopt;
    const std::span<const std::uint8_t> b = body.subspan(1);
    std::string out;
    bool ok = true;
    switch (body[0]) {
        case 0:  // ISO-8859-1
            latin1(b, out);
            break;
        case 1:  // UTF-16 with a byte-order mark; one without it is read big-endian
        case 2:  // UTF-16BE
            ok = utf16(b, true, out);
            break;
        case 3: {  // UTF-8
            out.assign(b.begin(), std::find(b.begin(), b.end(), std::uint8_t{0}));
            ok = text::isValidUtf8(out);
            break;
        }
        default:
            ok = false;
            break;
    }
    if (!ok || out.empty()) return std::nullopt;
    return out;
}

}  // namespace

Id3v2Texts parseId3v2Texts(std::span<const std::uint8_t> tag) {
    Id3v2Texts found;
    if (tag.size() < kId3v2HeaderBytes) return found;
    const auto length = id3v2TagLength(tag.first<kId3v2HeaderBytes>());
    if (!length) return found;
    const int version = tag[3];
    const std::uint8_t flags = tag[5];
    // A compressed 2.2 tag has no scheme anyone agreed on.
    if (version == 2 && (flags & 0x40)) return found;

    // The body: after the header, before a footer, within what was read.
    const std::size_t footer = version == 4 && (flags & 0x10) ? 10 : 0;
    const std::size_t bodyEnd = std::min<std::size_t>(tag.size(), static_cast<std::size_t>(*length) - footer);
    std::span<const std::uint8_t> raw = tag.subspan(kId3v2HeaderBytes, bodyEnd - kId3v2HeaderBytes);
    // Up to 2.3 the whole tag is unsynchronised; in 2.4 each frame says so.
    const bool tagUnsync = (flags & 0x80) != 0;
    const Bytes body = tagUnsync && version < 4 ? resynchronise(raw) : Bytes(raw.begin(), raw.end());

    std::size_t pos = 0;
    if (version >= 3 && (flags & 0x40)) {
        if (body.size() < 4) return found;
        // 2.3 counts the extended header without its size bytes, 2.4 with them.
        std::uint64_t skip = 0;
        if (version == 3) {
            skip = std::uint64_t{be32(body.data())} + 4;
        } else if (auto s = syncSafe(body.data())) {
            skip = *s;
        } else {
            return found;
        }
        if (skip > body.size()) return found;
        pos = static_cast<std::size_t>(skip);
    }

    const std::size_t idBytes = version == 2 ? 3 : 4;
    const std::size_t headBytes = version == 2 ? 6 : 10;
    while (pos + headBytes <= body.size() && !(found.title && found.artist)) {
        const std::uint8_t* h = body.data() + pos;
        if (h[0] == 0) break;  // padding
        std::uint64_t size = 0;
        if (version == 2) {
            size = std::uint32_t{h[3]} << 16 | std::uint32_t{h[4]} << 8 | h[5];
        } else if (version == 3) {
            size = be32(h + 4);
        } else if (auto s = syncSafe(h + 4)) {
            size = *s;
        } else {
            break;
        }
        const std::size_t dataAt = pos + headBytes;
        if (size > body.size() - dataAt) break;
        std::span<const std::uint8_t> data(body.data() + dataAt, static_cast<std::size_t>(size));
        pos = dataAt + static_cast<std::size_t>(size);

        const std::string_view id(reinterpret_cast<const char*>(h), idBytes);
        std::optional<std::string>* slot = nullptr;
        if (id == "TIT2" || id == "TT2") slot = &found.title;
        if (id == "TPE1" || id == "TP1") slot = &found.artist;
        if (!slot || *slot) continue;

        Bytes frame;
        if (version == 3) {
            const std::uint8_t f = h[9];
            if (f & 0xC0) continue;  // compressed or encrypted
            if (f & 0x20) data = data.subspan(std::min<std::size_t>(1, data.size()));  // group id
        } else if (version == 4) {
            const std::uint8_t f = h[9];
            if (f & 0x0C) continue;  // compressed or encrypted
            if (f & 0x40) data = data.subspan(std::min<std::size_t>(1, data.size()));  // group id
            if (f & 0x01) data = data.subspan(std::min<std::size_t>(4, data.size()));  // data length
            if ((f & 0x02) || tagUnsync) {
                frame = resynchronise(data);
                data = frame;
            }
        }
        *slot = frameText(data);
    }
    return found;
}

Id3v2Texts readId3v2Texts(const io::ByteSource& src) {
    std::array<std::uint8_t, kId3v2HeaderBytes> head{};
    if (src.readAt(0, head) != static_cast<std::int64_t>(head.size())) return {};
    const auto length = id3v2TagLength(head);
    if (!length) return {};
    Bytes tag(static_cast<std::size_t>(std::min<std::int64_t>(*length, kMaxRead)));
    const std::int64_t got = src.readAt(0, tag);
    if (got < 0) return {};
    tag.resize(static_cast<std::size_t>(got));
    return parseId3v2Texts(tag);
}

std::optional<std::string> storableText(const std::optional<std::string>& utf8) {
    if (!utf8 || !text::fitsCp932(*utf8)) return std::nullopt;
    std::string t = text::cutText(text::trimBlanks(*utf8), disk::kTitleBytes);
    if (t.empty()) return std::nullopt;
    return t;
}

}  // namespace mivola::audio
