#pragma once
// Audio files made by code for the probe's tests and its fuzzer's seeds:
// only the bytes the probe and other readers look at are real, the sound
// itself is silence.

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "../support/AudioFixtures.h"

namespace fixtures {

// The byte builders are the test kit's. The files below are the probe
// tests' own: each lets a case set the one field it is about (a chunk
// without its pad byte, a MIDI header of another length, a frame count).
using mivola::fixtures::append;
using mivola::fixtures::Bytes;
using mivola::fixtures::putBe;
using mivola::fixtures::putLe;
using mivola::fixtures::putText;

// A RIFF chunk with its true size and no pad byte.
inline Bytes chunk(std::string_view id, const Bytes& body) {
    Bytes b;
    putText(b, std::string(id));
    putLe(b, static_cast<std::uint32_t>(body.size()), 4);
    append(b, body);
    return b;
}

// A chunk header whose size field says whatever the test needs.
inline Bytes chunkHead(std::string_view id, std::uint32_t size) {
    Bytes b;
    putText(b, std::string(id));
    putLe(b, size, 4);
    return b;
}

inline Bytes riff(std::string_view form, std::initializer_list<Bytes> chunks) {
    Bytes body;
    putText(body, std::string(form));
    for (const Bytes& c : chunks) append(body, c);
    return chunk("RIFF", body);
}

// The 16-byte body of a "fmt " chunk.
inline Bytes fmtBody(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits) {
    std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
    Bytes b;
    putLe(b, formatTag, 2);
    putLe(b, channels, 2);
    putLe(b, rate, 4);
    putLe(b, rate * align, 4);
    putLe(b, align, 2);
    putLe(b, bits, 2);
    return b;
}

// PCM WAVE with dataBytes bytes of silence.
inline Bytes wave(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels, std::size_t dataBytes) {
    return riff("WAVE",
                {chunk("fmt ", fmtBody(1, channels, rate, bits)), chunk("data", Bytes(dataBytes, 0))});
}

// MPEG audio: the frame header, then zeros up to length.
inline Bytes mpeg(std::array<std::uint8_t, 4> header, std::size_t length) {
    Bytes b(length, 0);
    for (std::size_t i = 0; i < 4 && i < length; ++i) b[i] = header[i];
    return b;
}

// MPEG-1 Layer III at 128 kbit/s, 44.1 kHz, joint stereo, as a run of real
// frames (417 bytes each, no padding), so that readers which follow the
// frames find every next header where it belongs.
inline Bytes mpegFrames(std::size_t frames) {
    constexpr std::size_t kFrame = 144 * 128000 / 44100;
    Bytes b(frames * kFrame, 0);
    for (std::size_t f = 0; f < frames; ++f) {
        b[f * kFrame] = 0xFF;
        b[f * kFrame + 1] = 0xFB;
        b[f * kFrame + 2] = 0x90;
        b[f * kFrame + 3] = 0x64;
    }
    return b;
}

// A 128-byte ID3v1 record with ASCII texts.
inline Bytes id3(std::string_view title, std::string_view artist, std::uint8_t genre) {
    Bytes t(128, 0);
    t[0] = 'T';
    t[1] = 'A';
    t[2] = 'G';
    for (std::size_t i = 0; i < title.size() && i < 30; ++i) t[3 + i] = static_cast<std::uint8_t>(title[i]);
    for (std::size_t i = 0; i < artist.size() && i < 30; ++i)
        t[33 + i] = static_cast<std::uint8_t>(artist[i]);
    t[127] = genre;
    return t;
}

inline Bytes withTag(Bytes audio, const Bytes& tag) {
    append(audio, tag);
    return audio;
}

// A standard MIDI file: "MThd" with the given header length (6 is right),
// then one "MTrk" holding trackData.
inline Bytes midi(std::uint16_t format, std::uint16_t tracks, std::uint16_t division, const Bytes& trackData,
                  std::uint32_t headerLength = 6) {
    Bytes b;
    putText(b, "MThd");
    putBe(b, headerLength, 4);
    putBe(b, format, 2);
    putBe(b, tracks, 2);
    putBe(b, division, 2);
    for (std::uint32_t i = 6; i < headerLength; ++i) b.push_back(0);
    putText(b, "MTrk");
    putBe(b, static_cast<std::uint32_t>(trackData.size()), 4);
    append(b, trackData);
    return b;
}

// Track data: one note and the end of the track, after optional leading bytes.
inline Bytes track(const Bytes& lead = {}) {
    Bytes b = lead;
    append(b, Bytes{0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    return b;
}

// AIFF with a COMM chunk and frames of silence (big-endian sizes).
inline Bytes aiff(std::string_view formType, std::size_t soundBytes) {
    Bytes comm;
    putBe(comm, 2, 2);                                              // channels
    putBe(comm, static_cast<std::uint32_t>(soundBytes / 4), 4);     // frames
    putBe(comm, 16, 2);                                             // bits
    append(comm, Bytes{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});  // 44100 as an 80-bit float
    Bytes body;
    putText(body, std::string(formType));
    putText(body, "COMM");
    putBe(body, static_cast<std::uint32_t>(comm.size()), 4);
    append(body, comm);
    putText(body, "SSND");
    putBe(body, static_cast<std::uint32_t>(soundBytes + 8), 4);
    append(body, Bytes(8 + soundBytes, 0));
    Bytes b;
    putText(b, "FORM");
    putBe(b, static_cast<std::uint32_t>(body.size()), 4);
    append(b, body);
    return b;
}

// An ID3v2 tag of the given major version: the header with its sync-safe
// size, then bodyBytes (frames and padding alike are zeros to a reader that
// skips the tag), then the footer a 2.4 tag may carry.
inline Bytes id3v2(std::uint8_t version, std::size_t bodyBytes, bool footer = false) {
    Bytes b = {'I', 'D', '3', version, 0, static_cast<std::uint8_t>(footer ? 0x10 : 0)};
    for (int shift : {21, 14, 7, 0}) b.push_back(static_cast<std::uint8_t>((bodyBytes >> shift) & 0x7F));
    b.resize(10 + bodyBytes, 0);
    if (footer) {
        putText(b, "3DI");
        append(b, Bytes(b.begin() + 3, b.begin() + 10));
    }
    return b;
}

// A first frame whose bytes at `offset` (from the frame header) hold an
// encoder's header: `id` ("Xing", "Info" or "VBRI") and a frame count where
// that header keeps it. flags is the Xing flags word (bit 0: a count
// follows).
inline Bytes countedFrames(std::array<std::uint8_t, 4> header, std::size_t length, std::size_t offset,
                           std::string_view id, std::uint32_t frames, std::uint32_t flags = 1) {
    Bytes b = mpeg(header, length);
    Bytes h;
    putText(h, std::string(id));
    if (id == "VBRI") {
        append(h, Bytes(10, 0));  // version, delay, quality, byte count
        putBe(h, frames, 4);
    } else {
        putBe(h, flags, 4);
        putBe(h, frames, 4);
    }
    std::memcpy(b.data() + offset, h.data(), h.size());
    return b;
}

}  // namespace fixtures
