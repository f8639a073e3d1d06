// The player's opening latency per format: from setFileName(path) on
// media::MediaPlayer to its openComplete() reaching the Qt event loop,
// against a bare playbin of the same file in the same process: set "uri",
// set PAUSED, wait on the bus for ASYNC_DONE (the preroll).
//
// Both sides keep one playbin for the whole run and are brought to NULL,
// untimed, before each opening, as the program releases its file before it
// opens the next. Both use the same audio sink: $MIVOLA_AUDIO_SINK, else
// "fakesink sync=true" (a benchmark machine need not have a sound card; a
// sink's own start-up cost would fall on both sides alike). The bare playbin
// gets the same "flags" as the player's (audio only: a playbin with its
// default flags also builds video and subtitle chains and is slower, which
// would flatter us) and, for MIDI, the same sound font (fluiddec left to
// itself searches its default places and loads more slowly, which would
// flatter us too); it has no audio filter, none of our feeds and no Qt
// event loop in between: what it lacks is exactly what the ratio measures.
//
// Where the bare playbin cannot open a file at all (MPEG audio inside RIFF,
// which wavparse loses; AIFF, whose preroll in pull mode stalls now and
// then), the failures are counted and no ratio is made from those runs.
//
// Settings: MIVOLA_BENCH_PAIRS (default 9), MIVOLA_BENCH_WARMUP (default 2).

#include <gst/gst.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/AudioFixtures.h"
#include "PairedRuns.h"
#include "media/MediaPlayer.h"

namespace fs = std::filesystem;
namespace fx = mivola::fixtures;
using mivola::media::MediaPlayer;
using namespace mivola::bench;

namespace {

// The slowest opening seen here (MIDI, with its sound font) takes about
// 100 ms; a bare preroll that has not finished in 3 s never will.
constexpr int kTimeoutMs = 3000;
// playbin's GST_PLAY_FLAG_AUDIO, as the player sets it.
constexpr guint kPlayFlagAudioOnly = 1u << 1;

struct Format {
    std::string label;
    fs::path path;
};

fx::Melody tune(int notes, int sampleRate, int channels, int bits) {
    fx::Melody m;
    m.notes.clear();
    for (int i = 0; i < notes; ++i) m.notes.push_back(57 + (i * 5) % 17);
    m.sampleRate = sampleRate;
    m.channels = channels;
    m.bits = bits;
    return m;
}

bool haveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<Format> makeFiles(const fs::path& dir) {
    std::vector<Format> out;
    auto put = [&](const std::string& label, const std::string& name, const fx::Bytes& bytes) {
        if (bytes.empty()) {
            std::printf("  (no %s here: no encoder)\n", label.c_str());
            return;
        }
        const fs::path p = dir / name;
        fx::writeFile(p.string(), bytes);
        out.push_back({label, p});
    };
    // Ten seconds of sound each.
    const fx::Bytes cd = fx::wave(tune(40, 44100, 2, 16));
    put("WAVE 16 bit", "a.wav", cd);
    put("WAVE 8 bit", "b.wav", fx::wave(tune(40, 22050, 1, 8)));
    put("AIFF", "c.aif", fx::aiff(fx::pcm(tune(40, 44100, 2, 16))));
    const fx::Bytes cbr = fx::mp3(cd, {128, true});
    put("MP3 CBR", "d.mp3", cbr);
    if (haveProgram("lame")) {
        const std::string w = (dir / "in.wav").string(), v = (dir / "e.mp3").string(),
                          t = (dir / "f.mp3").string();
        fx::writeFile(w, cd);
        if (std::system(("lame --quiet -V 4 '" + w + "' '" + v + "' >/dev/null 2>&1").c_str()) == 0)
            out.push_back({"MP3 VBR (Xing)", v});
        if (std::system(
                ("lame --quiet --cbr -b 128 --id3v2-only --tt Title --ta Artist --pad-id3v2-size 2048 '" + w +
                 "' '" + t + "' >/dev/null 2>&1")
                    .c_str()) == 0)
            out.push_back({"MP3 ID3v2", t});
        fs::remove(w);
    }
    if (haveProgram("ffmpeg")) {
        const std::string w = (dir / "in.wav").string(), m = (dir / "g.mp2").string();
        fx::writeFile(w, cd);
        if (std::system(
                ("ffmpeg -y -i '" + w + "' -c:a mp2 -b:a 192k -f mp2 '" + m + "' >/dev/null 2>&1 </dev/null")
                    .c_str()) == 0)
            out.push_back({"MP2", m});
        fs::remove(w);
    } else {
        put("MP2 (silent frames)", "g.mp2", fx::mpegFrames({2, 192, 44100, false, 10}));
    }
    put("MP1 (silent frames)", "h.mp1", fx::mpegFrames({1, 384, 44100, false, 10}));
    if (!cbr.empty()) put("MPEG in RIFF", "i.wav", fx::riffMpeg(cbr));
    fx::MidiTune t;
    t.notes = tune(80, 1, 1, 8).notes;
    put("MIDI", "j.mid", fx::midi(t));
    put("RMI", "k.rmi", fx::rmi(t));
    return out;
}

// Ours: the time from setFileName to openComplete, or -1 on an error or a
// time-out.
double openOurs(MediaPlayer& player, const fs::path& file) {
    player.setFileName(QString());
    QEventLoop loop;
    double seconds = -1;
    std::chrono::steady_clock::time_point t0;
    auto c1 = QObject::connect(&player, &MediaPlayer::openComplete, &loop, [&] {
        seconds = secondsSince(t0);
        loop.quit();
    });
    auto c2 = QObject::connect(&player, &MediaPlayer::error, &loop, [&](int, const QString& text) {
        std::fprintf(stderr, "  player error on %s: %s\n", file.c_str(), text.toUtf8().constData());
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    t0 = std::chrono::steady_clock::now();
    player.setFileName(QString::fromStdString(file.string()));
    loop.exec();
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return seconds;
}

// The reference: the same file prerolled by a plain playbin.
double openBare(GstElement* playbin, const fs::path& file) {
    gst_element_set_state(playbin, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_set_flushing(bus, TRUE);  // drop what the last file left
    gst_bus_set_flushing(bus, FALSE);
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    g_object_set(playbin, "uri", uri, nullptr);
    double seconds = -1;
    if (gst_element_set_state(playbin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE) {
        GstMessage* m = gst_bus_timed_pop_filtered(
            bus, GstClockTime(kTimeoutMs) * GST_MSECOND,
            static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
        if (m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_ASYNC_DONE) seconds = secondsSince(t0);
        if (m) gst_message_unref(m);
    }
    g_free(uri);
    gst_object_unref(bus);
    return seconds;
}

// The sound font the player gives fluiddec, given to the bare playbin too.
void onElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") == 0 &&
        fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2"))
        g_object_set(element, "soundfont", "/usr/share/sounds/sf2/TimGM6mb.sf2", nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    const int pairs = std::max(1, envInt("MIVOLA_BENCH_PAIRS", 9));
    const int warmups = envInt("MIVOLA_BENCH_WARMUP", 2);
    const QString sink = qEnvironmentVariable("MIVOLA_AUDIO_SINK", QStringLiteral("fakesink sync=true"));

    char tmpl[] = "/tmp/mivola-player-open-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    std::printf(
        "player opening: MediaPlayer setFileName -> openComplete vs bare playbin preroll (sink: %s)\n",
        sink.toUtf8().constData());
    const std::vector<Format> formats = makeFiles(dir);

    MediaPlayer player;
    player.setAudioSink(sink);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        std::fprintf(stderr, "player_open_bench: no playbin\n");
        return 1;
    }
    gst_object_ref_sink(playbin);
    GError* err = nullptr;
    GstElement* bareSink = gst_parse_bin_from_description(sink.toUtf8().constData(), TRUE, &err);
    g_clear_error(&err);
    g_object_set(playbin, "audio-sink", bareSink, "flags", kPlayFlagAudioOnly, nullptr);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), nullptr);

    std::printf("(%d warm-up rounds, %d interleaved pairs; target: ratio <= 1.2)\n", warmups, pairs);
    int failed = 0;
    for (const Format& f : formats) {
        Pairs p;
        int oursFailed = 0, bareFailed = 0;
        for (int i = 0; i < warmups + pairs; ++i) {
            double a = 0, b = 0;
            if (i % 2) {
                b = openBare(playbin, f.path);
                a = openOurs(player, f.path);
            } else {
                a = openOurs(player, f.path);
                b = openBare(playbin, f.path);
            }
            oursFailed += a < 0;
            bareFailed += b < 0;
            if (i >= warmups && a >= 0 && b >= 0) {
                p.ours.push_back(a);
                p.reference.push_back(b);
            }
        }
        // Only our own failures fail the benchmark: a file the bare playbin
        // cannot open is a known limit of the reference, reported as such.
        failed += oursFailed > 0;
        if (p.ours.empty()) {
            std::printf("%-28s no ratio: no pair completed (ours failed %d, bare failed %d of %d)\n",
                        f.label.c_str(), oursFailed, bareFailed, warmups + pairs);
            continue;
        }
        printPairs(f.label.c_str(), "bare playbin", p);
        if (oursFailed || bareFailed)
            std::printf("%-28s (openings that failed or timed out: ours %d, bare %d of %d)\n", "", oursFailed,
                        bareFailed, warmups + pairs);
    }
    player.setFileName(QString());
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
