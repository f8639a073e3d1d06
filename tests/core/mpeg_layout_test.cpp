// Finding the MPEG audio in a file: the player's duration estimate and its
// own feed for MPEG inside RIFF rest on it.
#include <gtest/gtest.h>

#include "../support/AudioFixtures.h"
#include "core/audio/MpegLayout.h"

namespace fx = mivola::fixtures;
using namespace mivola::audio;

namespace {

// Wraps the bytes in a memory source so each case runs findMpegLayout on exactly this buffer; an
// empty optional means no MPEG audio was found.
std::optional<MpegLayout> layoutOf(const fx::Bytes& b) {
    const mivola::io::MemorySource src(b);
    return findMpegLayout(src);
}

// Builds an ID3v2.3 tag of bodySize zero bytes behind its 10-byte header, so audio appended after
// it starts at 10 + bodySize; for 300 that is 310, the begin the ID3v2 case expects.
fx::Bytes id3v2(std::size_t bodySize) {
    fx::Bytes b = {'I', 'D', '3', 3, 0, 0};
    // Sync-safe size: 7 bits per byte, most significant first, so 300 becomes 0, 0, 2, 44.
    for (int shift : {21, 14, 7, 0}) b.push_back(static_cast<std::uint8_t>((bodySize >> shift) & 0x7F));
    b.resize(10 + bodySize, 0);
    return b;
}

TEST(MpegLayout, FindsTheAudioAndEstimatesItsPlayTime) {
    fx::MpegFrames l2;  // 44.1 kHz: padded and unpadded frames alternate
    l2.seconds = 2.0;
    fx::MpegFrames l1 = l2;
    l1.layer = 1;
    l1.sampleRate = 32000;
    l1.bitrateKbps = 448;
    const fx::Bytes frames2 = fx::mpegFrames(l2);
    const auto n = static_cast<std::int64_t>(frames2.size());

    fx::Bytes behindId3v2 = id3v2(300);
    fx::append(behindId3v2, frames2);
    fx::RiffMpeg converter;
    converter.converterChunks = true;
    converter.formatTag = 0x50;
    // One extra byte makes the data odd-sized, so the RIFF case also checks that the end counts
    // that byte but not the pad byte after it.
    fx::Bytes odd = frames2;
    odd.push_back(0);
    fx::RiffMpeg rmp3;
    rmp3.form = "RMP3";
    const fx::Bytes inRiff = fx::riffMpeg(odd, converter);
    // The data sits last in the file, so its start is the file size less the data and, for odd
    // data, one pad byte.
    const auto dataAt = static_cast<std::int64_t>(inRiff.size() - odd.size() - odd.size() % 2);  // pad byte

    struct Case {
        const char* name;
        fx::Bytes bytes;
        bool riff;
        std::int64_t begin, end;
        double seconds;
    } cases[] = {
        {"layer II", frames2, false, 0, n, fx::mpegSeconds(l2)},
        {"layer I", fx::mpegFrames(l1), false, 0, static_cast<std::int64_t>(fx::mpegFrames(l1).size()),
         fx::mpegSeconds(l1)},
        {"ID3v1 tag at the end", fx::withId3v1(frames2, {}), false, 0, n, fx::mpegSeconds(l2)},
        {"ID3v2 tag in front", behindId3v2, false, 310, 310 + n, fx::mpegSeconds(l2)},
        {"RIFF WAVE with converter chunks", inRiff, true, dataAt, dataAt + n + 1, fx::mpegSeconds(l2)},
        {"RIFF RMP3", fx::riffMpeg(frames2, rmp3), true, 20, 20 + n, fx::mpegSeconds(l2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto l = layoutOf(c.bytes);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->insideRiff, c.riff);
        EXPECT_EQ(l->begin, c.begin);
        EXPECT_EQ(l->end, c.end);
        // The estimate only has to land within 0.01 seconds of the fixture's own figure.
        EXPECT_NEAR(l->estimatedSeconds(), c.seconds, 0.01);
    }
}

TEST(MpegLayout, OtherFilesHaveNone) {
    fx::Bytes chance = {0xFF, 0xFB, 0x90, 0x00};  // one frame header, then no second where it should be
    // The filler is 0x55, so where this 417-byte frame ends no second header follows, and a lone
    // sync is not taken as audio.
    chance.resize(2000, 0x55);
    fx::Tone tone;
    tone.seconds = 0.05;
    struct Case {
        const char* name;
        fx::Bytes bytes;
    } cases[] = {
        {"PCM WAVE", fx::wave(tone)},
        {"MIDI", fx::midi()},
        {"RMI", fx::rmi()},
        {"AIFF", fx::aiff(tone)},
        {"a chance sync", chance},
        {"too short", {0xFF, 0xFB}},
        {"RIFF without data", fx::riffChunk("RIFF", {'W', 'A', 'V', 'E'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(layoutOf(c.bytes).has_value());
    }
}

TEST(MpegLayout, FrameHeaders) {
    struct Case {
        std::uint8_t b[4];
        int version, layer, bitrate, sampleRate, frameBytes;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, 1, 3, 128000, 44100, 417},
        {{0xFF, 0xFB, 0x92, 0x00}, 1, 3, 128000, 44100, 418},  // padded
        {{0xFF, 0xFD, 0x84, 0x00}, 1, 2, 128000, 48000, 384},
        {{0xFF, 0xFF, 0x48, 0x00}, 1, 1, 128000, 32000, 192},
        {{0xFF, 0xF3, 0x80, 0x00}, 2, 3, 64000, 22050, 208},   // MPEG-2 Layer III frames are half as long
        {{0xFF, 0xE3, 0x40, 0x00}, 25, 3, 32000, 11025, 208},  // MPEG 2.5
        {{0xFF, 0xFB, 0x00, 0x00}, 1, 3, 0, 44100, 0},         // free format: no estimate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.b[1]) << " " << int(c.b[2]));
        const auto h = parseMpegFrameHeader(c.b);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->bitrate, c.bitrate);
        EXPECT_EQ(h->sampleRate, c.sampleRate);
        EXPECT_EQ(h->frameBytes(), c.frameBytes);
    }
    // Each row changes one field of the valid 0xFF 0xFB 0x90 header to a reserved or missing
    // value, and must yield no header at all.
    const std::uint8_t invalid[][4] = {
        {0xFF, 0xEB, 0x90, 0x00},  // reserved version
        {0xFF, 0xF9, 0x90, 0x00},  // reserved layer
        {0xFF, 0xFB, 0xF0, 0x00},  // bit-rate index 15
        {0xFF, 0xFB, 0x9C, 0x00},  // reserved sample rate
        {0xFE, 0xFB, 0x90, 0x00},  // no sync
    };
    for (const auto& b : invalid) EXPECT_FALSE(parseMpegFrameHeader(b).has_value());
}

}  // namespace
