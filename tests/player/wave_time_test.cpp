// mivola-disk gives a PCM WAVE file the play time its header tells, without
// starting GStreamer; the windows' player and the tool's GStreamer road read
// the same file to the same seconds. Checked against GStreamer itself here,
// on the edges: halves of a second (which round to even), partial frames, a
// pad byte, a data chunk longer than the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "../support/AudioFixtures.h"
#include "core/audio/WaveLayout.h"
#include "core/io/ByteSource.h"
#include "core/util/Util.h"
#include "media/PlayTime.h"

namespace fx = mivola::fixtures;
namespace audio = mivola::audio;

namespace {

struct Header {
    int channels, rate, bits;
    std::int64_t declared;  // the data chunk's size field
    std::int64_t present;   // the bytes of it the file holds
    int blockAlign = 0;     // 0: channels x bytes per sample
    int bytesPerSecond = 0; // 0: rate x block
};

fx::Bytes waveFile(const Header& h) {
    const int block = h.blockAlign ? h.blockAlign : h.channels * h.bits / 8;
    fx::Bytes b;
    fx::putText(b, "RIFF");
    fx::putLe(b, static_cast<std::uint32_t>(36 + h.declared), 4);
    fx::putText(b, "WAVEfmt ");
    fx::putLe(b, 16, 4);
    fx::putLe(b, 1, 2);
    fx::putLe(b, static_cast<std::uint32_t>(h.channels), 2);
    fx::putLe(b, static_cast<std::uint32_t>(h.rate), 4);
    fx::putLe(b, static_cast<std::uint32_t>(h.bytesPerSecond ? h.bytesPerSecond : h.rate * block), 4);
    fx::putLe(b, static_cast<std::uint32_t>(block), 2);
    fx::putLe(b, static_cast<std::uint32_t>(h.bits), 2);
    fx::putText(b, "data");
    fx::putLe(b, static_cast<std::uint32_t>(h.declared), 4);
    for (std::int64_t i = 0; i < h.present; ++i) b.push_back(static_cast<std::uint8_t>(h.bits == 8 ? 128 : 0));
    if (h.present == h.declared && h.declared % 2 == 1) b.push_back(0);  // the pad byte
    return b;
}

}  // namespace

TEST(WaveTime, TheHeaderGivesGStreamersSeconds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Header> cases = {
        {1, 8000, 8, 20000, 20000},           // 2.5 s exactly: to even, 2
        {1, 8000, 8, 28000, 28000},           // 3.5 s exactly: to even, 4
        {1, 8000, 8, 20001, 20001},           // just over a half, and a pad byte
        {1, 8000, 8, 19999, 19999},           // just under
        {2, 44100, 16, 264602, 264602},       // 1.5 s and half a frame
        {2, 44100, 16, 1000000, 176400},      // a data chunk longer than the file
        {2, 22050, 16, 44100 * 4, 44100 * 4}, // 2 s
    };
    int n = 0;
    for (const Header& h : cases) {
        SCOPED_TRACE(testing::Message() << h.channels << " ch " << h.rate << " Hz " << h.bits << " bit, "
                                        << h.present << " of " << h.declared << " data bytes");
        const std::string path = QDir(dir.path()).filePath(QString("t%1.wav").arg(++n)).toStdString();
        const fx::Bytes bytes = waveFile(h);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        mivola::io::FileSource src;
        ASSERT_EQ(src.open(path), 0);
        const auto layout = audio::findWaveLayout(src);
        ASSERT_TRUE(layout);
        const auto ours = audio::pcmDurationNs(*layout);
        ASSERT_TRUE(ours);
        const auto gst = mivola::media::discoverDuration(path);
        ASSERT_TRUE(gst);
        EXPECT_NEAR(static_cast<double>(*ours), static_cast<double>(*gst), 1000.0);
        EXPECT_EQ(mivola::util::roundedSeconds(*ours), mivola::util::roundedSeconds(*gst));
    }
}

TEST(WaveTime, OnlyAConsistentPcmHeaderIsTrusted) {
    audio::WaveLayout w;
    w.formatTag = 1;
    w.channels = 2;
    w.sampleRate = 44100;
    w.blockAlign = 4;
    w.bytesPerSecond = 176400;
    w.bitsPerSample = 16;
    w.dataBegin = 44;
    w.dataEnd = 44 + 176400;
    EXPECT_EQ(audio::pcmDurationNs(w), 1000000000);
    struct Change {
        const char* what;
        void (*apply)(audio::WaveLayout&);
    };
    const std::vector<Change> refused = {
        {"not PCM", [](audio::WaveLayout& x) { x.formatTag = 0x55; }},
        {"block not the samples", [](audio::WaveLayout& x) { x.blockAlign = 6; }},
        {"average rate not the blocks", [](audio::WaveLayout& x) { x.bytesPerSecond = 176000; }},
        {"no rate", [](audio::WaveLayout& x) { x.sampleRate = 0; }},
        {"bits not whole bytes", [](audio::WaveLayout& x) { x.bitsPerSample = 12; }},
    };
    for (const Change& c : refused) {
        audio::WaveLayout x = w;
        c.apply(x);
        EXPECT_FALSE(audio::pcmDurationNs(x)) << c.what;
    }
}
