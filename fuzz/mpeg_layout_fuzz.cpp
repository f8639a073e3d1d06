// libFuzzer target for the MPEG layout finder: any bytes, read from memory,
// and the same bytes from a source that fails part way. Besides the
// sanitizers' findings it stops on a layout the player could not use (audio
// outside the file, a first frame that is no frame header) and on a first
// frame that the probe reads differently (another layer or bit rate), since
// the directory and the player must agree about the same file.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "../tests/support/AudioFixtures.h"
#include "core/audio/MpegLayout.h"
#include "core/audio/Probe.h"

using namespace mivola::audio;
using mivola::io::ByteSource;
using mivola::io::MemorySource;
namespace fx = mivola::fixtures;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "mpeg_layout_fuzz: %s\n", what);
        std::abort();
    }
}

// The input's bytes, but every read that reaches failAt fails with EIO.
class FailingSource final : public ByteSource {
public:
    FailingSource(std::span<const std::uint8_t> data, std::int64_t failAt) : mem_(data), failAt_(failAt) {}
    std::int64_t size() const override { return mem_.size(); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override {
        if (offset + static_cast<std::int64_t>(out.size()) > failAt_) return -EIO;
        return mem_.readAt(offset, out);
    }

private:
    MemorySource mem_;
    std::int64_t failAt_;
};

// Frames of a given header, each frameBytes long, the rest zero.
fx::Bytes frames(std::uint8_t b1, std::uint8_t b2, std::size_t frameBytes, int count) {
    fx::Bytes out;
    for (int i = 0; i < count; ++i) {
        const std::size_t start = out.size();
        out.insert(out.end(), {0xFF, b1, b2, 0x00});
        out.resize(start + frameBytes, 0);
    }
    return out;
}

void writeSeed(const std::string& dir, const char* name, const fx::Bytes& b) {
    fx::writeFile(dir + "/" + name, b);
}

void writeSeeds(const std::string& dir) {
    fx::MpegFrames l2;
    l2.seconds = 0.1;
    fx::MpegFrames l1 = l2;
    l1.layer = 1;
    l1.sampleRate = 32000;
    const fx::Bytes layer2 = fx::mpegFrames(l2);
    writeSeed(dir, "layer2", layer2);
    writeSeed(dir, "layer1", fx::mpegFrames(l1));
    writeSeed(dir, "layer3", frames(0xFB, 0x90, 417, 4));
    writeSeed(dir, "mpeg2", frames(0xF3, 0x80, 208, 4));
    writeSeed(dir, "mpeg25", frames(0xE3, 0x40, 208, 4));
    writeSeed(dir, "id3v1", fx::withId3v1(layer2, {}));
    fx::Bytes id3v2 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    id3v2.resize(30, 0);
    fx::append(id3v2, layer2);
    writeSeed(dir, "id3v2", id3v2);
    fx::RiffMpeg converter;
    converter.converterChunks = true;
    writeSeed(dir, "riffwave", fx::riffMpeg(layer2, converter));
    fx::RiffMpeg rmp3;
    rmp3.form = "RMP3";
    writeSeed(dir, "rmp3", fx::riffMpeg(layer2, rmp3));
}

// What every layout found must satisfy, whatever the bytes.
void checkLayout(const MpegLayout& l, std::span<const std::uint8_t> data) {
    const auto size = static_cast<std::int64_t>(data.size());
    check(l.begin >= 0 && l.begin + 4 <= size, "the first frame lies outside the file");
    check(l.begin <= l.end && l.end <= size, "the audio's end lies outside the file or before its start");
    const auto h = parseMpegFrameHeader(data.subspan(static_cast<std::size_t>(l.begin)).first<4>());
    check(h.has_value(), "the first frame has no valid header");
    check(h->version == l.first.version && h->layer == l.first.layer && h->bitrate == l.first.bitrate &&
              h->sampleRate == l.first.sampleRate,
          "the first frame is not the header at begin");
    check(l.first.layer >= 1 && l.first.layer <= 3, "layer");
    check(l.first.version == 1 || l.first.version == 2 || l.first.version == 25, "version");
    check(l.first.sampleRate > 0 && l.first.bitrate >= 0 && l.first.frameBytes() >= 0, "rates");
    const double seconds = l.estimatedSeconds();
    check(std::isfinite(seconds) && seconds >= 0, "play time");
    check(l.insideRiff == (size >= 12 && std::equal(data.begin(), data.begin() + 4, "RIFF")),
          "inside RIFF without a RIFF file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const MemorySource src(bytes);
    const auto layout = findMpegLayout(src);
    if (layout) {
        checkLayout(*layout, bytes);
        // A plain MPEG file from its first byte: the probe reads the same
        // header for the directory and must see the same layer and bit rate.
        if (!layout->insideRiff && layout->begin == 0) {
            const ProbeResult r = probe(src, "fuzz.mp3");
            if (!r.error && !r.syncNibble) {
                const int code = r.entry.typeCode();
                check(code >= 50 && code <= 67 && code % 5 == layout->first.layer - 1,
                      "the probe reads another layer");
                check(r.entry.media(1) == layout->first.bitrate / 2000, "the probe reads another bit rate");
            }
        }
    }

    // The same bytes with reads failing from some point on: no layout may
    // come from bytes that were never read.
    if (size > 0) {
        const FailingSource failing(bytes, data[size - 1] * static_cast<std::int64_t>(size) / 256);
        if (const auto l = findMpegLayout(failing)) checkLayout(*l, bytes);
    }
    return 0;
}
