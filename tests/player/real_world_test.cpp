// Audio files as users' music folders hold them, made by the common tools
// (sox, lame, ffmpeg) rather than by our own generators: 8-bit WAVE files with
// an odd number of samples and the pad byte after them, VBR MP3 files with a
// Xing header, ID3v2 tags of every version in front, ID3v1 at the end, MP2.
// Each is timed by ffprobe, and the probe, the shared discoverer and the
// player must agree with it within a second; the player must then play the
// file to that end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/AudioFixtures.h"
#include "core/audio/Probe.h"
#include "media/PlayTime.h"
#include "../support/Wait.h"
#include "media/MediaPlayer.h"

namespace fx = mivola::fixtures;
namespace audio = mivola::audio;
using mivola::media::MediaPlayer;

namespace {

using mivola::test::waitUntil;

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool run(const std::string& command) {
    return std::system((command + " </dev/null >/dev/null 2>&1").c_str()) == 0;
}

// ffprobe's duration of a file in seconds; none when it knows none.
std::optional<double> ffprobeSeconds(const std::string& path) {
    const std::string cmd =
        "ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 '" + path +
        "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    char line[128] = {};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    ::pclose(p);
    char* end = nullptr;
    const double s = got ? std::strtod(line, &end) : 0;
    if (!got || end == line) return std::nullopt;
    return s;
}

// An ID3v2 tag as taggers write it: a title frame, then padding (zeros) for
// later edits, or the footer a 2.4 tag may carry instead of padding.
fx::Bytes id3v2Tag(int version, std::size_t padding, bool footer = false) {
    const std::string title = "Song title";
    fx::Bytes frame;
    auto size = [&](std::size_t n, int bytes, bool syncSafe) {
        for (int i = bytes - 1; i >= 0; --i)
            frame.push_back(
                static_cast<std::uint8_t>(syncSafe ? (n >> (7 * i)) & 0x7F : (n >> (8 * i)) & 0xFF));
    };
    const std::size_t body = 1 + title.size();  // encoding byte, text
    if (version == 2) {
        fx::putText(frame, "TT2");
        size(body, 3, false);
    } else {
        fx::putText(frame, "TIT2");
        size(body, 4, version == 4);
        frame.push_back(0);
        frame.push_back(0);
    }
    frame.push_back(0);  // ISO-8859-1
    fx::putText(frame, title);
    frame.resize(frame.size() + padding, 0);

    fx::Bytes tag = {
        'I', 'D', '3', static_cast<std::uint8_t>(version), 0, static_cast<std::uint8_t>(footer ? 0x10 : 0)};
    for (int i = 3; i >= 0; --i) tag.push_back(static_cast<std::uint8_t>((frame.size() >> (7 * i)) & 0x7F));
    const fx::Bytes header = tag;
    fx::append(tag, frame);
    if (footer) {
        fx::putText(tag, "3DI");
        tag.insert(tag.end(), header.begin() + 3, header.end());
    }
    return tag;
}

fx::Bytes cat(std::initializer_list<fx::Bytes> parts) {
    fx::Bytes b;
    for (const auto& p : parts) fx::append(b, p);
    return b;
}

struct RealFile {
    std::string name;
    std::string path;
    int kind;
};

class RealWorld : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"sox", "lame", "ffmpeg", "ffprobe"})
            if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(dir.isValid());
    }

    std::string at(const std::string& name) const {
        return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    }

    // Makes the table's files; an empty list when a tool failed.
    std::vector<RealFile> makeFiles() {
        std::vector<RealFile> files;
        auto sox = [&](const std::string& name, const std::string& format, const std::string& synth) {
            if (!run("sox -n " + format + " '" + at(name) + "' synth " + synth))
                ADD_FAILURE() << "sox " << name;
            files.push_back({name, at(name), audio::KindWave});
        };
        // The common sound file of old: 8-bit mono at 22.05 kHz. 1.5 s is an
        // odd number of samples, so a pad byte follows the data.
        sox("odd8.wav", "-r 22050 -c 1 -b 8", "1.5 sine 440");
        sox("even8.wav", "-r 22050 -c 1 -b 8", "2 sine 440");
        sox("stereo16.wav", "-r 44100 -c 2 -b 16", "1.5 sine 330");

        // Sources for the encoders: a tone, and a quiet sweep whose VBR
        // frames hold far less than the 128 kbit/s lame's first (Info) frame
        // says, so that a time taken from the first frame's bit rate is
        // seconds short.
        const std::string tone = at("tone.wav"), noise = at("noise.wav");
        if (!run("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 3 sine 440") ||
            !run("sox -n -r 44100 -c 2 -b 16 '" + noise + "' synth 12 sine 300-3000 vol 0.1") ||
            !run("lame --quiet --cbr -b 128 '" + tone + "' '" + at("cbr.raw") + "'") ||
            !run("lame --quiet -V 2 '" + noise + "' '" + at("vbr.raw") + "'") ||
            !run("ffmpeg -v error -y -i '" + tone + "' -c:a mp2 -b:a 192k '" + at("tone.mp2") + "'")) {
            ADD_FAILURE() << "an encoder failed";
            return {};
        }
        const fx::Bytes cbr = fx::readFile(at("cbr.raw"));
        const fx::Bytes vbr = fx::readFile(at("vbr.raw"));
        fx::Id3v1 v1;
        v1.title = "Title";
        v1.artist = "Artist";
        auto add = [&](const std::string& name, const fx::Bytes& bytes, int kind) {
            EXPECT_TRUE(fx::writeFile(at(name), bytes));
            files.push_back({name, at(name), kind});
        };
        add("cbr.mp3", cbr, audio::KindMpeg);
        add("cbr-id3v23.mp3", cat({id3v2Tag(3, 1024), cbr}), audio::KindMpeg);
        add("vbr.mp3", vbr, audio::KindMpeg);
        add("vbr-id3v22.mp3", cat({id3v2Tag(2, 100), vbr}), audio::KindMpeg);
        add("vbr-id3v23.mp3", cat({id3v2Tag(3, 2048), vbr}), audio::KindMpeg);
        add("vbr-id3v24.mp3", cat({id3v2Tag(4, 4096), vbr}), audio::KindMpeg);
        add("vbr-id3v24-footer.mp3", cat({id3v2Tag(4, 0, true), vbr}), audio::KindMpeg);
        add("vbr-id3v1.mp3", fx::withId3v1(vbr, v1), audio::KindTaggedMpeg);
        add("vbr-both.mp3", fx::withId3v1(cat({id3v2Tag(3, 512), vbr}), v1), audio::KindTaggedMpeg);
        files.push_back({"tone.mp2", at("tone.mp2"), audio::KindMpeg});
        return files;
    }

    QTemporaryDir dir;
};

TEST_F(RealWorld, ProbeDiscovererAndPlayerAgreeWithFfprobeAndPlayToTheEnd) {
    const auto files = makeFiles();
    ASSERT_FALSE(files.empty());

    MediaPlayer p;
    int opened = 0, ended = 0, errors = 0;
    double durationAtOpen = -1, lastPosition = 0;
    QString errorText;
    QObject::connect(&p, &MediaPlayer::openComplete, [&] {
        ++opened;
        durationAtOpen = p.durationSeconds();
    });
    QObject::connect(&p, &MediaPlayer::stateChange, [&] { ++ended; });
    QObject::connect(&p, &MediaPlayer::timer,
                     [&] { lastPosition = std::max(lastPosition, p.positionSeconds()); });
    QObject::connect(&p, &MediaPlayer::error, [&](int, const QString& text) {
        ++errors;
        errorText = text;
    });

    for (const RealFile& f : files) {
        SCOPED_TRACE(f.name);
        const auto expected = ffprobeSeconds(f.path);
        ASSERT_TRUE(expected.has_value());

        const audio::ProbeResult r = audio::probeFile(f.path, f.name);
        EXPECT_EQ(r.kind, f.kind);
        EXPECT_FALSE(r.error);
        EXPECT_NEAR(r.entry.seconds(), *expected, 1.0) << "the probe's seconds";
        EXPECT_EQ(r.entry.checkByte(), fx::readFile(f.path).at(0));

        const auto ns = mivola::media::discoverDuration(f.path);
        ASSERT_TRUE(ns.has_value()) << "the discoverer knows no duration";
        EXPECT_NEAR(static_cast<double>(*ns) / 1e9, *expected, 1.0) << "the discoverer's duration";

        opened = ended = errors = 0;
        p.setFileName(QString::fromStdString(f.path));
        ASSERT_TRUE(waitUntil([&] { return opened > 0 || errors > 0; }, 5000));
        ASSERT_EQ(errors, 0) << errorText.toStdString();
        EXPECT_NEAR(durationAtOpen, *expected, 1.0) << "the duration at OpenComplete";

        // The last second plays to the end of the media, which comes where
        // the duration said: the position has run up to it.
        const double from = std::max(0.0, *expected - 1.0);
        p.setPositionSeconds(from);
        lastPosition = from;
        p.run();
        ASSERT_TRUE(waitUntil([&] { return ended > 0 || errors > 0; }, 10000)) << "no end of the media";
        EXPECT_EQ(errors, 0) << errorText.toStdString();
        EXPECT_GT(lastPosition, *expected - 0.35) << "ended before its duration";
        EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
        EXPECT_EQ(p.positionSeconds(), 0.0);
        p.setFileName("");
    }
}

// A WAVE file whose data chunk is empty has nothing to play: it opens with no
// duration and ends at once when run, every time it is run.
TEST_F(RealWorld, AnEmptyDataChunkOpensAndEndsAtOnce) {
    fx::Tone none;
    none.seconds = 0;
    const std::string path = at("empty.wav");
    ASSERT_TRUE(fx::writeFile(path, fx::wave(none)));

    const audio::ProbeResult r = audio::probeFile(path, "empty.wav");
    EXPECT_EQ(r.kind, audio::KindWave);
    EXPECT_EQ(r.entry.seconds(), 0);

    MediaPlayer p;
    int opened = 0, ended = 0, errors = 0;
    QObject::connect(&p, &MediaPlayer::openComplete, [&] { ++opened; });
    QObject::connect(&p, &MediaPlayer::stateChange, [&] { ++ended; });
    QObject::connect(&p, &MediaPlayer::error, [&](int, const QString&) { ++errors; });
    p.setFileName(QString::fromStdString(path));
    ASSERT_TRUE(waitUntil([&] { return opened > 0 || errors > 0; }, 5000));
    ASSERT_EQ(errors, 0);
    EXPECT_EQ(p.durationSeconds(), 0.0);
    for (int i = 1; i <= 3; ++i) {
        p.run();
        ASSERT_TRUE(waitUntil([&] { return ended == i || errors > 0; }, 5000)) << "run " << i;
        EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
        EXPECT_EQ(p.positionSeconds(), 0.0);
    }
    EXPECT_EQ(errors, 0);
}

}  // namespace
