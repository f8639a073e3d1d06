#pragma once
// Short audio files made by code, for the tests and the demo disk.
//
// Every generator returns the file's bytes; writeFile() puts them on disk.
// Nothing here depends on Qt, GStreamer or the test framework, so a small
// build-time tool can use the same generators. Only mp3() needs a program
// outside this header (the `lame` encoder); it returns no bytes when lame is
// missing or fails, so callers must check.
//
// The MPEG Layer I and II frames are made directly: a frame whose bit
// allocation is all zero carries no samples and decodes to silence, so a
// valid file is just correct headers followed by zero bytes. That keeps the
// frame arithmetic (sizes, padding, bit rate) under the test's control.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace mivola::fixtures {

using Bytes = std::vector<std::uint8_t>;

// ---- little helpers -------------------------------------------------------

inline void putLe(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putBe(Bytes& b, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Grows b first and copies after: GCC 12 at -O3 misreads an insert at the
// end of a vector (a "region of size 0") and stops a -Werror build.
inline void putBytes(Bytes& b, const void* data, std::size_t n) {
    if (n == 0) return;
    const std::size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, data, n);
}
inline void putText(Bytes& b, const std::string& s) { putBytes(b, s.data(), s.size()); }
inline void append(Bytes& b, const Bytes& more) { putBytes(b, more.data(), more.size()); }

// A RIFF-style chunk: four-character id, little-endian size, body, and the
// pad byte that keeps the next chunk on an even offset.
inline Bytes riffChunk(const std::string& id, const Bytes& body) {
    Bytes c;
    putText(c, id);
    putLe(c, static_cast<std::uint32_t>(body.size()), 4);
    append(c, body);
    if (body.size() % 2) c.push_back(0);
    return c;
}

// The same for the big-endian IFF chunks of AIFF.
inline Bytes iffChunk(const std::string& id, const Bytes& body) {
    Bytes c;
    putText(c, id);
    putBe(c, static_cast<std::uint32_t>(body.size()), 4);
    append(c, body);
    if (body.size() % 2) c.push_back(0);
    return c;
}

inline bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- PCM: WAVE and AIFF ---------------------------------------------------

// Sound as signed sample values of `bits`, channel-interleaved.
struct Pcm {
    int sampleRate = 44100;
    int channels = 2;
    int bits = 16;  // 8 or 16
    std::vector<int> samples;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / channels; }
};

// A sine tone. The amplitude is relative to full scale, so a test knows the
// level it should measure: a sine's RMS is amplitude / sqrt(2).
struct Tone {
    double frequency = 440.0;
    double amplitude = 0.5;
    double seconds = 0.5;
    int sampleRate = 44100;
    int channels = 2;
    int bits = 16;  // 8 or 16
};

inline Pcm pcm(const Tone& t) {
    Pcm p{t.sampleRate, t.channels, t.bits, {}};
    const double full = t.bits == 8 ? 127.0 : 32767.0;
    const std::int64_t frames = std::llround(t.seconds * t.sampleRate);
    p.samples.reserve(static_cast<std::size_t>(frames * t.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        const double x = t.amplitude * std::sin(2.0 * std::numbers::pi * t.frequency *
                                                static_cast<double>(i) / t.sampleRate);
        const int v = static_cast<int>(std::lround(x * full));
        for (int c = 0; c < t.channels; ++c) p.samples.push_back(v);
    }
    return p;
}

// A tune of sine notes (MIDI note numbers, 69 = 440 Hz; 0 rests), each
// faded in and out over a few milliseconds so that it does not click.
struct Melody {
    std::vector<int> notes = {60, 62, 64, 65, 67, 65, 64, 62, 60};
    int noteMillis = 250;
    double amplitude = 0.4;
    int sampleRate = 22050;
    int channels = 2;
    int bits = 16;
};

inline Pcm pcm(const Melody& m) {
    Pcm p{m.sampleRate, m.channels, m.bits, {}};
    const double full = m.bits == 8 ? 127.0 : 32767.0;
    const std::int64_t perNote = static_cast<std::int64_t>(m.noteMillis) * m.sampleRate / 1000;
    const std::int64_t fade = std::max<std::int64_t>(1, m.sampleRate / 200);  // 5 ms
    for (int note : m.notes) {
        const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        for (std::int64_t i = 0; i < perNote; ++i) {
            const double edge = std::min<double>({1.0, double(i) / fade, double(perNote - 1 - i) / fade});
            const double x = note > 0 ? m.amplitude * edge *
                                            std::sin(2.0 * std::numbers::pi * f * double(i) / m.sampleRate)
                                      : 0.0;
            const int v = static_cast<int>(std::lround(x * full));
            for (int c = 0; c < m.channels; ++c) p.samples.push_back(v);
        }
    }
    return p;
}

inline double melodySeconds(const Melody& m) { return m.notes.size() * m.noteMillis / 1000.0; }

inline Bytes wave(const Pcm& p) {
    const int blockAlign = p.channels * p.bits / 8;
    Bytes fmt;
    putLe(fmt, 1, 2);  // PCM
    putLe(fmt, static_cast<std::uint32_t>(p.channels), 2);
    putLe(fmt, static_cast<std::uint32_t>(p.sampleRate), 4);
    putLe(fmt, static_cast<std::uint32_t>(p.sampleRate * blockAlign), 4);
    putLe(fmt, static_cast<std::uint32_t>(blockAlign), 2);
    putLe(fmt, static_cast<std::uint32_t>(p.bits), 2);

    Bytes data;
    for (int v : p.samples) {
        if (p.bits == 8)
            data.push_back(static_cast<std::uint8_t>(v + 128));  // WAVE 8-bit is unsigned
        else
            putLe(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
    }

    Bytes body;
    putText(body, "WAVE");
    append(body, riffChunk("fmt ", fmt));
    append(body, riffChunk("data", data));
    return riffChunk("RIFF", body);
}
inline Bytes wave(const Tone& t = {}) { return wave(pcm(t)); }
inline Bytes wave(const Melody& m) { return wave(pcm(m)); }

// The 80-bit IEEE extended number AIFF uses for its sample rate.
inline void putExtended(Bytes& b, std::uint32_t value) {
    if (value == 0) {
        b.insert(b.end(), 10, 0);
        return;
    }
    int exponent = 31;
    while (!(value & (1u << exponent))) --exponent;
    putBe(b, static_cast<std::uint32_t>(16383 + exponent), 2);
    const std::uint64_t mantissa = static_cast<std::uint64_t>(value) << (63 - exponent);
    putBe(b, static_cast<std::uint32_t>(mantissa >> 32), 4);
    putBe(b, static_cast<std::uint32_t>(mantissa), 4);
}

inline Bytes aiff(const Pcm& p) {
    Bytes comm;
    putBe(comm, static_cast<std::uint32_t>(p.channels), 2);
    putBe(comm, static_cast<std::uint32_t>(p.frames()), 4);
    putBe(comm, static_cast<std::uint32_t>(p.bits), 2);
    putExtended(comm, static_cast<std::uint32_t>(p.sampleRate));

    Bytes ssnd;
    putBe(ssnd, 0, 4);  // offset
    putBe(ssnd, 0, 4);  // block size
    for (int v : p.samples) {
        if (p.bits == 8)
            ssnd.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(v)));  // AIFF 8-bit is signed
        else
            putBe(ssnd, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
    }

    Bytes body;
    putText(body, "AIFF");
    append(body, iffChunk("COMM", comm));
    append(body, iffChunk("SSND", ssnd));
    return iffChunk("FORM", body);
}
inline Bytes aiff(const Tone& t = {}) { return aiff(pcm(t)); }

// ---- MIDI: standard MIDI files and RMI ------------------------------------

struct MidiTune {
    std::string trackName = "Test tune";  // raw bytes (Shift-JIS if the caller wants); "" writes no name
    std::vector<int> notes = {60, 64, 67, 72};  // played one after another
    int noteMillis = 125;                       // at 120 beats a minute with 480 ticks a beat
    int program = 0;                            // General MIDI instrument
    int format = 0;                             // 0: one track; 1: a conductor track and a note track
};

inline void putVarLen(Bytes& b, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while (v >>= 7) tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n) b.push_back(tmp[--n]);
}

inline Bytes midiTrackChunk(const Bytes& events) {
    Bytes c;
    putText(c, "MTrk");
    putBe(c, static_cast<std::uint32_t>(events.size() + 4), 4);
    append(c, events);
    const std::uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
    c.insert(c.end(), std::begin(end), std::end(end));
    return c;
}

// The seconds a tune lasts: notes play back to back.
inline double midiSeconds(const MidiTune& m) { return m.notes.size() * m.noteMillis / 1000.0; }

inline Bytes midi(const MidiTune& m = {}) {
    constexpr int division = 480;            // ticks per beat
    constexpr std::uint32_t tempo = 500000;  // microseconds per beat: 120 beats a minute
    const auto ticks = static_cast<std::uint32_t>(std::lround(m.noteMillis * 1000.0 * division / tempo));

    Bytes head;  // the track name first, so a reader finds it at the track's start
    if (!m.trackName.empty()) {
        head.push_back(0x00);
        head.push_back(0xFF);
        head.push_back(0x03);
        putVarLen(head, static_cast<std::uint32_t>(m.trackName.size()));
        putText(head, m.trackName);
    }
    const std::uint8_t setTempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    head.insert(head.end(), std::begin(setTempo), std::end(setTempo));

    Bytes notes;
    notes.push_back(0x00);
    notes.push_back(0xC0);
    notes.push_back(static_cast<std::uint8_t>(m.program));
    for (int n : m.notes) {
        notes.push_back(0x00);
        notes.push_back(0x90);
        notes.push_back(static_cast<std::uint8_t>(n));
        notes.push_back(100);
        putVarLen(notes, ticks);
        notes.push_back(0x80);
        notes.push_back(static_cast<std::uint8_t>(n));
        notes.push_back(64);
    }

    Bytes f;
    putText(f, "MThd");
    putBe(f, 6, 4);
    putBe(f, static_cast<std::uint32_t>(m.format), 2);
    putBe(f, m.format == 0 ? 1 : 2, 2);
    putBe(f, division, 2);
    if (m.format == 0) {
        append(head, notes);
        append(f, midiTrackChunk(head));
    } else {
        append(f, midiTrackChunk(head));
        append(f, midiTrackChunk(notes));
    }
    return f;
}

// A standard MIDI file wrapped in RIFF: form "RMID" with one "data" chunk.
inline Bytes rmi(const MidiTune& m = {}) {
    Bytes body;
    putText(body, "RMID");
    append(body, riffChunk("data", midi(m)));
    return riffChunk("RIFF", body);
}

// ---- MPEG audio ------------------------------------------------------------

// Silent MPEG-1 Layer I or II frames.
struct MpegFrames {
    int layer = 2;           // 1 or 2
    int bitrateKbps = 128;   // one of the MPEG-1 bit rates of that layer
    int sampleRate = 44100;  // 44100, 48000 or 32000
    bool mono = false;
    double seconds = 0.5;
};

inline int mpegBitrateIndex(int layer, int kbps) {
    static const int layer1[] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    static const int layer2[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    const int* table = layer == 1 ? layer1 : layer2;
    for (int i = 1; i < 15; ++i)
        if (table[i] == kbps) return i;
    return -1;
}

inline int mpegSamplesPerFrame(int layer) { return layer == 1 ? 384 : 1152; }

inline int mpegFrameCount(const MpegFrames& p) {
    const int spf = mpegSamplesPerFrame(p.layer);
    return static_cast<int>(std::ceil(p.seconds * p.sampleRate / spf));
}

// The play time of the frames mpegFrames() makes.
inline double mpegSeconds(const MpegFrames& p) {
    return static_cast<double>(mpegFrameCount(p)) * mpegSamplesPerFrame(p.layer) / p.sampleRate;
}

inline Bytes mpegFrames(const MpegFrames& p = {}) {
    const int bri = mpegBitrateIndex(p.layer, p.bitrateKbps);
    const int sri = p.sampleRate == 44100 ? 0 : p.sampleRate == 48000 ? 1 : p.sampleRate == 32000 ? 2 : -1;
    if (bri < 0 || sri < 0 || (p.layer != 1 && p.layer != 2)) return {};

    // A frame holds slots (4 bytes in Layer I, 1 in Layer II); at 44.1 kHz the
    // exact count is fractional, and encoders pad single frames by one slot so
    // that the bit rate comes out right on average.
    const std::int64_t num = static_cast<std::int64_t>(p.layer == 1 ? 12 : 144) * p.bitrateKbps * 1000;
    const int slotBytes = p.layer == 1 ? 4 : 1;
    std::int64_t rest = 0;

    Bytes out;
    const int frames = mpegFrameCount(p);
    for (int i = 0; i < frames; ++i) {
        rest += num % p.sampleRate;
        const bool pad = rest >= p.sampleRate;
        if (pad) rest -= p.sampleRate;
        const auto size = static_cast<std::size_t>((num / p.sampleRate + (pad ? 1 : 0)) * slotBytes);

        const std::size_t start = out.size();
        out.push_back(0xFF);
        // 111 sync, 11 MPEG-1, layer bits (11 = I, 10 = II), 1 = no CRC
        out.push_back(static_cast<std::uint8_t>(0xF0 | 0x08 | ((4 - p.layer) << 1) | 0x01));
        out.push_back(static_cast<std::uint8_t>((bri << 4) | (sri << 2) | (pad ? 0x02 : 0)));
        out.push_back(p.mono ? 0xC4 : 0x04);  // channel mode, "original" set
        out.resize(start + size, 0);          // all-zero bit allocation: silence
    }
    return out;
}

// A 128-byte ID3v1 tag appended to MPEG data. Text fields are raw bytes,
// cut at their field length.
struct Id3v1 {
    std::string title, artist, album, year, comment;
    int genre = 255;
};

inline Bytes withId3v1(Bytes mpeg, const Id3v1& t) {
    auto field = [&](const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            mpeg.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    };
    putText(mpeg, "TAG");
    field(t.title, 30);
    field(t.artist, 30);
    field(t.album, 30);
    field(t.year, 4);
    field(t.comment, 30);
    mpeg.push_back(static_cast<std::uint8_t>(t.genre));
    return mpeg;
}

// An ID3v2 tag of the given major version that holds frames: each an id
// (three letters in 2.2) and its body, with format flags in 2.3 and 2.4.
// The sizes are what a tagger writes: 24 bits in 2.2, 32 in 2.3, sync-safe
// in 2.4 and in the header. `padding` zero bytes follow the frames.
struct Id3v2Frame {
    std::string id;
    Bytes body;
    std::uint8_t formatFlags = 0;
};

inline void putSyncSafe(Bytes& b, std::size_t v) {
    for (int shift : {21, 14, 7, 0}) b.push_back(static_cast<std::uint8_t>((v >> shift) & 0x7F));
}

inline Bytes id3v2Tag(std::uint8_t version, const std::vector<Id3v2Frame>& frames, std::size_t padding = 32,
                      std::uint8_t flags = 0) {
    Bytes body;
    for (const Id3v2Frame& f : frames) {
        putText(body, f.id);
        if (version == 2) {
            putBe(body, static_cast<std::uint32_t>(f.body.size()), 3);
        } else if (version == 3) {
            putBe(body, static_cast<std::uint32_t>(f.body.size()), 4);
        } else {
            putSyncSafe(body, f.body.size());
        }
        if (version > 2) {
            body.push_back(0);
            body.push_back(f.formatFlags);
        }
        append(body, f.body);
    }
    body.resize(body.size() + padding, 0);
    Bytes b = {'I', 'D', '3', version, 0, flags};
    putSyncSafe(b, body.size());
    append(b, body);
    return b;
}

// A text frame's body: the encoding byte (0 ISO-8859-1, 1 UTF-16 with a
// byte-order mark, 2 UTF-16BE, 3 UTF-8), then the text's bytes.
inline Bytes textFrame(std::uint8_t encoding, const Bytes& text) {
    Bytes b = {encoding};
    append(b, text);
    return b;
}
inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes utf16(const std::u16string& s, bool bigEndian, bool bom) {
    Bytes b;
    if (bom) b = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
    for (char16_t c : s) {
        const std::uint8_t hi = static_cast<std::uint8_t>(c >> 8), lo = static_cast<std::uint8_t>(c & 0xFF);
        b.push_back(bigEndian ? hi : lo);
        b.push_back(bigEndian ? lo : hi);
    }
    return b;
}

// MPEG audio inside RIFF. The plain WAVE form has a 16-byte "fmt " chunk
// (format tag 0x55, or 0x50 for Layer I/II) and the "data" chunk. The form
// that common converters write adds the format's extra bytes, a "fact"
// sample count and a "LIST" chunk before the data, as ffmpeg's muxer does.
// The RMP3 form has the data chunk alone.
struct RiffMpeg {
    std::string form = "WAVE";  // or "RMP3"
    int formatTag = 0x55;
    bool converterChunks = false;
    int channels = 2;
    int sampleRate = 44100;
    int bitrateKbps = 128;
    std::uint32_t sampleCount = 0;  // for the "fact" chunk
};

inline Bytes riffMpeg(const Bytes& mpeg, const RiffMpeg& r = {}) {
    Bytes fmt;
    putLe(fmt, static_cast<std::uint32_t>(r.formatTag), 2);
    putLe(fmt, static_cast<std::uint32_t>(r.channels), 2);
    putLe(fmt, static_cast<std::uint32_t>(r.sampleRate), 4);
    putLe(fmt, static_cast<std::uint32_t>(r.bitrateKbps * 1000 / 8), 4);
    putLe(fmt, 1, 2);  // block align
    putLe(fmt, 0, 2);  // bits per sample
    if (r.converterChunks) {
        // MPEGLAYER3WAVEFORMAT's extra 12 bytes.
        putLe(fmt, 12, 2);
        putLe(fmt, 1, 2);  // id: MPEG
        putLe(fmt, 0, 4);  // flags
        putLe(fmt, static_cast<std::uint32_t>(144 * r.bitrateKbps * 1000 / r.sampleRate), 2);
        putLe(fmt, 1, 2);     // frames per block
        putLe(fmt, 1393, 2);  // codec delay
    }

    Bytes body;
    putText(body, r.form);
    if (r.form == "WAVE") append(body, riffChunk("fmt ", fmt));
    if (r.converterChunks) {
        Bytes fact;
        putLe(fact, r.sampleCount, 4);
        append(body, riffChunk("fact", fact));
        Bytes list;
        putText(list, "INFO");
        Bytes isft;
        putText(isft, "Lavf59.27.100");
        isft.push_back(0);
        append(list, riffChunk("ISFT", isft));
        append(body, riffChunk("LIST", list));
    }
    append(body, riffChunk("data", mpeg));
    return riffChunk("RIFF", body);
}

// ---- MP3 by the lame encoder -----------------------------------------------

struct Mp3Options {
    int bitrateKbps = 128;
    bool infoTag = true;  // lame's Xing/Info frame; false writes plain frames only (-t)
};

// Encodes a WAVE file's bytes with the `lame` program. Returns no bytes when
// it cannot.
inline Bytes mp3(const Bytes& waveFile, const Mp3Options& o = {}) {
    char dir[] = "/tmp/mivola-lame-XXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string in = std::string(dir) + "/in.wav";
    const std::string out = std::string(dir) + "/out.mp3";
    Bytes result;
    if (writeFile(in, waveFile)) {
        const std::string cmd = "lame --quiet --cbr -b " + std::to_string(o.bitrateKbps) +
                                (o.infoTag ? "" : " -t") + " '" + in + "' '" + out +
                                "' </dev/null 2>/dev/null";
        if (std::system(cmd.c_str()) == 0) result = readFile(out);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir);
    return result;
}
inline Bytes mp3(const Tone& t = {}, const Mp3Options& o = {}) { return mp3(wave(t), o); }
inline Bytes mp3(const Melody& m, const Mp3Options& o = {}) { return mp3(wave(m), o); }

}  // namespace mivola::fixtures
