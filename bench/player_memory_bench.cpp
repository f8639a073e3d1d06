// The media player's memory over many files: opens, plays to the end and
// releases a thousand short files of every kind that takes its own road
// through GStreamer (WAVE by our feed, odd-sized WAVE, MPEG inside RIFF,
// AIFF, MPEG Layer II, MIDI), then runs a file that ends at once a thousand
// times, as repeat play did before it learnt to stop. It prints the resident
// size after a warm-up and at the end of each part: a player that keeps
// something per file or per run grows here.
//
//   player_memory_bench [FILES] [RUNS]
//
// The sink is $MIVOLA_AUDIO_SINK, else "fakesink sync=false" so that the
// files play as fast as they decode.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/support/AudioFixtures.h"
#include "QtWaits.h"
#include "media/MediaPlayer.h"

namespace fx = mivola::fixtures;
using mivola::bench::waitUntil;
using mivola::media::MediaPlayer;

namespace {

double residentMiB() { return mivola::bench::residentKiB() / 1024.0; }


struct Counts {
    int opened = 0, ended = 0, errors = 0;
};

// Opens, plays to the end and releases one file; false when the player
// failed or hung.
bool playOnce(MediaPlayer& p, Counts& c, const QString& path) {
    const Counts before = c;
    p.setFileName(path);
    if (!waitUntil([&] { return c.opened > before.opened || c.errors > before.errors; }, 10000)) return false;
    if (c.errors > before.errors) return false;
    p.run();
    if (!waitUntil([&] { return c.ended > before.ended || c.errors > before.errors; }, 10000)) return false;
    p.setFileName(QString());
    return c.errors == before.errors;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("MIVOLA_AUDIO_SINK")) qputenv("MIVOLA_AUDIO_SINK", "fakesink sync=false");
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 1000;

    QTemporaryDir dir;
    fx::Tone tone;
    tone.seconds = 0.05;
    fx::Tone odd = tone;
    odd.channels = 1;
    odd.bits = 8;
    odd.sampleRate = 22050;
    odd.seconds = 0.05;  // 1103 samples: a pad byte follows
    fx::MpegFrames mp2;
    mp2.seconds = 0.05;
    fx::RiffMpeg riff;
    riff.formatTag = 0x50;
    fx::MidiTune tune;
    tune.notes = {60};
    tune.noteMillis = 50;
    fx::Tone none = tone;
    none.seconds = 0;
    const std::vector<std::pair<QString, fx::Bytes>> kinds = {
        {"tone.wav", fx::wave(tone)},
        {"odd.wav", fx::wave(odd)},
        {"tone.aif", fx::aiff(tone)},
        {"tone.mp2", fx::mpegFrames(mp2)},
        {"tone.mpg", fx::riffMpeg(fx::mpegFrames(mp2), riff)},
        {"tune.mid", fx::midi(tune)},
    };
    std::vector<QString> paths;
    for (const auto& [name, bytes] : kinds) {
        paths.push_back(QDir(dir.path()).filePath(name));
        fx::writeFile(paths.back().toStdString(), bytes);
    }
    const QString empty = QDir(dir.path()).filePath("empty.wav");
    fx::writeFile(empty.toStdString(), fx::wave(none));

    MediaPlayer p;
    Counts c;
    QObject::connect(&p, &MediaPlayer::openComplete, [&] { ++c.opened; });
    QObject::connect(&p, &MediaPlayer::stateChange, [&] { ++c.ended; });
    QObject::connect(&p, &MediaPlayer::error, [&](int, const QString&) { ++c.errors; });

    // Warm-up: GStreamer loads its plugins and fills its caches once.
    const int warmUp = static_cast<int>(paths.size()) * 10;
    for (int i = 0; i < warmUp; ++i) {
        if (!playOnce(p, c, paths[static_cast<std::size_t>(i) % paths.size()])) {
            std::fprintf(stderr, "warm-up: %s did not play\n",
                         qPrintable(paths[static_cast<std::size_t>(i) % paths.size()]));
            return 1;
        }
    }

    const double start = residentMiB();
    std::printf("files: %d opened, played to the end and released\n", files);
    std::printf("  resident before   %8.1f MiB\n", start);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < files; ++i) {
        const QString& path = paths[static_cast<std::size_t>(i) % paths.size()];
        if (!playOnce(p, c, path)) {
            std::fprintf(stderr, "file %d (%s) did not play\n", i, qPrintable(path));
            return 1;
        }
    }
    const double afterFiles = residentMiB();
    std::printf("  resident after    %8.1f MiB  (%+.1f MiB, %.2f KiB a file, %.0f ms)\n", afterFiles,
                afterFiles - start, (afterFiles - start) * 1024 / files, double(t.elapsed()));

    // One file that ends at once, run again from each end, as repeat play
    // does.
    std::printf("runs: a file that ends at once, run %d times\n", runs);
    p.setFileName(empty);
    if (!waitUntil([&] { return c.opened > 0; }, 10000)) return 1;
    const double beforeRuns = residentMiB();
    std::printf("  resident before   %8.1f MiB\n", beforeRuns);
    t.restart();
    for (int i = 0; i < runs; ++i) {
        const int ended = c.ended;
        p.run();
        if (!waitUntil([&] { return c.ended > ended || c.errors > 0; }, 10000) || c.errors > 0) {
            std::fprintf(stderr, "run %d did not end\n", i);
            return 1;
        }
    }
    p.setFileName(QString());
    const double afterRuns = residentMiB();
    std::printf("  resident after    %8.1f MiB  (%+.1f MiB, %.2f KiB a run, %.0f ms)\n", afterRuns,
                afterRuns - beforeRuns, (afterRuns - beforeRuns) * 1024 / runs, double(t.elapsed()));
    return 0;
}
