#pragma once
// The three fixed records of the disk format, each holding its raw bytes.
// Accessors read and write little-endian explicitly, so the records behave the
// same on any host and can be compared and written byte for byte.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mivola::disk {

inline constexpr std::size_t kHeaderSize = 38;
inline constexpr std::size_t kEntrySize = 100;
inline constexpr std::size_t kTagSize = 128;
inline constexpr int kMaxTracks = 10;
// The genre byte of a tag without a genre. Every ID3v1 reader takes 255 as
// no genre; 148, the program's own number for "Unknown", is "Abstract" in
// the lists of other readers.
inline constexpr std::uint8_t kNoGenreByte = 255;

// Text limits in CP932 bytes.
inline constexpr std::size_t kTitleBytes = 30;
inline constexpr std::size_t kSourceNameBytes = 23;

namespace le {
inline std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void write32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
inline void write16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
}  // namespace le

template <std::size_t N>
class RawRecord {
public:
    static constexpr std::size_t kSize = N;
    std::array<std::uint8_t, N> raw{};

    std::span<std::uint8_t, N> bytes() { return raw; }
    std::span<const std::uint8_t, N> bytes() const { return raw; }
    bool operator==(const RawRecord&) const = default;

protected:
    std::int32_t i32(std::size_t off) const { return static_cast<std::int32_t>(le::read32(&raw[off])); }
    void setI32(std::size_t off, std::int32_t v) { le::write32(&raw[off], static_cast<std::uint32_t>(v)); }
    std::int16_t i16(std::size_t off) const { return static_cast<std::int16_t>(le::read16(&raw[off])); }
    void setI16(std::size_t off, std::int16_t v) { le::write16(&raw[off], static_cast<std::uint16_t>(v)); }
    std::string text(std::size_t off, std::size_t len) const;
    void setText(std::size_t off, std::size_t len, std::string_view utf8);
};

// Disk header, 38 bytes at offset 0: "DSK", track count, data length, title.
class DiskHeader : public RawRecord<kHeaderSize> {
public:
    static constexpr std::size_t kVolumeTitleOffset = 8;

    bool magicOk() const { return raw[0] == 'D' && raw[1] == 'S' && raw[2] == 'K'; }
    void setMagic() {
        raw[0] = 'D';
        raw[1] = 'S';
        raw[2] = 'K';
    }
    std::uint8_t trackCount() const { return raw[3]; }
    void setTrackCount(std::uint8_t n) { raw[3] = n; }
    std::int32_t dataLength() const { return i32(4); }
    void setDataLength(std::int32_t v) { setI32(4, v); }
    std::span<const std::uint8_t> volumeTitleField() const { return std::span(raw).subspan(8, 30); }
    std::string volumeTitle() const { return text(8, 30); }
    void setVolumeTitle(std::string_view utf8) { setText(8, 30, utf8); }
    void setVolumeTitleBytes(std::span<const std::uint8_t> field30);
};

// Directory entry, 100 bytes per track.
class TrackEntry : public RawRecord<kEntrySize> {
public:
    std::uint8_t marker() const { return raw[0]; }
    void setMarker(std::uint8_t b) { raw[0] = b; }
    std::uint8_t checkByte() const { return raw[1]; }
    void setCheckByte(std::uint8_t b) { raw[1] = b; }
    std::uint8_t typeCode() const { return raw[2]; }
    void setTypeCode(std::uint8_t b) { raw[2] = b; }
    std::uint8_t orderNumber() const { return raw[3]; }
    void setOrderNumber(std::uint8_t b) { raw[3] = b; }
    std::int32_t size() const { return i32(4); }
    void setSize(std::int32_t v) { setI32(4, v); }
    // Offset of the track's first byte plus 1 (the first track has 39).
    std::int32_t position() const { return i32(8); }
    void setPosition(std::int32_t v) { setI32(8, v); }
    std::int16_t seconds() const { return i16(12); }
    void setSeconds(std::int16_t v) { setI16(12, v); }
    std::uint8_t media(int i) const { return raw[14 + static_cast<std::size_t>(i)]; }
    void setMedia(int i, std::uint8_t b) { raw[14 + static_cast<std::size_t>(i)] = b; }
    std::string title() const { return text(17, 30); }
    void setTitle(std::string_view utf8) { setText(17, 30, utf8); }
    std::string artist() const { return text(47, 30); }
    void setArtist(std::string_view utf8) { setText(47, 30, utf8); }
    std::string sourceName() const { return text(77, 23); }
    void setSourceName(std::string_view utf8) { setText(77, 23, utf8); }
    std::span<std::uint8_t> titleField() { return std::span(raw).subspan(17, 30); }
    std::span<std::uint8_t> artistField() { return std::span(raw).subspan(47, 30); }
    std::span<const std::uint8_t> titleField() const { return std::span(raw).subspan(17, 30); }
    std::span<const std::uint8_t> artistField() const { return std::span(raw).subspan(47, 30); }
};

// ID3v1 tag, the last 128 bytes of a tagged MPEG file.
class Id3Tag : public RawRecord<kTagSize> {
public:
    // A new record is all zero, like the program's tables at start; a cleared
    // one carries no genre (255).
    static Id3Tag cleared() {
        Id3Tag t;
        t.clear();
        return t;
    }

    // A cleared tag: zero everywhere but the genre, 255 (shown as "Unknown").
    void clear() {
        raw.fill(0);
        raw[127] = kNoGenreByte;
    }
    bool hasTagMark() const { return raw[0] == 'T' && raw[1] == 'A' && raw[2] == 'G'; }
    void setTagMark() {
        raw[0] = 'T';
        raw[1] = 'A';
        raw[2] = 'G';
    }
    std::string title() const { return text(3, 30); }
    void setTitle(std::string_view utf8) { setText(3, 30, utf8); }
    std::string artist() const { return text(33, 30); }
    void setArtist(std::string_view utf8) { setText(33, 30, utf8); }
    std::string album() const { return text(63, 30); }
    void setAlbum(std::string_view utf8) { setText(63, 30, utf8); }
    std::string year() const { return text(93, 4); }
    void setYear(std::string_view utf8) { setText(93, 4, utf8); }
    std::string comment() const { return text(97, 30); }
    void setComment(std::string_view utf8) { setText(97, 30, utf8); }
    std::uint8_t genre() const { return raw[127]; }
    void setGenre(std::uint8_t g) { raw[127] = g; }
    std::span<std::uint8_t> titleField() { return std::span(raw).subspan(3, 30); }
    std::span<std::uint8_t> artistField() { return std::span(raw).subspan(33, 30); }
};

// Type-code ranges that other parts of the program branch on.
namespace type {
inline bool isTaggedMpeg(int code) { return code >= 60 && code <= 69; }
inline bool isUntaggedMpeg(int code) { return code >= 50 && code <= 59; }
inline bool isMpeg(int code) { return code >= 40 && code <= 67; }
inline bool isMidi(int code) { return code >= 20 && code <= 39; }
inline bool isWave(int code) { return code == 10; }
inline bool isAiff(int code) { return code == 70; }
// Raise applied to a type code when a provisional tag is added (52 -> 62).
inline constexpr int kTagRaise = 10;
}  // namespace type

}  // namespace mivola::disk
