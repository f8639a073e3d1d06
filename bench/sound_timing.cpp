// What a listener hears, timed from a recording of the sound server's null
// sink "rec" (scripts/sound-server; bench/sound_bench.sh runs this once per
// server). parec records the sink's monitor the whole time; every block it
// delivers is stamped with its arrival, and the earliest arrival less the
// block's place in the recording maps a sample to the steady clock (a block
// never arrives before it was played, so the smallest difference is the
// truest). A moment of ours (run(), stop(), setRate()) is compared with the
// sample it shows up at.
//
//   sound_timing wait      play after a wait of 0, 3 and 10 s: media::MediaPlayer
//                          (open, which pauses, wait, run()) against a bare
//                          playbin going READY -> PLAYING after the same wait;
//                          the time from run()/PLAYING to the first sound
//   sound_timing dropouts  3 runs of 30 s of a sine through the player while two
//                          CPU-bound processes run; counts gaps (runs of silence
//                          inside the tone) and phase jumps
//   sound_timing stop      the time from stop() until the recording falls silent,
//                          and from setRate(2) until the tone changes
//
// Settings: MIVOLA_BENCH_ROUNDS (default 5), MIVOLA_BENCH_WAITS ("0 3 10"),
// MIVOLA_BENCH_RUNS (3), MIVOLA_BENCH_SECONDS (30). The player uses its own
// default sink (MIVOLA_AUDIO_SINK is unset here); for a comparison the
// dropouts can be run through another, MIVOLA_BENCH_PLAYER_SINK.

#include <gst/gst.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/AudioFixtures.h"
#include "PairedRuns.h"
#include "media/MediaPlayer.h"

namespace fs = std::filesystem;
namespace fx = mivola::fixtures;
using mivola::media::MediaPlayer;
using namespace mivola::bench;

namespace {

constexpr int kRate = 48000;
constexpr double kTone = 440.0;
constexpr int kAmplitude = 16000;
constexpr int kLoud = 1000;  // a sample this far from zero is sound
constexpr int kQuiet = 8;    // one this close to it is silence
constexpr guint kPlayFlagAudioOnly = 1u << 1;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// parec on rec.monitor, left channel kept.
class Recorder {
public:
    bool start() {
        pipe_ = popen(
            "exec parec -d rec.monitor --format=s16le --channels=2 --rate=48000 --raw --latency-msec=5", "r");
        if (!pipe_) return false;
        thread_ = std::thread([this] { read(); });
        // parec takes a while to deliver its first block, and the first
        // blocks come in a burst: wait for the stream to settle.
        for (int i = 0; i < 100 && frames() == 0; ++i) waitFor(0.05);
        if (frames() == 0) return false;
        waitFor(1.5);
        return true;
    }
    void stop() {
        if (!pipe_) return;
        done_ = true;
        pclose(pipe_);  // parec ends on the closed pipe
        thread_.join();
        pipe_ = nullptr;
    }
    ~Recorder() { stop(); }

    long frames() const {
        std::lock_guard lock(m_);
        return static_cast<long>(left_.size());
    }
    double timeOf(long frame) const {
        std::lock_guard lock(m_);
        const double rough = offset_ + static_cast<double>(frame) / kRate;
        return offsetNear(rough) + static_cast<double>(frame) / kRate;
    }
    long frameAt(double t) const {
        std::lock_guard lock(m_);
        return std::max(0L, static_cast<long>(std::llround((t - offsetNear(t)) * kRate)));
    }
    std::vector<int16_t> samples(long from, long to) const {
        std::lock_guard lock(m_);
        from = std::clamp(from, 0L, static_cast<long>(left_.size()));
        to = std::clamp(to, from, static_cast<long>(left_.size()));
        return {left_.begin() + from, left_.begin() + to};
    }
    // The first loud sample at or after `from`, or -1.
    long firstLoud(long from) const {
        std::lock_guard lock(m_);
        for (long i = std::max(0L, from); i < static_cast<long>(left_.size()); ++i)
            if (std::abs(left_[i]) >= kLoud) return i;
        return -1;
    }

    // Runs the Qt loop for `seconds`.
    static void waitFor(double seconds) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    // The server's clock and ours drift apart by a fraction of a per mille,
    // which adds up over a run of minutes: the mapping is taken from the
    // blocks that arrived within a second of the moment asked about.
    double offsetNear(double t) const {
        double best = 1e300;
        auto from = std::lower_bound(arrivals_.begin(), arrivals_.end(), t - 1.0,
                                     [](const Arrival& a, double v) { return a.time < v; });
        for (auto it = from; it != arrivals_.end() && it->time <= t + 1.0; ++it)
            best = std::min(best, it->offset);
        return best < 1e299 ? best : offset_;
    }

    void read() {
        std::vector<int16_t> block(2 * 240);
        long total = 0;
        while (!done_) {
            const size_t n = fread(block.data(), 4, 240, pipe_);
            if (n == 0) break;
            const double t = now();
            std::lock_guard lock(m_);
            for (size_t i = 0; i < n; ++i) left_.push_back(block[2 * i]);
            total += static_cast<long>(n);
            // The burst of the first second says nothing of the timing.
            if (first_ == 0) first_ = t;
            if (t - first_ > 1.0) {
                const double offset = t - static_cast<double>(total) / kRate;
                offset_ = std::min(offset_, offset);
                arrivals_.push_back({t, offset});
            }
        }
    }

    FILE* pipe_ = nullptr;
    std::thread thread_;
    std::atomic<bool> done_{false};
    double first_ = 0;  // the first block's arrival
    mutable std::mutex m_;
    std::vector<int16_t> left_;
    double offset_ = 1e300;
    struct Arrival {
        double time, offset;
    };
    std::vector<Arrival> arrivals_;
};

// A sine of `seconds`, 48 kHz stereo 16 bit.
fx::Bytes sine(double seconds) {
    const long n = static_cast<long>(seconds * kRate);
    std::vector<int16_t> pcm(2 * n);
    for (long i = 0; i < n; ++i)
        pcm[2 * i] = pcm[2 * i + 1] =
            static_cast<int16_t>(kAmplitude * std::sin(2 * M_PI * kTone * i / kRate));
    fx::Bytes out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t bytes = static_cast<uint32_t>(n * 4);
    tag("RIFF");
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(bytes);
    const auto* p = reinterpret_cast<const uint8_t*>(pcm.data());
    out.insert(out.end(), p, p + bytes);
    return out;
}

// Where the sine breaks: a sample that does not follow from the two before
// it (s[n+1] + s[n-1] = 2 cos(w) s[n] for a sine; resampling by the server
// leaves a few units of error, a jump or a hole hundreds).
bool breaks(const std::vector<int16_t>& s, size_t n) {
    static const double c = 2 * std::cos(2 * M_PI * kTone / kRate);
    return std::abs(s[n + 1] + s[n - 1] - c * s[n]) > 0.05 * kAmplitude;
}

bool openPlayer(MediaPlayer& player, const fs::path& file) {
    QEventLoop loop;
    bool ok = false;
    auto c1 = QObject::connect(&player, &MediaPlayer::openComplete, &loop, [&] {
        ok = true;
        loop.quit();
    });
    auto c2 = QObject::connect(&player, &MediaPlayer::error, &loop, [&](int, const QString& text) {
        std::fprintf(stderr, "player error: %s\n", text.toUtf8().constData());
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    player.setFileName(QString::fromStdString(file.string()));
    loop.exec();
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return ok;
}

// The first sound after t0, in ms from t0; -1 when none came within 15 s.
double firstSoundAfter(Recorder& rec, double t0) {
    const long from = rec.frameAt(t0 - 0.05);
    for (int i = 0; i < 1500; ++i) {
        const long f = rec.firstLoud(from);
        if (f >= 0) return (rec.timeOf(f) - t0) * 1000;
        Recorder::waitFor(0.01);
    }
    return -1;
}

// Waits for the tail of what played to leave the recording.
void settle(Recorder& rec) {
    for (int i = 0; i < 100; ++i) {
        Recorder::waitFor(0.1);
        const long n = rec.frames();
        const auto tail = rec.samples(n - kRate / 4, n);
        if (std::all_of(tail.begin(), tail.end(), [](int16_t v) { return std::abs(v) < kQuiet; })) return;
    }
}

std::vector<double> numbers(const char* env, const char* fallback) {
    const char* s = std::getenv(env);
    std::istringstream in(s && *s ? s : fallback);
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
}

// The sound font and gain the player gives fluiddec, given to the bare
// playbin too, so that a MIDI note is as loud on both sides.
void onElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") != 0) return;
    if (fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2"))
        g_object_set(element, "soundfont", "/usr/share/sounds/sf2/TimGM6mb.sf2", nullptr);
    g_object_set(element, "synth-gain", 1.0, nullptr);
}

struct Format {
    std::string label;
    fs::path file;
};

// Every wait for every file: rounds interleaved with the reference.
int playAfterWait(Recorder& rec, const std::vector<Format>& formats, const std::vector<double>& waits,
                  int rounds) {
    MediaPlayer player;
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "flags", kPlayFlagAudioOnly, nullptr);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), nullptr);
    fs::path file;

    auto ours = [&](double wait) {
        if (!openPlayer(player, file)) return -1.0;
        Recorder::waitFor(wait);
        const double t0 = now();
        player.run();
        const double ms = firstSoundAfter(rec, t0);
        player.setFileName(QString());
        settle(rec);
        return ms;
    };
    auto bare = [&](double wait) {
        gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
        g_object_set(playbin, "uri", uri, nullptr);
        g_free(uri);
        gst_element_set_state(playbin, GST_STATE_READY);
        gst_element_get_state(playbin, nullptr, nullptr, GST_CLOCK_TIME_NONE);
        Recorder::waitFor(wait);
        const double t0 = now();
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        const double ms = firstSoundAfter(rec, t0);
        gst_element_set_state(playbin, GST_STATE_NULL);
        settle(rec);
        return ms;
    };

    int failed = 0;
    for (const Format& f : formats)
        for (double wait : waits) {
            file = f.file;
            std::vector<double> a, b;
            ours(0);  // warm-up: the first stream of a process is slower on both sides
            bare(0);
            for (int i = 0; i < rounds; ++i) {
                const bool refFirst = i % 2;
                if (refFirst) b.push_back(bare(wait));
                a.push_back(ours(wait));
                if (!refFirst) b.push_back(bare(wait));
            }
            std::string list;
            for (double v : a) list += std::to_string(static_cast<int>(std::lround(v))) + " ";
            const double m = median(a);
            // A few milliseconds below zero are the mapping's resolution; more
        // would be sound from before the press, a fault of the measurement.
        const bool held = m <= 30 && minimum(a) >= -10;
            failed += !held;
            std::printf(
                "%-6s wait %4.1f s: ours median %6.1f ms (rounds: %s) | bare READY->PLAYING median %6.1f ms "
                "| %s\n",
                f.label.c_str(), wait, m, list.c_str(), median(b), held ? "held" : "NOT held");
        }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return failed;
}

// Two processes that spin for ever, on the same niceness as we run at.
std::vector<pid_t> startHogs() {
    std::vector<pid_t> pids;
    for (int i = 0; i < 2; ++i) {
        pid_t pid = 0;
        char sh[] = "sh", c[] = "-c", cmd[] = "exec yes >/dev/null";
        char* argv[] = {sh, c, cmd, nullptr};
        if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) == 0) pids.push_back(pid);
    }
    return pids;
}

void stopHogs(const std::vector<pid_t>& pids) {
    for (pid_t p : pids) kill(p, SIGTERM);
    for (pid_t p : pids) waitpid(p, nullptr, 0);
}

struct Gaps {
    int silences = 0;  // runs of silence inside the tone
    int jumps = 0;     // places where the sine breaks without a silence
    double lostMs = 0;
};

Gaps findGaps(const std::vector<int16_t>& s) {
    Gaps g;
    size_t first = 0, last = s.size();
    while (first < s.size() && std::abs(s[first]) < kLoud) ++first;
    while (last > first && std::abs(s[last - 1]) < kLoud) --last;
    // Skip the fade of the first and last few samples.
    first += 64;
    if (last < first + 128) return g;
    last -= 64;
    size_t quietRun = 0;
    size_t lastBreak = 0;
    for (size_t n = first; n < last; ++n) {
        if (std::abs(s[n]) < kQuiet) {
            ++quietRun;
            continue;
        }
        // A sine at 440 Hz is near zero for one or two samples at a time.
        if (quietRun >= 16) {
            ++g.silences;
            g.lostMs += 1000.0 * quietRun / kRate;
        }
        quietRun = 0;
        if (n + 1 < last && breaks(s, n) && n > lastBreak + 64) {
            ++g.jumps;
            lastBreak = n;
        }
    }
    return g;
}

int dropouts(Recorder& rec, const fs::path& file, double seconds) {
    const int runs = std::max(1, envInt("MIVOLA_BENCH_RUNS", 3));
    std::printf(
        "dropouts: %d runs of %.0f s of a 440 Hz sine through the player, two `yes` processes beside it\n",
        runs, seconds);
    std::printf("(target: no gap in any run)\n");
    MediaPlayer player;
    // For a comparison: the player through a sink of its caller's choice,
    // e.g. "pulsesink", which keeps GStreamer's own buffering.
    if (const char* sink = std::getenv("MIVOLA_BENCH_PLAYER_SINK"); sink && *sink) {
        player.setAudioSink(QString::fromUtf8(sink));
        std::printf("(sink: %s)\n", sink);
    }
    int total = 0;
    for (int r = 0; r < runs; ++r) {
        if (!openPlayer(player, file)) return 1;
        const auto hogs = startHogs();
        Recorder::waitFor(1.0);
        const long from = rec.frames();
        player.run();
        QEventLoop loop;
        QObject::connect(&player, &MediaPlayer::stateChange, &loop, &QEventLoop::quit);
        QTimer::singleShot(static_cast<int>(seconds * 1000) + 15000, &loop, &QEventLoop::quit);
        loop.exec();
        double load[1] = {0};
        getloadavg(load, 1);
        stopHogs(hogs);
        settle(rec);
        const Gaps g = findGaps(rec.samples(from, rec.frames()));
        total += g.silences + g.jumps;
        std::printf("run %d: %d silent gaps (%.1f ms lost), %d phase jumps; load average %.1f\n", r + 1,
                    g.silences, g.lostMs, g.jumps, load[0]);
        player.setFileName(QString());
    }
    std::printf("dropouts over %d runs: %d (%s)\n", runs, total, total == 0 ? "held" : "NOT held");
    return total ? 1 : 0;
}

int stopAndRate(Recorder& rec, const fs::path& file) {
    const int rounds = std::max(1, envInt("MIVOLA_BENCH_ROUNDS", 5));
    MediaPlayer player;
    std::vector<double> stops, rates;
    for (int i = 0; i < rounds; ++i) {
        if (!openPlayer(player, file)) return 1;
        player.run();
        Recorder::waitFor(1.0);
        double t0 = now();
        player.stop();
        Recorder::waitFor(1.0);
        // The last sound before the silence that stop() left.
        const long a = rec.frameAt(t0 - 0.5), b = rec.frameAt(t0 + 0.9);
        const auto s = rec.samples(a, b);
        long last = -1;
        for (long n = static_cast<long>(s.size()) - 1; n >= 0; --n)
            if (std::abs(s[n]) >= kLoud) {
                last = a + n;
                break;
            }
        if (last >= 0) stops.push_back((rec.timeOf(last) - t0) * 1000);

        // A rate change is heard where the sine first breaks.
        player.run();
        Recorder::waitFor(1.0);
        t0 = now();
        player.setRate(2.0);
        Recorder::waitFor(1.0);
        const long c = rec.frameAt(t0 - 0.2);
        const auto r = rec.samples(c, rec.frameAt(t0 + 0.9));
        for (size_t n = 1; n + 1 < r.size(); ++n)
            if (breaks(r, n)) {
                rates.push_back((rec.timeOf(c + static_cast<long>(n)) - t0) * 1000);
                break;
            }
        player.setRate(1.0);
        player.setFileName(QString());
        settle(rec);
    }
    std::printf("stop(): the recording falls silent after median %.1f ms (min %.1f, %zu rounds)\n",
                median(stops), minimum(stops), stops.size());
    std::printf("setRate(2): the tone changes after median %.1f ms (min %.1f, %zu rounds)\n", median(rates),
                minimum(rates), rates.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    unsetenv("MIVOLA_AUDIO_SINK");
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    const std::string mode = argc > 1 ? argv[1] : "wait";
    if (std::system("command -v parec >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "sound_timing: parec is not installed\n");
        return 77;
    }
    char tmpl[] = "/tmp/mivola-sound-timing-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const double seconds = std::max(1, envInt("MIVOLA_BENCH_SECONDS", 30));
    const fs::path shortTone = dir / "short.wav", longTone = dir / "long.wav";
    // The other formats, for the play after a wait.
    std::vector<Format> others;
    if (mode == "wait") {
        fx::Tone tone;
        tone.seconds = 1;
        tone.sampleRate = kRate;
        auto put = [&](const std::string& label, const std::string& name, const fx::Bytes& bytes) {
            if (bytes.empty()) return;  // no encoder here
            fx::writeFile((dir / name).string(), bytes);
            others.push_back({label, dir / name});
        };
        put("AIFF", "t.aif", fx::aiff(tone));
        put("MP3", "t.mp3", fx::mp3(tone));
        fx::MidiTune tune;
        tune.notes = {69, 72, 76, 81};
        tune.noteMillis = 250;
        put("MIDI", "t.mid", fx::midi(tune));
    }
    fx::writeFile(shortTone.string(), sine(mode == "stop" ? 4.0 : 1.0));
    if (mode == "dropouts") fx::writeFile(longTone.string(), sine(seconds));

    Recorder rec;
    if (!rec.start()) {
        std::fprintf(stderr, "sound_timing: nothing recorded from rec.monitor (is the sound server up?)\n");
        fs::remove_all(dir);
        return 77;
    }
    int failed = 0;
    if (mode == "wait") {
        const int rounds = std::max(1, envInt("MIVOLA_BENCH_ROUNDS", 5));
        std::printf(
            "play after a wait: first sound after run(), ms; reference: a bare playbin READY -> PLAYING\n");
        std::printf("(%d interleaved rounds each; target: ours <= 30 ms after every wait)\n", rounds);
        failed = playAfterWait(rec, {{"WAVE", shortTone}}, numbers("MIVOLA_BENCH_WAITS", "0 3 10"), rounds);
        const int formatRounds = std::max(1, envInt("MIVOLA_BENCH_FORMAT_ROUNDS", 3));
        std::printf("the other formats after a wait of 3 s (%d rounds each):\n", formatRounds);
        failed += playAfterWait(rec, others, {3.0}, formatRounds);
    } else if (mode == "dropouts")
        failed = dropouts(rec, longTone, seconds);
    else if (mode == "stop")
        failed = stopAndRate(rec, shortTone);
    else
        std::fprintf(stderr, "sound_timing: unknown mode %s\n", mode.c_str()), failed = 2;
    rec.stop();
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
