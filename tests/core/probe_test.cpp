#include "core/audio/Probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../support/TempDir.h"
#include "core/text/Cp932.h"
#include "probe_fixtures.h"

using namespace mivola::audio;
using mivola::io::ByteSource;
using mivola::io::MemorySource;
using namespace fixtures;

namespace {

ProbeResult probeBytes(const Bytes& b, const std::string& name = "x.bin") {
    MemorySource src(b);
    return probe(src, name);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) append(b, p);
    return b;
}

// A source of a given length that holds a few bytes at its start and zeros
// after them, or fails when a read reaches failAt: files too large to make.
class FakeSource final : public ByteSource {
public:
    FakeSource(Bytes head, std::int64_t size, std::int64_t failAt = -1)
        : head_(std::move(head)), size_(size), failAt_(failAt) {}
    std::int64_t size() const override { return size_; }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override {
        std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), size_ - offset);
        if (failAt_ >= 0 && offset + n > failAt_) return -EIO;
        for (std::int64_t i = 0; i < n; ++i) {
            std::int64_t at = offset + i;
            out[static_cast<std::size_t>(i)] =
                at < static_cast<std::int64_t>(head_.size()) ? head_[static_cast<std::size_t>(at)] : 0;
        }
        return std::max<std::int64_t>(n, 0);
    }

private:
    Bytes head_;
    std::int64_t size_;
    std::int64_t failAt_;
};

struct Case {
    const char* name;
    Bytes data;
    int kind;
    int type;
    int seconds;
    std::array<int, 3> media;
};

}  // namespace

TEST(Probe, RecognisesEachKindWithItsTypeTimeAndMediaBytes) {
    const Bytes tag = id3("Title", "Artist", 17);
    Bytes strayTag = tag;  // "TAG" in the last three of the four bytes at length - 128
    strayTag.insert(strayTag.begin(), 'x');
    strayTag.pop_back();

    // clang-format off
    const Case cases[] = {
        // 16-bit stereo at 44.1 kHz: 176,400 bytes a second, ten seconds of data.
        {"wave 10 s", wave(44100, 16, 2, 1764000), KindWave, 10, 10, {44, 8, 2}},
        {"wave 22 kHz 8-bit mono", wave(22050, 8, 1, 22050 * 3 + 100), KindWave, 10, 3, {22, 4, 1}},
        {"wave without fmt", riff("WAVE", {chunk("data", Bytes(1000, 0))}), KindWave, 10, 0, {0, 0, 0}},
        // 128 kbit/s, 44.1 kHz, joint stereo: 8,000,000 / 128,000 = 62.5 s.
        {"mpeg-1 layer III 1 MB", mpeg({0xFF, 0xFB, 0x90, 0x64}, 1000000), KindMpeg, 52, 62, {44, 64, 1}},
        {"mpeg-1 layer II", mpeg({0xFF, 0xFD, 0x84, 0x00}, 128000), KindMpeg, 51, 8, {48, 64, 0}},
        {"mpeg-1 layer I", mpeg({0xFF, 0xFF, 0x18, 0x80}, 4000), KindMpeg, 50, 1, {32, 16, 2}},
        // MPEG-2 Layer III, 80 kbit/s (index 9), 22.05 kHz, single channel.
        {"mpeg-2 22.05 kHz", mpeg({0xFF, 0xF3, 0x90, 0xC4}, 100000), KindMpeg, 57, 10, {22, 40, 3}},
        // MPEG-2 Layer II, 64 kbit/s (index 8), 24 kHz, stereo.
        {"mpeg-2 24 kHz", mpeg({0xFF, 0xF5, 0x84, 0x00}, 80000), KindMpeg, 56, 10, {24, 32, 0}},
        // MPEG-2.5 has the version bit clear and counts as MPEG-2; 16 kHz code.
        {"mpeg-2.5", mpeg({0xFF, 0xE3, 0x98, 0x00}, 8000), KindMpeg, 57, 0, {16, 40, 0}},
        {"free format", mpeg({0xFF, 0xFB, 0x00, 0x64}, 50000), KindMpeg, 52, 0, {44, 0, 1}},
        {"bad bit-rate index", mpeg({0xFF, 0xFB, 0xF0, 0x64}, 50000), KindMpeg, 52, 0, {44, 0, 1}},
        {"frequency bits 11", mpeg({0xFF, 0xFB, 0x9C, 0x64}, 50000), KindMpeg, 52, 3, {0, 64, 1}},
        // The reserved layer: type code 0, but the kind stays and the file plays.
        {"reserved layer", mpeg({0xFF, 0xF9, 0x90, 0x64}, 50000), KindMpeg, 0, 0, {44, 0, 1}},
        {"exactly 128 bytes", mpeg({0xFF, 0xFB, 0x90, 0x64}, 128), KindMpeg, 52, 0, {44, 64, 1}},
        // Audio length is the file less its tag: 16,000 bytes at 128 kbit/s.
        {"tagged", withTag(mpeg({0xFF, 0xFB, 0x90, 0x64}, 16000), tag), KindTaggedMpeg, 62, 1, {44, 64, 1}},
        {"TAG one byte late", withTag(mpeg({0xFF, 0xFB, 0x90, 0x64}, 16000), strayTag), KindTaggedMpeg, 62, 1,
         {44, 64, 1}},
        {"mpeg-2 tagged", withTag(mpeg({0xFF, 0xF3, 0x90, 0xC4}, 10000), tag), KindTaggedMpeg, 67, 1,
         {22, 40, 3}},
        // An empty ID3v2 tag, then the frames: probed from the frame.
        {"id3v2 first", cat({Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, mpeg({0xFF, 0xFB, 0x90, 0x64}, 50000)}),
         KindMpeg, 52, 3, {44, 64, 1}},
        // MPEG inside RIFF: the data chunk's size is the audio length.
        {"mpeg-1 in riff",
         riff("WAVE", {chunk("fmt ", fmtBody(0x55, 2, 44100, 0)),
                       chunk("data", mpeg({0xFF, 0xFB, 0x90, 0x64}, 160000))}),
         KindRiffMpeg, 42, 10, {44, 64, 1}},
        {"mpeg-2 in riff", riff("WAVE", {chunk("data", mpeg({0xFF, 0xF3, 0x90, 0xC4}, 30000))}), KindRiffMpeg, 47, 3,
         {22, 40, 3}},
        {"midi in riff", riff("RMID", {chunk("data", midi(1, 2, 480, track()))}), KindRiffMidi, 21, 0, {2, 1, 0xE0}},
        // A WAVE form whose data holds a MIDI file is RIFF MIDI all the same.
        {"midi in riff wave", riff("WAVE", {chunk("data", midi(0, 1, 96, track()))}), KindRiffMidi, 20, 0, {1, 0, 96}},
        {"riff midi bad header", riff("RMID", {chunk("data", midi(1, 2, 480, track(), 7))}), KindRiffMidi, 29, 0,
         {0, 0, 0}},
        {"riff of another form", riff("AVI ", {chunk("LIST", Bytes(40, 0)), chunk("JUNK", Bytes(9, 0))}), KindNone, 0,
         0, {0, 0, 0}},
        {"riff data of another kind", riff("WAVE", {chunk("data", Bytes(100, 0x11))}), KindWave, 10, 0, {0, 0, 0}},
        {"R but no riff", cat({Bytes{'R', 'a', 'r', '!', 0x1A, 0x07, 0x00}, Bytes(200, 0x33)}), KindNone, 0, 0,
         {0, 0, 0}},
        // "M" and no chunk: walked to the end in steps of 8, a format 0 MIDI file.
        {"M and no chunk", cat({Bytes{'M', 'Z', 0x90, 0x00}, Bytes(997, 0x41)}), KindMidi, 30, 0, {0, 0, 0}},
        {"M alone", Bytes{'M'}, KindMidi, 30, 0, {0, 0, 0}},
        {"midi format 0", midi(0, 1, 480, track()), KindMidi, 30, 0, {1, 1, 0xE0}},
        {"midi 300 tracks", midi(1, 300, 0x0160, track()), KindMidi, 31, 0, {255, 1, 0x60}},
        {"midi format 2", midi(2, 3, 0xE728, track()), KindMidi, 32, 0, {3, 0xE7, 0x28}},
        {"midi format 1", midi(1, 4, 480, track()), KindMidi, 31, 0, {4, 1, 0xE0}},
        {"midi header length 7", midi(1, 4, 480, track(), 7), KindMidi, 39, 0, {0, 0, 0}},
        // Only the last byte of the length is looked at.
        {"midi header length 0x106", midi(0, 1, 480, track(), 0x106), KindMidi, 30, 0, {1, 1, 0xE0}},
        {"midi format 5", midi(5, 1, 480, track()), KindMidi, 35, 0, {1, 1, 0xE0}},
        // Format 30 would give 60, a tagged MP3's code: taken as a bad header.
        {"midi format 30", midi(30, 1, 480, track()), KindMidi, 39, 0, {1, 1, 0xE0}},
        {"aiff", aiff("AIFF", 4000), KindAiff, 70, 0, {0, 0, 0}},
        {"aifc", aiff("AIFC", 4000), KindNone, 0, 0, {0, 0, 0}},
        {"F but not FORM", Bytes{'F', 'O', 'O', 'D', 0, 0, 0, 0, 'A', 'I', 'F', 'F'}, KindNone, 0, 0, {0, 0, 0}},
        {"empty file", Bytes{}, KindNone, 0, 0, {0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeResult r = probeBytes(c.data, "song.bin");
        EXPECT_FALSE(r.error) << r.error->message();
        EXPECT_FALSE(r.syncNibble);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.entry.typeCode(), c.type);
        EXPECT_EQ(r.entry.seconds(), c.seconds);
        EXPECT_EQ(r.entry.media(0), c.media[0]);
        EXPECT_EQ(r.entry.media(1), c.media[1]);
        EXPECT_EQ(r.entry.media(2), c.media[2]);
        // What every entry of slot 0 carries, whatever the kind.
        EXPECT_EQ(r.entry.marker(), 'D');
        EXPECT_EQ(r.entry.checkByte(), c.data.empty() ? 0 : c.data[0]);
        EXPECT_EQ(r.entry.orderNumber(), 0);
        EXPECT_EQ(r.entry.size(), static_cast<std::int32_t>(c.data.size()));
        EXPECT_EQ(r.entry.position(), 0);
        EXPECT_EQ(r.entry.sourceName(), "song.bin");
        if (c.kind != KindTaggedMpeg) {
            EXPECT_EQ(r.tag, mivola::disk::Id3Tag::cleared());
            EXPECT_EQ(r.entry.title(), "");
        }
    }
}

TEST(Probe, TaggedFileLendsItsTitleAndArtistAndKeepsItsLastBytesAsTheTag) {
    Bytes tagBytes = id3("Title", "Artist", 200);
    tagBytes[3 + 29] = 'Z';  // a title of exactly 30 bytes, no zero after it
    Bytes file = withTag(mpeg({0xFF, 0xFB, 0x90, 0x64}, 5000), tagBytes);
    ProbeResult r = probeBytes(file);
    ASSERT_EQ(r.kind, KindTaggedMpeg);
    EXPECT_TRUE(std::equal(r.tag.raw.begin(), r.tag.raw.end(), file.end() - 128));
    EXPECT_TRUE(std::equal(r.entry.titleField().begin(), r.entry.titleField().end(), tagBytes.begin() + 3));
    EXPECT_TRUE(
        std::equal(r.entry.artistField().begin(), r.entry.artistField().end(), tagBytes.begin() + 33));
    EXPECT_EQ(r.tag.genre(), 200);  // kept as stored; only the editor shows it as 148
    EXPECT_EQ(r.audioLength, 5000);

    // A stray byte before "TAG": the last 128 bytes are taken unchanged.
    Bytes stray = tagBytes;
    stray.insert(stray.begin(), 0x77);
    stray.pop_back();
    r = probeBytes(withTag(mpeg({0xFF, 0xFB, 0x90, 0x64}, 5000), stray));
    EXPECT_EQ(r.kind, KindTaggedMpeg);
    EXPECT_EQ(r.tag.raw[0], 0x77);
    EXPECT_EQ(r.tag.raw[1], 'T');
}

TEST(Probe, MidiTrackNameIsTheFirstNameMetaEventOfTheFirstTrack) {
    Bytes sjis = mivola::text::encode("ピアノ");
    struct NameCase {
        const char* name;
        Bytes file;
        std::optional<std::string> expected;
    };
    Bytes named = {0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o'};
    Bytes japanese = {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(sjis.size())};
    append(japanese, sjis);
    // Other meta events are stepped over; the name after them counts.
    Bytes afterText = {0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xFF, 0x03, 0x02, 'A', 'B'};
    Bytes secondTrack = midi(1, 2, 480, track());
    putText(secondTrack, "MTrk");
    putBe(secondTrack, 9, 4);
    append(secondTrack, Bytes{0x00, 0xFF, 0x03, 0x05, 'L', 'a', 't', 'e', 'r'});
    // The length byte promises more than the file holds: the name is what is there.
    Bytes cut = midi(0, 1, 480, Bytes{0x00, 0xFF, 0x03, 0x20, 'A', 'b'});

    const NameCase cases[] = {
        {"ascii", midi(0, 1, 480, track(named)), "Piano"},
        {"shift-jis", midi(0, 1, 480, track(japanese)), "ピアノ"},
        {"after another meta event", midi(0, 1, 480, track(afterText)), "AB"},
        {"empty name", midi(0, 1, 480, track(Bytes{0x00, 0xFF, 0x03, 0x00})), std::nullopt},
        {"end of track first",
         midi(0, 1, 480, track(Bytes{0x00, 0xFF, 0x2F, 0x00, 0x00, 0xFF, 0x03, 0x01, 'X'})), std::nullopt},
        {"only the first track", secondTrack, std::nullopt},
        {"header length 7", midi(0, 1, 480, track(named), 7), std::nullopt},
        {"name cut by the end", cut, "Ab"},
        {"inside riff", riff("RMID", {chunk("data", midi(0, 1, 480, track(named)))}), "Piano"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeResult r = probeBytes(c.file);
        EXPECT_TRUE(mivola::disk::type::isMidi(r.entry.typeCode()));
        EXPECT_EQ(r.midiName, c.expected);
    }
}

TEST(Probe, RiffWalkTakesChunksWithoutPadAndStopsAtNegativeSizes) {
    // An odd-sized chunk: the next one starts right after its data, so a
    // reader that adds a pad byte would miss the "fmt " chunk.
    Bytes odd = riff("WAVE", {chunk("junk", Bytes(3, 0)), chunk("fmt ", fmtBody(1, 2, 44100, 16)),
                              chunk("data", Bytes(176400, 0))});
    ProbeResult r = probeBytes(odd);
    EXPECT_EQ(r.entry.seconds(), 1);
    EXPECT_EQ(r.entry.media(0), 44);

    // A negative size ends the walk: the data chunk after it is never seen.
    Bytes negative = riff("WAVE", {chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunkHead("LIST", 0x80000000u),
                                   chunk("data", Bytes(176400, 0))});
    r = probeBytes(negative);
    EXPECT_EQ(r.kind, KindWave);
    EXPECT_EQ(r.audioLength, 0);
    EXPECT_EQ(r.entry.seconds(), 0);
    EXPECT_EQ(r.entry.media(1), 8);

    // A stream that never filled in its data size (0xFFFFFFFF) has no time,
    // never a negative one.
    Bytes streamed = riff("WAVE", {chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunkHead("data", 0xFFFFFFFFu)});
    append(streamed, Bytes(1000, 0));
    r = probeBytes(streamed);
    EXPECT_EQ(r.kind, KindWave);
    EXPECT_EQ(r.entry.seconds(), 0);
    Bytes streamedMpeg = riff("WAVE", {chunkHead("data", 0xFFF0BDC0u)});  // -1,000,000
    append(streamedMpeg, mpeg({0xFF, 0xFB, 0x90, 0x64}, 1000));
    r = probeBytes(streamedMpeg);
    EXPECT_EQ(r.entry.typeCode(), 42);
    EXPECT_EQ(r.entry.seconds(), 0);
}

TEST(Probe, TimesAndMediaBytesThatDoNotFitAreNotWrapped) {
    // 40,000 seconds do not fit the 16-bit field.
    Bytes longWave = riff("WAVE", {chunk("fmt ", fmtBody(1, 1, 1000, 8)), chunkHead("data", 40000000)});
    EXPECT_EQ(probeBytes(longWave).entry.seconds(), 0);
    // 384 kHz, 24 bits, 300 channels.
    Bytes wide = riff("WAVE", {chunk("fmt ", fmtBody(1, 300, 384000, 24)), chunk("data", Bytes(10, 0))});
    ProbeResult r = probeBytes(wide);
    EXPECT_EQ(r.entry.media(0), 255);
    EXPECT_EQ(r.entry.media(1), 12);
    EXPECT_EQ(r.entry.media(2), 255);

    // The MPEG product (audio length x 8) is 32-bit: at 300 MB it does not fit.
    FakeSource big({0xFF, 0xFB, 0x90, 0x64}, 300000000);
    r = probe(big, "big.mp3");
    EXPECT_EQ(r.entry.typeCode(), 52);
    EXPECT_EQ(r.entry.size(), 300000000);
    EXPECT_EQ(r.entry.seconds(), 0);
    // At 8 kbit/s, 40 MB are 40,000 seconds: past the field, so 0.
    FakeSource slow({0xFF, 0xF3, 0x10, 0xC0}, 40000000);
    EXPECT_EQ(probe(slow, "slow.mp3").entry.seconds(), 0);
    FakeSource fits({0xFF, 0xF3, 0x10, 0xC0}, 30000000);
    EXPECT_EQ(probe(fits, "slow.mp3").entry.seconds(), 30000);
}

TEST(Probe, FailedSyncCheckNamesTheFourBitsAndRecognisesNothing) {
    const std::pair<Bytes, char> cases[] = {
        {mpeg({0xFF, 0xC3, 0x90, 0x64}, 1000), 'C'},
        {mpeg({0xFF, 0x00, 0x00, 0x00}, 1000), '0'},
        {mpeg({0xFF, 0xDB, 0x90, 0x64}, 1000), 'D'},
        {riff("WAVE", {chunk("data", mpeg({0xFF, 0xAB, 0x90, 0x64}, 1000))}), 'A'},
    };
    for (const auto& [file, digit] : cases) {
        ProbeResult r = probeBytes(file);
        EXPECT_EQ(r.kind, KindNone);
        EXPECT_FALSE(r.recognised());
        EXPECT_EQ(r.entry.typeCode(), 0);
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.syncMessage(), std::string("MPEG Audio ファイルではありません！　　　") + digit);
    }
    EXPECT_EQ(probeBytes(mpeg({0xFF, 0xFB, 0x90, 0x64}, 1000)).syncMessage(), "");
}

TEST(Probe, ReadFailuresGiveThePositionFromOneTheNumberAndTheDescription) {
    // Shorter than a tag: the read at length - 128 lies before the start.
    ProbeResult r = probeBytes(mpeg({0xFF, 0xFB, 0x90, 0x64}, 127));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.kind, KindNone);
    EXPECT_EQ(r.error->message(), "0-0-1001 Read position before the start of the file");
    EXPECT_EQ(r.error->number, faultNumber(ProbeFault::ReadBeforeStart));
    EXPECT_EQ(probeBytes(mpeg({0xFF, 0xFB, 0x90, 0x64}, 20)).error->position, -107);
    // Nothing was stored in slot 0 before the failure.
    EXPECT_EQ(r.entry, mivola::disk::TrackEntry{});

    // A chunk size that carries the position past 32 bits.
    Bytes huge = riff("WAVE", {chunkHead("JUNK", 0x7FFFFFF0u)});
    append(huge, Bytes(100, 0));
    r = probeBytes(huge);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->number, faultNumber(ProbeFault::Overflow));
    EXPECT_EQ(r.error->message(), "13-0-1002 Arithmetic overflow");

    // A file beyond 32 bits is refused before anything is read.
    FakeSource giant({0xFF, 0xFB, 0x90, 0x64}, 3000000000LL);
    r = probe(giant, "giant.mp3");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->number, faultNumber(ProbeFault::Overflow));

    // The system's failure keeps its errno and text.
    FakeSource failing({0xFF, 0xFB, 0x90, 0x64}, 100000, 50000);
    r = probe(failing, "bad.mp3");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.kind, KindNone);
    EXPECT_EQ(r.error->number, EIO);
    EXPECT_EQ(r.error->message(), std::to_string(100000 - 128 + 1) + "-0-5 " + std::strerror(EIO));
}

TEST(Probe, ReadFileProbesFilesAndReportsThoseItCannotOpen) {
    mivola::fixtures::TempDir dir;
    Bytes file = withTag(mpeg({0xFF, 0xFB, 0x90, 0x64}, 16000), id3("T", "A", 1));
    std::string path = dir.write("曲.mp3", file);
    ProbeResult r = probeFile(path, "曲.mp3");
    ProbeResult m = probeBytes(file, "曲.mp3");
    EXPECT_EQ(r.kind, KindTaggedMpeg);
    EXPECT_EQ(r.entry, m.entry);
    EXPECT_EQ(r.tag, m.tag);
    // The source name holds the name's CP932 bytes, zero after them.
    Bytes name = mivola::text::encode("曲.mp3");
    EXPECT_TRUE(std::equal(name.begin(), name.end(), r.entry.raw.begin() + 77));
    EXPECT_EQ(r.entry.raw[77 + name.size()], 0);

    ProbeResult missing = probeFile(dir.file("none.mp3"), "none.mp3");
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->message(), std::string("1-0-2 ") + std::strerror(ENOENT));
    ProbeResult folder = probeFile(dir.path(), "d");
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->number, EISDIR);

    // A pipe is probed as no bytes: nothing waits for a writer.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProbeResult piped = probeFile(fifo, "pipe");
    EXPECT_FALSE(piped.error);
    EXPECT_EQ(piped.kind, KindNone);
    EXPECT_EQ(piped.fileLength, 0);

    // An empty path probes nothing.
    ProbeResult none = probeFile("", "");
    EXPECT_FALSE(none.error);
    EXPECT_EQ(none.kind, KindNone);
}

TEST(Probe, BitRateTables) {
    struct Rate {
        int version, layer, index, kbps;
    };
    const Rate rates[] = {
        {1, 3, 9, 128},
        {2, 3, 9, 80},
        {1, 1, 14, 448},
        {1, 2, 14, 384},
        {1, 3, 14, 320},
        {2, 1, 14, 256},
        {2, 2, 14, 160},
        {1, 3, 1, 32},
        {2, 2, 1, 8},
        {1, 2, 10, 192},
        {2, 1, 9, 144},
        {1, 3, 0, 0},
        {1, 3, 15, 0},
        {2, 2, 15, 0},
        {1, 4, 9, 0},
        {2, 4, 9, 0},
        // MPEG 2.5 shares MPEG-2's rows; no other version has a table.
        {25, 1, 14, 256},
        {25, 3, 9, 80},
        {3, 3, 9, 0},
        {0, 1, 14, 0},
    };
    for (const Rate& r : rates) {
        EXPECT_EQ(mpegBitRate(r.version, r.layer, r.index), r.kbps)
            << r.version << " " << r.layer << " " << r.index;
    }
}

TEST(Probe, PictureIndexes) {
    const std::pair<int, int> pictures[] = {
        {0, 0},  {10, 1}, {20, 7}, {22, 7}, {29, 0}, {23, 0}, {30, 2}, {32, 2}, {39, 0}, {35, 0},
        {40, 4}, {42, 4}, {45, 4}, {47, 4}, {43, 0}, {50, 6}, {51, 5}, {52, 3}, {55, 6}, {56, 5},
        {57, 3}, {60, 6}, {61, 5}, {62, 3}, {65, 6}, {66, 5}, {67, 3}, {70, 8}, {53, 0}, {255, 0},
    };
    for (auto [code, picture] : pictures) EXPECT_EQ(pictureIndex(code), picture) << code;
}

// Files as today's encoders and taggers write them: an ID3v2 tag in front,
// a Xing/Info or VBRI header in the first frame.
TEST(Probe, Id3v2TaggedMpegIsProbedFromTheFirstFrameAfterItsTags) {
    const std::array<std::uint8_t, 4> l3 = {0xFF, 0xFB, 0x90, 0x64};  // 128 kbit/s, 44.1 kHz, joint stereo
    const Bytes audio = mpeg(l3, 160000);                             // 10 s at 128 kbit/s
    const Bytes v1 = id3("Title", "Artist", 17);
    struct TagCase {
        const char* name;
        Bytes file;
        int kind, type, seconds;
        std::int64_t audioOffset, audioLength;
    };
    // clang-format off
    const TagCase cases[] = {
        {"v2.3 with padding", cat({id3v2(3, 2000), audio}), KindMpeg, 52, 10, 2010, 160000},
        {"v2.4 with footer", cat({id3v2(4, 300, true), audio}), KindMpeg, 52, 10, 320, 160000},
        {"v2.2", cat({id3v2(2, 64), audio}), KindMpeg, 52, 10, 74, 160000},
        {"v2.3 and ID3v1", cat({id3v2(3, 1000), audio, v1}), KindTaggedMpeg, 62, 10, 1010, 160000},
        // A tagger that left the old tag behind the new one.
        {"two tags", cat({id3v2(4, 100), id3v2(3, 50), audio}), KindMpeg, 52, 10, 170, 160000},
        {"mpeg-2 layer III", cat({id3v2(3, 100), mpeg({0xFF, 0xF3, 0x90, 0xC4}, 100000)}), KindMpeg, 57, 10,
         110, 100000},
    };
    // clang-format on
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeResult r = probeBytes(c.file, "song.mp3");
        EXPECT_FALSE(r.error);
        EXPECT_FALSE(r.syncNibble);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.entry.typeCode(), c.type);
        EXPECT_EQ(r.entry.seconds(), c.seconds);
        EXPECT_EQ(r.frameOffset, c.audioOffset);
        EXPECT_EQ(r.audioLength, c.audioLength);
        // The disk keeps the whole file, so its check byte is the "I".
        EXPECT_EQ(r.entry.checkByte(), 'I');
        EXPECT_EQ(r.entry.size(), static_cast<std::int32_t>(c.file.size()));
        EXPECT_EQ(r.frameHeader[0], 0xFF);
        if (c.kind == KindTaggedMpeg) {
            EXPECT_EQ(r.entry.title(), "Title");
            EXPECT_EQ(r.entry.artist(), "Artist");
            EXPECT_TRUE(std::equal(r.tag.raw.begin(), r.tag.raw.end(), c.file.end() - 128));
        }
    }
}

TEST(Probe, AnId3v2TagWithoutAFrameAfterItIsNotRecognisedSilently) {
    const Bytes audio = mpeg({0xFF, 0xFB, 0x90, 0x64}, 20000);
    Bytes badSize = id3v2(3, 100);
    badSize[8] = 0x80;  // not sync-safe
    Bytes v5 = id3v2(3, 100);
    v5[3] = 5;
    Bytes v23Footer = id3v2(3, 100);
    v23Footer[5] = 0x10;  // no footer before 2.4: the frame is looked for right after the body
    const Bytes cut = id3v2(3, 100);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"text after the tag", cat({id3v2(3, 100), Bytes(5000, 'x')})},
        {"zeros after the tag", cat({id3v2(3, 100), Bytes(3, 0), audio})},
        {"sync without a valid header", cat({id3v2(3, 100), mpeg({0xFF, 0xFF, 0xFC, 0x00}, 5000)})},
        {"the tag runs past the end", Bytes(cut.begin(), cut.begin() + 60)},
        {"size not sync-safe", cat({badSize, audio})},
        {"version 5", cat({v5, audio})},
        {"footer flag of a 2.3 tag", cat({v23Footer, Bytes(10, 'x'), audio})},
        {"I alone", Bytes{'I'}},
        {"ID3 alone", Bytes{'I', 'D', '3'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeResult r = probeBytes(c.file);
        EXPECT_EQ(r.kind, KindNone);
        EXPECT_EQ(r.entry.typeCode(), 0);
        EXPECT_FALSE(r.error);
        EXPECT_FALSE(r.syncNibble);  // no message
    }
}

TEST(Probe, AnEncodersFrameCountGivesThePlayTime) {
    const std::array<std::uint8_t, 4> stereo = {0xFF, 0xFB, 0x90, 0x64};  // MPEG-1 L III 128k 44.1 kHz
    const std::array<std::uint8_t, 4> mono = {0xFF, 0xFB, 0x90, 0xC4};
    const std::array<std::uint8_t, 4> mpeg2 = {0xFF, 0xF3, 0x90, 0xC4};   // MPEG-2 L III 22.05 kHz mono
    const std::array<std::uint8_t, 4> crc = {0xFF, 0xFA, 0x90, 0x64};     // protected by a CRC
    const std::array<std::uint8_t, 4> layer2 = {0xFF, 0xFD, 0x84, 0x00};  // MPEG-1 L II 64k 48 kHz
    struct CountCase {
        const char* name;
        Bytes file;
        int seconds;
    };
    // A VBR file of 1 MB whose first frame says 128 kbit/s: the bit rate
    // would give 62 s, its 10 000 frames of 1152 samples at 44.1 kHz give
    // 261.2 s.
    // clang-format off
    const CountCase cases[] = {
        {"Xing, MPEG-1 stereo", countedFrames(stereo, 1000000, 36, "Xing", 10000), 261},
        {"Info, MPEG-1 mono", countedFrames(mono, 1000000, 21, "Info", 10000), 261},
        {"Xing after a CRC", countedFrames(crc, 1000000, 38, "Xing", 10000), 261},
        {"Xing, MPEG-2 mono: 576 samples a frame", countedFrames(mpeg2, 100000, 13, "Xing", 3828), 99},
        {"VBRI", countedFrames(stereo, 1000000, 36, "VBRI", 2000), 52},
        {"Xing in layer II", countedFrames(layer2, 128000, 36, "Info", 400), 9},
        {"Xing behind ID3v2", cat({id3v2(4, 500), countedFrames(stereo, 1000000, 36, "Xing", 10000)}), 261},
        {"Xing inside RIFF", riff("WAVE", {chunk("fmt ", fmtBody(0x55, 2, 44100, 0)),
                                           chunk("data", countedFrames(stereo, 100000, 36, "Xing", 1000))}), 26},
        // No count: the bit rate as before.
        {"Xing without the frames flag", countedFrames(stereo, 1000000, 36, "Xing", 10000, 0x0E), 62},
        {"Xing with a count of 0", countedFrames(stereo, 1000000, 36, "Xing", 0), 62},
        {"Xing in the wrong place", countedFrames(stereo, 1000000, 21, "Xing", 10000), 62},
        // 40 000 000 frames: the time does not fit the field and stays 0.
        {"count beyond 16 bits of seconds", countedFrames(stereo, 1000000, 36, "Xing", 40000000), 0},
    };
    // clang-format on
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeResult r = probeBytes(c.file);
        ASSERT_TRUE(r.recognised());
        EXPECT_EQ(r.entry.seconds(), c.seconds);
    }
}
