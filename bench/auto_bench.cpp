// AUTO play as a user hears it, and the program's memory against its floor.
//
// The disk: eight WAVE tracks (48 kHz, 16 bit, stereo) cut from one
// continuous 480 Hz sine, each an exact number of periods long, so that
// played one after the other they make one unbroken tone: any silence or
// jump in the recording is something the player added.
//
// Memory: the program (its windows, the Japanese font, its player; made in
// this process the way main() makes it, with the disk on its command line)
// idle with the disk's first track open and paused, and again while AUTO
// plays, against the floor of the stack: a Qt window with the same fonts (a
// line of Japanese text, and a line in each face the pictures are lettered
// in) plus a bare playbin paused on the same track.
// Each side is a child process of its own, in interleaved pairs; resident
// sizes are read from /proc once the side has settled (AUTO: the largest of
// the samples taken while it plays tracks 1 to 3).
//
// Gap: when a sound server answers (scripts/run-bench starts a private one
// whose default sink is a null sink "rec"; see scripts/sound-server), the
// program plays the whole disk under AUTO into it while parec records
// rec.monitor. Each joint between tracks is searched for silence (samples
// near zero for longer than the sine ever stays there) and for jumps (a step
// between samples larger than the sine can make); the gap of a joint is the
// silence found there. The length of the whole tone against the disk's
// length shows any gap that is not silence.
//
//   auto_bench                        all of the above
//   auto_bench floor FILE             (child) the floor
//   auto_bench program DISK MODE      (child) the program: idle, auto or through
#include <gst/gst.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/core/disk_fixture.h"
#include "PairedRuns.h"
#include "QtWaits.h"
#include "gui/app/Subsystems.h"
#include "gui/art/Artwork.h"
#include "gui/playback/Selection.h"
#include "gui/shell/Program.h"
#include "media/MediaPlayer.h"
#include "platform/Controls.h"
#include "platform/Memory.h"
#include "platform/Modal.h"

namespace fx = mivola::fixtures;
using mivola::bench::envInt;
using mivola::bench::median;
using mivola::bench::residentKiB;
using mivola::bench::waitUntil;

namespace {

constexpr int kRate = 48000;
constexpr int kFrequency = 480;  // 100 samples a period
constexpr double kAmplitude = 0.5;
constexpr int kTracks = 8;
// How long a round of the event loop waits; it is also how often the
// resident size is sampled while AUTO plays.
constexpr int kPollMs = 20;



// With MIVOLA_BENCH_SMAPS=PREFIX a side leaves its mappings in PREFIX.NAME,
// to see where its resident pages lie.
void keepMappings(const char* name) {
    const char* prefix = std::getenv("MIVOLA_BENCH_SMAPS");
    if (!prefix || !*prefix) return;
    std::ifstream in("/proc/self/smaps");
    std::ofstream out(std::string(prefix) + "." + name);
    out << in.rdbuf();
}

void settle(int ms) {
    waitUntil([] { return false; }, ms, kPollMs);
}

// ---- the children -------------------------------------------------------------------

int runFloor(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(mivola::platform::gothicFont(12));
    gst_init(&argc, &argv);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) return 1;
    if (const char* sink = std::getenv("MIVOLA_AUDIO_SINK"); sink && *sink)
        g_object_set(playbin, "audio-sink", gst_parse_bin_from_description(sink, TRUE, nullptr), nullptr);
    gchar* uri = gst_filename_to_uri(argv[2], nullptr);
    g_object_set(playbin, "uri", uri, nullptr);
    g_free(uri);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("ディスクファイル　ミヴォラ"), &window));
    // The program letters its pictures in DejaVu Sans, bold and regular, and
    // sets some Japanese in bold: a line in each face, so that the floor
    // loads the same font files and glyph caches.
    auto line = [&](const QString& text, const QString& family, bool bold) {
        auto* label = new QLabel(text, &window);
        QFont f(family);
        f.setPixelSize(12);
        f.setBold(bold);
        label->setFont(f);
        layout->addWidget(label);
    };
    line(QStringLiteral("DISK PLAYER STEREO Mivola 0123456789"), QStringLiteral("DejaVu Sans"), true);
    line(QStringLiteral("DISK PLAYER STEREO Mivola 0123456789"), QStringLiteral("DejaVu Sans"), false);
    line(QStringLiteral("ディスクファイル　ミヴォラ"), QStringLiteral("IPAPGothic"), true);
    window.resize(460, 120);
    window.show();
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND);
    settle(1500);
    std::printf("idle %.0f\n", residentKiB());
    std::fflush(stdout);
    keepMappings("floor");
    gst_element_set_state(playbin, GST_STATE_NULL);
    std::_Exit(0);
}

int runProgram(int argc, char** argv) {
    using namespace mivola;
    const std::string mode = argv[3];
    platform::useFewMemoryArenas();
    QApplication app(argc, argv);
    const std::jthread pictures = art::drawAhead();
    QApplication::setApplicationName(QStringLiteral("mivola"));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installJapaneseTexts(app);
    QApplication::setFont(platform::gothicFont(12));
    QTemporaryDir appFolder;  // the program folder: the play files go there
    auto modal = std::make_unique<platform::ScriptedModal>();
    // Nothing here should ask; should something, it is shown.
    modal->onPrompt = [](const platform::ScriptedModal::Prompt& prompt) {
        std::fprintf(stderr, "prompt: %s\n", qPrintable(prompt.text));
    };
    Program program(std::move(modal));
    installSubsystems(program);
    program.start(QString::fromLocal8Bit(argv[2]), appFolder.path());
    const media::MediaPlayer& player = program.player().player();
    if (!waitUntil([&] { return player.state() == media::MediaPlayer::State::Ready; }, 20000, kPollMs)) {
        std::fprintf(stderr, "the disk's first track never opened (disk open %d, row %d, player state %d)\n",
                     program.disk().isOpen(), program.disk().activeRow(), static_cast<int>(player.state()));
        return 1;
    }
    // A track that waited paused before it played starts late on a pulse
    // sink (the sink's clock runs on while paused, and the start is dropped
    // to catch up): the hearing plays at once, so that the first joint is
    // heard too.
    if (mode != "through") {
        settle(1500);
        std::printf("idle %.0f\n", residentKiB());
        std::fflush(stdout);
        keepMappings("idle");
    }
    if (mode == "idle") std::_Exit(0);

    setAutoPlay(program, true);
    startPlaying(program);
    auto over = [&] { return !program.play().playing() && !program.play().autoPlay(); };
    if (mode == "auto") {
        double peak = 0;
        const bool reached = waitUntil(
            [&] {
                peak = std::max(peak, residentKiB());
                return program.disk().activeRow() >= 3 && player.positionSeconds() > 1.0;
            },
            60000, kPollMs);
        if (!reached) return 1;
        std::printf("auto %.0f\n", peak);
        std::fflush(stdout);
        std::_Exit(0);
    }
    // Through the whole disk.
    if (!waitUntil([&] { return program.play().playing(); }, 10000, kPollMs) ||
        !waitUntil(over, 60000 + kTracks * 20000, kPollMs)) {
        std::fprintf(stderr, "AUTO did not play the disk through\n");
        return 1;
    }
    std::printf("done %d\n", program.disk().activeRow());
    std::fflush(stdout);
    std::_Exit(0);
}

// ---- the measuring side ----------------------------------------------------------------

// Runs a child of this benchmark and collects "name value" lines.
std::vector<std::pair<std::string, double>> runChild(const std::vector<std::string>& args) {
    std::string cmd;
    for (const auto& a : args) {
        cmd += '\'';
        cmd += a;
        cmd += "' ";
    }
    std::vector<std::pair<std::string, double>> out;
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return out;
    char name[64];
    double value;
    while (std::fscanf(f, "%63s %lf", name, &value) == 2) out.emplace_back(name, value);
    if (::pclose(f) != 0) out.clear();
    return out;
}

double valueOf(const std::vector<std::pair<std::string, double>>& lines, const std::string& name) {
    for (const auto& [n, v] : lines)
        if (n == name) return v;
    return -1;
}

// The joints' silences and jumps, from the recording's left channel.
struct Joint {
    double silenceMs = 0;
    int jumps = 0;
    bool heard = true;  // false: it lies before the tone began
};

struct Hearing {
    std::vector<Joint> joints;
    int elsewhere = 0;       // silences or jumps away from any joint
    double toneSeconds = 0;  // first to last sound
};

Hearing listen(const std::vector<std::int16_t>& left, int trackSamples) {
    Hearing h;
    const double full = kAmplitude * 32767.0;
    const double quiet = 0.02 * full;
    // The largest step the sine takes between two samples, with room for
    // the sink's resampling and rounding.
    const double maxStep = 1.5 * full * 2 * M_PI * kFrequency / kRate + 4;
    std::size_t first = 0, last = left.size();
    while (first < left.size() && std::abs(left[first]) < 0.25 * full) ++first;
    while (last > first && std::abs(left[last - 1]) < 0.25 * full) --last;
    if (last <= first) return h;
    // Back to the start of the first period and the end of the last.
    while (first > 0 && std::abs(left[first - 1]) >= quiet) --first;
    while (last < left.size() && std::abs(left[last]) >= quiet) ++last;
    h.toneSeconds = double(last - first) / kRate;
    h.joints.resize(kTracks - 1);

    // Anomalies: silence runs longer than the sine's zero crossings and
    // steps the sine cannot make.
    struct Event {
        std::size_t at;
        int silence;  // samples
        bool jump;
    };
    std::vector<Event> events;
    for (std::size_t i = first; i < last;) {
        if (std::abs(left[i]) < quiet) {
            std::size_t j = i;
            while (j < last && std::abs(left[j]) < quiet) ++j;
            if (j - i > 3) events.push_back({i, static_cast<int>(j - i), false});
            i = j;
            continue;
        }
        if (i + 1 < last && std::abs(int(left[i + 1]) - int(left[i])) > maxStep)
            events.push_back({i, 0, true});
        ++i;
    }
    // Each joint lies where the tracks after it begin, counted back from the
    // end of the tone (the last track ends whole; the start of the first may
    // not be all there, see RESULTS.md), give or take the silences found
    // after it.
    std::vector<std::size_t> joints(kTracks - 1);
    for (int k = 1; k < kTracks; ++k)
        joints[static_cast<std::size_t>(k - 1)] = last - static_cast<std::size_t>(kTracks - k) * trackSamples;
    for (std::size_t k = 0; k < joints.size(); ++k) h.joints[k].heard = joints[k] > first + kRate / 4;
    std::size_t silenceAfter = 0;
    for (auto ev = events.rbegin(); ev != events.rend(); ++ev) {
        const std::size_t window = kRate / 4 + silenceAfter;
        bool placed = false;
        for (std::size_t k = 0; k < joints.size() && !placed; ++k) {
            const std::size_t at = joints[k] > silenceAfter ? joints[k] - silenceAfter : 0;
            if (ev->at + window >= at && ev->at <= at + window) {
                h.joints[k].silenceMs += 1000.0 * ev->silence / kRate;
                h.joints[k].jumps += ev->jump;
                placed = true;
            }
        }
        if (!placed) ++h.elsewhere;
        silenceAfter += static_cast<std::size_t>(ev->silence);
    }
    return h;
}

bool soundServerAnswers() { return std::system("pactl info >/dev/null 2>&1") == 0; }

int measure(const std::string& self) {
    QTemporaryDir dir;
    const double trackSeconds = envInt("MIVOLA_BENCH_TRACK_SECONDS", 3);
    const int trackSamples = static_cast<int>(trackSeconds * kRate);
    std::vector<disktest::Track> tracks;
    fx::Tone tone;
    tone.frequency = kFrequency;
    tone.amplitude = kAmplitude;
    tone.sampleRate = kRate;
    tone.seconds = trackSeconds;  // whole periods: the sine goes on where the last track ended
    for (int i = 1; i <= kTracks; ++i) {
        disktest::Track t;
        t.bytes = fx::wave(tone);
        t.title = "Sine " + std::to_string(i);
        t.artist = "Bench";
        t.seconds = static_cast<std::int16_t>(trackSeconds);
        tracks.push_back(t);
    }
    const std::string disk = QDir(dir.path()).filePath(QStringLiteral("sine.dsk")).toStdString();
    const std::string track = QDir(dir.path()).filePath(QStringLiteral("track1.wav")).toStdString();
    fx::writeFile(disk, disktest::makeDisk(tracks, "SINE"));
    fx::writeFile(track, tracks.front().bytes);
    // The opening animation runs as users see it (2.85 s): with it skipped
    // the command line is handled before the program folder is set.
    ::unsetenv("MIVOLA_BENCH_NO_ANIMATION");
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Memory against the floor.
    const int pairs = envInt("MIVOLA_BENCH_PAIRS", 5);
    std::vector<double> floors, idles, autos, idleRatios, autoRatios;
    for (int i = 0; i < pairs; ++i) {
        std::vector<std::pair<std::string, double>> fl, pr;
        if (i % 2) {
            fl = runChild({self, "floor", track});
            pr = runChild({self, "program", disk, "auto"});
        } else {
            pr = runChild({self, "program", disk, "auto"});
            fl = runChild({self, "floor", track});
        }
        const double f = valueOf(fl, "idle"), idle = valueOf(pr, "idle"), play = valueOf(pr, "auto");
        if (f <= 0 || idle <= 0 || play <= 0) {
            std::fprintf(stderr, "pair %d: a side failed\n", i);
            return 1;
        }
        floors.push_back(f);
        idles.push_back(idle);
        autos.push_back(play);
        idleRatios.push_back(idle / f);
        autoRatios.push_back(play / f);
    }
    std::printf(
        "memory: resident size, %d pairs (program vs. a Qt window with the fonts + a paused playbin)\n",
        pairs);
    std::printf("  floor               %8.1f MiB\n", median(floors) / 1024);
    std::printf("  idle, a track open  %8.1f MiB   ratio %.3f (min %.3f, max %.3f)\n", median(idles) / 1024,
                median(idleRatios), *std::min_element(idleRatios.begin(), idleRatios.end()),
                *std::max_element(idleRatios.begin(), idleRatios.end()));
    std::printf("  AUTO playing        %8.1f MiB   ratio %.3f (min %.3f, max %.3f)\n", median(autos) / 1024,
                median(autoRatios), *std::min_element(autoRatios.begin(), autoRatios.end()),
                *std::max_element(autoRatios.begin(), autoRatios.end()));
    std::fflush(stdout);

    // The gap, heard.
    if (!soundServerAnswers()) {
        std::printf(
            "gap: no sound server answers (pactl info); run under scripts/run-bench or "
            "scripts/sound-server\n");
        return 0;
    }
    const std::string recording = QDir(dir.path()).filePath(QStringLiteral("rec.raw")).toStdString();
    pid_t parec = 0;
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, recording.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> a = {"parec",        "-d",           "rec.monitor", "--format=s16le",
                                      "--channels=2", "--rate=48000", "--raw",       "--latency-msec=20"};
        std::vector<char*> argv;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&parec, "parec", &actions, nullptr, argv.data(), environ) != 0) {
            std::printf("gap: parec would not start\n");
            return 1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ::unsetenv("MIVOLA_AUDIO_SINK");  // the default output: the server's default sink
    const auto through = runChild({self, "program", disk, "through"});
    ::usleep(500 * 1000);  // the sink's last buffer reaches the monitor
    ::kill(parec, SIGTERM);
    ::waitpid(parec, nullptr, 0);
    if (valueOf(through, "done") != kTracks) {
        std::printf("gap: AUTO did not play the disk through\n");
        return 1;
    }
    std::vector<std::int16_t> left;
    {
        std::ifstream in(recording, std::ios::binary);
        std::int16_t frame[2];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
    }
    const Hearing h = listen(left, trackSamples);
    std::printf("gap: %d tracks of %.0f s under AUTO, recorded from rec.monitor (%zu samples)\n", kTracks,
                trackSeconds, left.size());
    std::vector<double> gaps;
    for (std::size_t k = 0; k < h.joints.size(); ++k) {
        if (!h.joints[k].heard) {
            std::printf("  joint %zu-%zu  not heard (before the tone began)\n", k + 1, k + 2);
            continue;
        }
        std::printf("  joint %zu-%zu  silence %7.2f ms  jumps %d\n", k + 1, k + 2, h.joints[k].silenceMs,
                    h.joints[k].jumps);
        gaps.push_back(h.joints[k].silenceMs);
    }
    std::printf("  median %.2f ms, largest %.2f ms over %zu joints; silences or jumps elsewhere: %d\n",
                median(gaps), gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()), gaps.size(),
                h.elsewhere);
    std::printf("  tone %.3f s against the disk's %.3f s (%+.1f ms)\n", h.toneSeconds, kTracks * trackSeconds,
                1000 * (h.toneSeconds - kTracks * trackSeconds));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "floor") return runFloor(argc, argv);
    if (argc >= 4 && std::string(argv[1]) == "program") return runProgram(argc, argv);
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    return measure(self);
}
