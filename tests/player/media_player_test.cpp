// The media player on the real playbin, with short files made by code. The
// sink is MIVOLA_AUDIO_SINK ("fakesink sync=true" under CTest), so playing
// takes the media's own time; the level tests capture the output instead, and
// the seek and rate tests read what reached a recording sink of their own.
// Nothing here measures the wall clock: a busy machine stretches it.
#include <fcntl.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../support/AudioFixtures.h"
#include "../support/Wait.h"
#include "media/MediaPlayer.h"

namespace fx = mivola::fixtures;
using mivola::media::MediaPlayer;

namespace {

using mivola::test::waitUntil;

void pump(int ms) {
    waitUntil([] { return false; }, ms);
}

// Counts what the player raised.
struct Events {
    int opened = 0, ended = 0, ticks = 0, errors = 0;
    int errorCode = 0;
    QString errorText;
    double durationAtOpen = -1;  // read in the handler, as the program does

    Events() = default;

    void reset() { *this = Events(); }

    explicit Events(MediaPlayer& p) {
        QObject::connect(&p, &MediaPlayer::openComplete, [this, &p] {
            ++opened;
            durationAtOpen = p.durationSeconds();
        });
        QObject::connect(&p, &MediaPlayer::stateChange, [this] { ++ended; });
        QObject::connect(&p, &MediaPlayer::timer, [this] { ++ticks; });
        QObject::connect(&p, &MediaPlayer::error, [this](int code, const QString& text) {
            ++errors;
            errorCode = code;
            errorText = text;
        });
    }
};

class PlayerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    std::string write(const std::string& name, const fx::Bytes& bytes) {
        const std::string path = QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(fx::writeFile(path, bytes));
        return path;
    }

    // Opens a file and waits for openComplete; false (with the reason
    // recorded as a failure) when an error came instead.
    static bool openAndWait(MediaPlayer& p, Events& e, const std::string& path) {
        const int before = e.opened;
        p.setFileName(QString::fromStdString(path));
        const bool done = waitUntil([&] { return e.opened > before || e.errors > 0; }, 5000);
        EXPECT_TRUE(done) << "no openComplete for " << path;
        EXPECT_EQ(e.errors, 0) << e.errorCode << " " << e.errorText.toStdString();
        return done && e.errors == 0;
    }

    // Plays from the current position to the end. The time limit only keeps
    // a player that never ends from hanging the test.
    static void playThrough(MediaPlayer& p, Events& e, double mediaSeconds) {
        const int before = e.ended;
        p.run();
        EXPECT_TRUE(waitUntil([&] { return e.ended > before || e.errors > 0; },
                              static_cast<int>(mediaSeconds * 1000) + 5000))
            << "the end of the media never came";
    }
};

// ---- a sink that records what reaches it ----------------------------------------
//
// It synchronises to the clock like "fakesink sync=true" and notes, in order,
// every time segment it receives (the rate it plays at, rate times applied
// rate, so a tempo filter in front changes nothing, and the stream time it
// starts at) and the end of the stream. That is the pipeline's own account of
// where and how fast it played.

struct SinkEvent {
    bool end = false;  // the end of the stream; otherwise a segment
    double rate = 0;   // the segment's rate
    double time = 0;   // the stream time the segment starts at, seconds
};

class SinkLog {
public:
    void reset() {
        std::lock_guard lock(m_);
        events_.clear();
    }
    void add(const SinkEvent& e) {
        std::lock_guard lock(m_);
        events_.push_back(e);
    }
    std::vector<SinkEvent> events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    // The segments that came before the first end of the stream.
    std::vector<SinkEvent> segmentsBeforeEnd() const {
        std::vector<SinkEvent> out;
        for (const auto& e : events()) {
            if (e.end) break;
            out.push_back(e);
        }
        return out;
    }
    int ends() const {
        int n = 0;
        for (const auto& e : events()) n += e.end;
        return n;
    }

private:
    mutable std::mutex m_;
    std::vector<SinkEvent> events_;
};

SinkLog& sinkLog() {
    static SinkLog log;
    return log;
}

// Each stream that reached the recording sink (a stream-start event opens
// one) with the running time of its first sample and of the end of its last
// one: a next file that follows with no gap starts where the one before
// ended.
struct StreamSpan {
    double first = -1;  // seconds of running time; -1 until a buffer came
    double end = -1;
};

class StreamLog {
public:
    void reset() {
        std::lock_guard lock(m_);
        spans_.clear();
    }
    void startStream() {
        std::lock_guard lock(m_);
        spans_.push_back({});
    }
    void buffer(double first, double end) {
        std::lock_guard lock(m_);
        if (spans_.empty()) spans_.push_back({});
        if (spans_.back().first < 0) spans_.back().first = first;
        spans_.back().end = end;
    }
    std::vector<StreamSpan> spans() const {
        std::lock_guard lock(m_);
        return spans_;
    }

private:
    mutable std::mutex m_;
    std::vector<StreamSpan> spans_;
};

StreamLog& streamLog() {
    static StreamLog log;
    return log;
}

}  // namespace

struct MivolaRecordingSink {
    GstBaseSink parent;
};
struct MivolaRecordingSinkClass {
    GstBaseSinkClass parent_class;
};

G_DEFINE_TYPE(MivolaRecordingSink, mivola_recording_sink, GST_TYPE_BASE_SINK)

static gboolean mivola_recording_sink_event(GstBaseSink* sink, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* seg = nullptr;
        gst_event_parse_segment(event, &seg);
        if (seg->format == GST_FORMAT_TIME)
            sinkLog().add(
                {false, seg->rate * seg->applied_rate, static_cast<double>(seg->time) / GST_SECOND});
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
        sinkLog().add({true, 0, 0});
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
        streamLog().startStream();
    }
    return GST_BASE_SINK_CLASS(mivola_recording_sink_parent_class)->event(sink, event);
}

static GstFlowReturn mivola_recording_sink_render(GstBaseSink* sink, GstBuffer* buffer) {
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    if (GST_CLOCK_TIME_IS_VALID(pts) && GST_CLOCK_TIME_IS_VALID(duration)) {
        const GstSegment* seg = &sink->segment;
        const guint64 first = gst_segment_to_running_time(seg, GST_FORMAT_TIME, pts);
        const guint64 end = gst_segment_to_running_time(seg, GST_FORMAT_TIME, pts + duration);
        if (GST_CLOCK_TIME_IS_VALID(first) && GST_CLOCK_TIME_IS_VALID(end))
            streamLog().buffer(static_cast<double>(first) / GST_SECOND,
                               static_cast<double>(end) / GST_SECOND);
    }
    return GST_FLOW_OK;
}

static void mivola_recording_sink_class_init(MivolaRecordingSinkClass* klass) {
    static GstStaticPadTemplate sinkTemplate =
        GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_set_static_metadata(element, "Recording sink", "Sink", "Notes segments and the end",
                                          "Mivola tests");
    auto* base = GST_BASE_SINK_CLASS(klass);
    base->event = mivola_recording_sink_event;
    base->render = mivola_recording_sink_render;
}

static void mivola_recording_sink_init(MivolaRecordingSink* self) {
    gst_base_sink_set_sync(GST_BASE_SINK(self), TRUE);
}

namespace {

// The sink description for MediaPlayer::setAudioSink; registers the element
// on first use.
QString recordingSink() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gst_is_initialized()) gst_init(nullptr, nullptr);
        gst_element_register(nullptr, "mivolarecordingsink", GST_RANK_NONE, mivola_recording_sink_get_type());
    });
    return QStringLiteral("mivolarecordingsink");
}

// Is the file open anywhere in this process?
bool fileIsOpen(const std::string& path) {
    const auto target = std::filesystem::canonical(path);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto link = std::filesystem::read_symlink(fd.path(), ec);
        if (!ec && link == target) return true;
    }
    return false;
}

struct Format {
    std::string name;  // file name, extension included
    std::function<fx::Bytes()> make;
    double seconds;    // the media's duration
    double tolerance;  // how far the player's duration may stray
};

std::vector<Format> everyFormat() {
    fx::Tone tone;
    tone.seconds = 0.3;
    fx::Tone mono8 = tone;
    mono8.channels = 1;
    mono8.bits = 8;
    mono8.sampleRate = 22050;
    mono8.seconds = 0.30005;  // an odd number of data bytes
    fx::Melody melody;
    melody.notes = {60, 0, 67};
    melody.noteMillis = 100;
    fx::MidiTune tune;
    tune.noteMillis = 75;
    fx::MidiTune tune1 = tune;
    tune1.format = 1;
    fx::MpegFrames mp2;
    mp2.seconds = 0.3;
    fx::MpegFrames mp1 = mp2;
    mp1.layer = 1;
    fx::MpegFrames mp2at48 = mp2;
    mp2at48.sampleRate = 48000;

    fx::Id3v1 tag;
    tag.title = "Title";
    tag.artist = "Artist";

    fx::RiffMpeg plain;  // fmt 0x55 + data
    fx::RiffMpeg converter;
    converter.converterChunks = true;
    fx::RiffMpeg layer2;
    layer2.formatTag = 0x50;
    fx::RiffMpeg rmp3;
    rmp3.form = "RMP3";

    auto oddMp3 = [tone] {
        auto b = fx::mp3(tone);
        b.push_back(0);  // as a converter's data chunk of odd size ends
        return b;
    };

    return {
        {"tone.wav", [=] { return fx::wave(tone); }, 0.3, 0.01},
        {"mono8.wav", [=] { return fx::wave(mono8); }, 0.3, 0.01},
        {"melody.wav", [=] { return fx::wave(melody); }, fx::melodySeconds(melody), 0.01},
        {"tone.aif", [=] { return fx::aiff(tone); }, 0.3, 0.01},
        {"tune0.mid", [=] { return fx::midi(tune); }, fx::midiSeconds(tune), 0.05},
        {"tune1.mid", [=] { return fx::midi(tune1); }, fx::midiSeconds(tune1), 0.05},
        {"tune.rmi", [=] { return fx::rmi(tune); }, fx::midiSeconds(tune), 0.05},
        {"info.mp3", [=] { return fx::mp3(tone); }, 0.3, 0.03},
        {"plain.mp3",
         [=] {
             return fx::mp3(tone, {128, false});
         },
         0.3, 0.08},  // encoder delay and padding count
        {"tone.mp2", [=] { return fx::mpegFrames(mp2); }, fx::mpegSeconds(mp2), 0.03},
        {"tagged.mp2", [=] { return fx::withId3v1(fx::mpegFrames(mp2at48), tag); }, fx::mpegSeconds(mp2at48),
         0.03},
        {"tone.mp1", [=] { return fx::mpegFrames(mp1); }, fx::mpegSeconds(mp1), 0.03},
        {"plain.mpg", [=] { return fx::riffMpeg(fx::mp3(tone), plain); }, 0.3, 0.03},
        {"converter.mpg", [=] { return fx::riffMpeg(oddMp3(), converter); }, 0.3, 0.03},
        {"layer2.mpg", [=] { return fx::riffMpeg(fx::mpegFrames(mp2), layer2); }, fx::mpegSeconds(mp2), 0.03},
        {"layer1.mpg", [=] { return fx::riffMpeg(fx::mpegFrames(mp1), layer2); }, fx::mpegSeconds(mp1), 0.03},
        {"song.rmp", [=] { return fx::riffMpeg(fx::mp3(tone), rmp3); }, 0.3, 0.03},
    };
}

TEST_F(PlayerTest, EveryFormatOpensWithItsDurationAndPlaysBackToTheStart) {
    MediaPlayer p;
    Events e(p);
    for (const auto& f : everyFormat()) {
        SCOPED_TRACE(f.name);
        const auto bytes = f.make();
        ASSERT_FALSE(bytes.empty());
        const std::string path = write(f.name, bytes);
        if (!openAndWait(p, e, path)) continue;

        EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
        EXPECT_EQ(p.fileName().toStdString(), path);
        EXPECT_NEAR(e.durationAtOpen, f.seconds, f.tolerance);
        EXPECT_NEAR(p.durationSeconds(), f.seconds, f.tolerance);
        EXPECT_EQ(p.positionSeconds(), 0.0);

        const int endsBefore = e.ended;
        playThrough(p, e, f.seconds);
        EXPECT_EQ(e.errors, 0) << e.errorText.toStdString();
        EXPECT_EQ(e.ended, endsBefore + 1);
        EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
        EXPECT_EQ(p.positionSeconds(), 0.0);  // exactly: callers test for it
    }
}

TEST_F(PlayerTest, RunAfterTheEndPlaysTheFileAgain) {
    // Repeat play restarts from the stateChange handler itself.
    MediaPlayer p;
    Events e(p);
    int plays = 0;
    QObject::connect(&p, &MediaPlayer::stateChange, [&] {
        if (++plays < 3) p.run();
    });
    fx::Tone tone;
    tone.seconds = 0.2;
    ASSERT_TRUE(openAndWait(p, e, write("t.wav", fx::wave(tone))));
    p.run();
    EXPECT_TRUE(waitUntil([&] { return plays == 3; }, 5000));
    EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
    EXPECT_EQ(p.positionSeconds(), 0.0);
}

TEST_F(PlayerTest, StopRewindsAndEndsTheTimer) {
    // On each way a file reaches GStreamer: its own file source, and the
    // player's feed for MPEG inside RIFF (pull mode) and for AIFF (push mode).
    fx::Tone tone;
    tone.seconds = 2.0;
    fx::RiffMpeg layer2;
    layer2.formatTag = 0x50;
    fx::MpegFrames frames;
    frames.seconds = 2.0;
    const std::vector<std::string> files = {
        write("t.wav", fx::wave(tone)),
        write("t.mpg", fx::riffMpeg(fx::mpegFrames(frames), layer2)),
        write("t.aif", fx::aiff(tone)),
    };
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        MediaPlayer p;
        p.setAudioSink(recordingSink());
        Events e(p);
        ASSERT_TRUE(openAndWait(p, e, path));

        p.run();
        EXPECT_EQ(p.state(), MediaPlayer::State::Running);
        ASSERT_TRUE(waitUntil([&] { return e.ticks >= 3; }, 2000));
        EXPECT_GT(p.positionSeconds(), 0.1);

        p.stop();
        EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
        EXPECT_EQ(p.positionSeconds(), 0.0);
        const int ticks = e.ticks;
        pump(300);
        EXPECT_EQ(e.ticks, ticks);
        EXPECT_EQ(e.ended, 0);  // stop is no end of the media

        sinkLog().reset();
        p.setPositionSeconds(1.6);
        EXPECT_NEAR(p.positionSeconds(), 1.6, 0.05);
        playThrough(p, e, 0.4);
        EXPECT_EQ(e.ended, 1);
        EXPECT_EQ(p.positionSeconds(), 0.0);

        // From 1.6 s on, not from the start: up to the end of the stream the
        // sink was only given the stretch that starts at the seek.
        const auto played = sinkLog().segmentsBeforeEnd();
        ASSERT_FALSE(played.empty());
        for (const auto& seg : played) EXPECT_NEAR(seg.time, 1.6, 0.05);
        EXPECT_EQ(sinkLog().ends(), 1);
    }
}

TEST_F(PlayerTest, EmptyNameReleasesTheFileAtOnce) {
    fx::Tone tone;
    tone.seconds = 1.0;
    const std::vector<std::string> files = {
        write("t.wav", fx::wave(tone)),
        write("t.mpg", fx::riffMpeg(fx::mp3(tone))),  // read through the player's own feed
        write("t.aif", fx::aiff(tone)),               // likewise
    };
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        MediaPlayer p;
        Events e(p);
        ASSERT_TRUE(openAndWait(p, e, path));
        p.run();
        ASSERT_TRUE(waitUntil([&] { return e.ticks >= 1; }, 2000));
        ASSERT_TRUE(fileIsOpen(path));

        p.setFileName("");
        EXPECT_FALSE(fileIsOpen(path));
        EXPECT_EQ(p.state(), MediaPlayer::State::Empty);
        EXPECT_EQ(p.fileName(), "");
        EXPECT_EQ(p.positionSeconds(), 0.0);
        const int ticks = e.ticks;
        pump(300);
        EXPECT_EQ(e.ticks, ticks);
        EXPECT_EQ(e.ended + e.errors, 0);
    }
}

TEST_F(PlayerTest, ReplacedOrReleasedOpeningsRaiseNothingStale) {
    MediaPlayer p;
    Events e(p);
    fx::Tone shortTone;
    shortTone.seconds = 0.2;
    fx::Tone longTone;
    longTone.seconds = 0.7;
    const auto a = write("a.wav", fx::wave(shortTone));
    const auto b = write("b.wav", fx::wave(longTone));

    p.setFileName(QString::fromStdString(a));
    p.setFileName("");
    pump(300);
    EXPECT_EQ(e.opened, 0);
    EXPECT_FALSE(fileIsOpen(a));

    p.setFileName(QString::fromStdString(a));
    p.setFileName(QString::fromStdString(b));
    ASSERT_TRUE(waitUntil([&] { return e.opened > 0; }, 5000));
    pump(200);
    EXPECT_EQ(e.opened, 1);
    EXPECT_EQ(p.fileName().toStdString(), b);
    EXPECT_NEAR(p.durationSeconds(), 0.7, 0.01);
}

TEST_F(PlayerTest, AnUnplayableFileRaisesErrorAndLeavesThePlayerEmpty) {
    std::vector<std::uint8_t> text(4000, 'x');
    std::vector<std::uint8_t> notMidi = {'M', 'Z', 0x90, 0x00, 0x03};  // starts like MIDI, is none
    notMidi.resize(3000, 0x41);
    const std::vector<std::string> files = {
        write("text.mp3", text),
        write("program.mid", notMidi),
        write("empty.wav", {}),
        QDir(dir.path()).filePath("missing.wav").toStdString(),
    };
    fx::Tone tone;
    tone.seconds = 0.2;
    const auto good = write("good.wav", fx::wave(tone));

    MediaPlayer p;
    Events e(p);
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        e.reset();
        p.setFileName(QString::fromStdString(path));
        ASSERT_TRUE(waitUntil([&] { return e.errors > 0 || e.opened > 0; }, 5000));
        EXPECT_EQ(e.opened, 0);
        EXPECT_EQ(e.errors, 1);
        EXPECT_NE(e.errorCode, 0);
        EXPECT_FALSE(e.errorText.isEmpty());  // GStreamer's own words
        EXPECT_EQ(p.state(), MediaPlayer::State::Empty);
        EXPECT_EQ(p.fileName(), "");
        pump(100);
        EXPECT_EQ(e.errors, 1);

        // The player is usable again at once.
        e.reset();
        ASSERT_TRUE(openAndWait(p, e, good));
        p.setFileName("");
    }
}

// ---- what comes out ------------------------------------------------------------

struct Level {
    double left = 0, right = 0;  // RMS in dB relative to full scale
};

// Reads interleaved stereo 32-bit floats and measures the middle 80 %, away
// from the edges of the stream.
Level measure(const std::string& rawPath) {
    QFile f(QString::fromStdString(rawPath));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = f.readAll();
    const auto* s = reinterpret_cast<const float*>(raw.constData());
    const qsizetype frames = raw.size() / 8;
    double sum[2] = {0, 0};
    const qsizetype from = frames / 10, to = frames - frames / 10;
    for (qsizetype i = from; i < to; ++i)
        for (int c = 0; c < 2; ++c) sum[c] += double(s[2 * i + c]) * s[2 * i + c];
    auto db = [&](double x) { return x > 0 ? 10 * std::log10(x / double(to - from)) : -200.0; };
    return {db(sum[0]), db(sum[1])};
}

TEST_F(PlayerTest, VolumeAndBalanceChangeTheOutputByTheirDecibels) {
    fx::Tone stereo;  // amplitude 0.5: a sine's RMS sits 3.01 dB below its peak
    stereo.seconds = 0.3;
    fx::Tone mono = stereo;
    mono.channels = 1;
    const double full = 20 * std::log10(stereo.amplitude / std::sqrt(2.0));
    const auto stereoPath = write("stereo.wav", fx::wave(stereo));
    const auto monoPath = write("mono.wav", fx::wave(mono));
    constexpr double kSilent = -150;  // below this, nothing came out

    struct Case {
        int volume, balance;
        const std::string* file;
        double left, right;  // dB relative to the source
    };
    std::vector<Case> cases;
    // Every value of the control panel's volume and balance scales: each
    // names the decibels it takes away, and the ends silence.
    for (int v : {0, -100, -200, -350, -500, -700, -900, -1200, -1500, -2000, -9640}) {
        const double db = v == -9640 ? kSilent : v / 100.0;
        cases.push_back({v, 0, &stereoPath, db, db});
    }
    for (int b : {-9640, -1000, -500, -250, -125, 125, 250, 500, 1000, 9640}) {
        const double db = std::abs(b) == 9640 ? kSilent : -std::abs(b) / 100.0;
        cases.push_back({0, b, &stereoPath, b > 0 ? db : 0, b < 0 ? db : 0});
    }
    cases.push_back({-500, 125, &stereoPath, -6.25, -5});  // the two add up
    cases.push_back({0, 1000, &monoPath, -10, 0});         // a mono file is spread over both channels first
    cases.push_back({0, 0, &monoPath, 0, 0});              // also where nothing else changes its sound

    MediaPlayer p;
    Events e(p);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "volume " << c.volume << " balance " << c.balance << " " << *c.file);
        // filesink would empty its file at the rewind after the end (a
        // flushing seek); an fdsink on a file opened for appending keeps
        // everything.
        const std::string raw = QDir(dir.path()).filePath(QString("out%1.raw").arg(++n)).toStdString();
        const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        p.setAudioSink(QString::fromStdString(
            "audioconvert ! audio/x-raw,format=F32LE,channels=2 ! fdsink sync=false fd=" +
            std::to_string(fd)));
        p.setVolume(c.volume);
        p.setBalance(c.balance);
        ASSERT_TRUE(openAndWait(p, e, *c.file));
        playThrough(p, e, 0.3);
        p.setFileName("");
        ::close(fd);

        const Level got = measure(raw);
        auto check = [&](double measured, double expected, const char* side) {
            if (expected <= kSilent)
                EXPECT_LT(measured, kSilent) << side;
            else
                EXPECT_NEAR(measured - full, expected, 0.5) << side;
        };
        check(got.left, c.left, "left");
        check(got.right, c.right, "right");
    }
}

TEST_F(PlayerTest, RateTwoReachesThePipelineAndStaysForTheNextFile) {
    fx::Tone tone;
    tone.seconds = 1.0;
    fx::MidiTune tune;  // eight notes of 125 ms
    tune.notes = {60, 62, 64, 65, 67, 69, 71, 72};
    const std::vector<std::string> files = {write("t.wav", fx::wave(tone)), write("t.mid", fx::midi(tune)),
                                            write("t.aif", fx::aiff(tone))};
    auto rateOfLastSegmentBeforeEnd = [] {
        const auto played = sinkLog().segmentsBeforeEnd();
        return played.empty() ? 0.0 : played.back().rate;
    };

    for (const auto& path : files) {
        SCOPED_TRACE(path);
        MediaPlayer p;
        p.setAudioSink(recordingSink());
        Events e(p);
        sinkLog().reset();
        ASSERT_TRUE(openAndWait(p, e, path));
        EXPECT_EQ(p.rate(), 1.0);
        playThrough(p, e, 1.0);
        EXPECT_EQ(e.ended, 1);
        EXPECT_EQ(sinkLog().ends(), 1);
        EXPECT_EQ(rateOfLastSegmentBeforeEnd(), 1.0);

        // Set on the loaded file, the rate reaches its pipeline at once.
        sinkLog().reset();
        p.setRate(2.0);
        EXPECT_EQ(p.rate(), 2.0);
        EXPECT_TRUE(waitUntil(
            [] {
                const auto seen = sinkLog().events();
                return !seen.empty() && seen.back().rate == 2.0;
            },
            5000))
            << "no segment at rate 2 reached the sink";

        // The next file keeps it, from its start to its end.
        sinkLog().reset();
        ASSERT_TRUE(openAndWait(p, e, path));
        EXPECT_EQ(p.rate(), 2.0);
        EXPECT_NEAR(p.durationSeconds(), 1.0, 0.02);  // the media's length, not the playing time
        playThrough(p, e, 1.0);
        EXPECT_EQ(e.errors, 0);
        EXPECT_EQ(e.ended, 2);
        EXPECT_EQ(sinkLog().ends(), 1);
        EXPECT_EQ(rateOfLastSegmentBeforeEnd(), 2.0);
        const auto played = sinkLog().segmentsBeforeEnd();
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back().time, 0.0);  // from the start
        EXPECT_EQ(p.positionSeconds(), 0.0);
    }
}

// ---- the next file ----------------------------------------------------------------

TEST_F(PlayerTest, ANextFileFollowsWithoutAGapAndBecomesTheFileThePlayerHolds) {
    // On each road into GStreamer: our pull feed (WAVE), our push feed
    // (AIFF) and GStreamer's own file source (MP3), and across roads. The
    // first file is long enough that playbin asks for the next one after it
    // has opened (about a second before its end), as with a real track.
    fx::Tone a;
    a.seconds = 2.0;
    fx::Tone b = a;
    b.seconds = 0.7;
    b.frequency = 660;
    struct Pair {
        std::string first, second;
        std::function<fx::Bytes(const fx::Tone&)> makeFirst, makeSecond;
        double tolerance;  // of the second file's duration
    };
    auto wav = [](const fx::Tone& t) { return fx::wave(t); };
    auto aif = [](const fx::Tone& t) { return fx::aiff(t); };
    auto mp3 = [](const fx::Tone& t) { return fx::mp3(t); };
    const std::vector<Pair> pairs = {
        {"a.wav", "b.wav", wav, wav, 0.01},
        {"a.aif", "b.aif", aif, aif, 0.01},
        {"a2.wav", "b2.mp3", wav, mp3, 0.05},
        {"a3.mp3", "b3.aif", mp3, aif, 0.01},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first + " -> " + pair.second);
        const std::string first = write(pair.first, pair.makeFirst(a));
        const std::string second = write(pair.second, pair.makeSecond(b));
        MediaPlayer p;
        p.setAudioSink(recordingSink());
        Events e(p);
        int started = 0;
        QString fileAtStart;
        double positionAtStart = -1, durationAtStart = -1;
        QObject::connect(&p, &MediaPlayer::nextStarted, [&] {
            ++started;
            fileAtStart = p.fileName();
            positionAtStart = p.positionSeconds();
            durationAtStart = p.durationSeconds();
        });
        ASSERT_TRUE(openAndWait(p, e, first));
        sinkLog().reset();
        streamLog().reset();
        ASSERT_TRUE(p.setNextFileName(QString::fromStdString(second)));
        EXPECT_EQ(p.nextFileName(), QString::fromStdString(second));

        playThrough(p, e, a.seconds + b.seconds);
        EXPECT_EQ(e.errors, 0);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(e.ended, 1);  // only at the end of the second file
        EXPECT_EQ(sinkLog().ends(), 1);
        EXPECT_EQ(fileAtStart, QString::fromStdString(second));
        EXPECT_EQ(p.fileName(), QString::fromStdString(second));
        EXPECT_TRUE(p.nextFileName().isEmpty());
        EXPECT_GE(positionAtStart, 0.0);
        EXPECT_LT(positionAtStart, 0.3);  // its own position, not the first file's
        EXPECT_NEAR(p.durationSeconds(), b.seconds, pair.tolerance);
        EXPECT_NEAR(durationAtStart, b.seconds, pair.tolerance);
        EXPECT_EQ(p.positionSeconds(), 0.0);
        EXPECT_EQ(p.state(), MediaPlayer::State::Ready);

        // The pipeline's own account: two streams, the second's first sample
        // at the running time where the first one's last sample ended.
        const auto spans = streamLog().spans();
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_NEAR(spans[1].first, spans[0].end, 0.0005);
        EXPECT_GT(spans[0].end - spans[0].first, a.seconds - 0.06);
        EXPECT_GT(spans[1].end - spans[1].first, b.seconds - 0.06);

        // Run again: the second file from its start, and nothing follows.
        streamLog().reset();
        playThrough(p, e, b.seconds);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(e.ended, 2);
    }
}

TEST_F(PlayerTest, ADroppedNextFileNeverPlays) {
    // Dropped before playing, early while playing, near the end (playbin
    // asks for the next file about a second before the end, so it has taken
    // it by then), by stop() early and near the end, and by a new file name:
    // each time the first file ends as a file with nothing after it does.
    fx::Tone tone;
    tone.seconds = 2.0;
    const std::string first = write("a.wav", fx::wave(tone));
    const std::string second = write("b.wav", fx::wave(tone));
    enum class How { BeforeRun, WhilePlaying, NearTheEnd, Stop, StopNearTheEnd };
    for (How how : {How::BeforeRun, How::WhilePlaying, How::NearTheEnd, How::Stop, How::StopNearTheEnd}) {
        SCOPED_TRACE(static_cast<int>(how));
        MediaPlayer p;
        p.setAudioSink(recordingSink());
        Events e(p);
        int started = 0;
        QObject::connect(&p, &MediaPlayer::nextStarted, [&] { ++started; });
        ASSERT_TRUE(openAndWait(p, e, first));
        ASSERT_TRUE(p.setNextFileName(QString::fromStdString(second)));
        if (how == How::BeforeRun) {
            ASSERT_TRUE(p.setNextFileName(QString()));
        }
        p.run();
        ASSERT_TRUE(waitUntil([&] { return e.ticks >= 3; }, 3000));
        if (how == How::NearTheEnd || how == How::StopNearTheEnd) {
            ASSERT_TRUE(waitUntil([&] { return p.positionSeconds() > 1.5; }, 5000));
        }
        if (how == How::WhilePlaying || how == How::NearTheEnd) {
            ASSERT_TRUE(p.setNextFileName(QString()));
            EXPECT_EQ(p.state(), MediaPlayer::State::Running);
            EXPECT_GT(p.positionSeconds(), 0.1);  // it goes on where it was
        }
        if (how == How::Stop || how == How::StopNearTheEnd) {
            p.stop();
            EXPECT_EQ(p.positionSeconds(), 0.0);
            EXPECT_EQ(p.state(), MediaPlayer::State::Ready);
        }
        EXPECT_TRUE(p.nextFileName().isEmpty());
        const int before = e.ended;
        if (p.state() == MediaPlayer::State::Ready) p.run();
        ASSERT_TRUE(waitUntil([&] { return e.ended > before || e.errors > 0; }, 6000));
        EXPECT_EQ(e.errors, 0);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(p.fileName(), QString::fromStdString(first));
        EXPECT_EQ(p.positionSeconds(), 0.0);
    }

    // A new file name drops it too; a file that cannot be read is refused.
    MediaPlayer p;
    p.setAudioSink(recordingSink());
    Events e(p);
    EXPECT_FALSE(p.setNextFileName(QString::fromStdString(second)));  // nothing open
    ASSERT_TRUE(openAndWait(p, e, first));
    EXPECT_FALSE(p.setNextFileName(QDir(dir.path()).filePath(QStringLiteral("missing.wav"))));
    ASSERT_TRUE(p.setNextFileName(QString::fromStdString(second)));
    ASSERT_TRUE(openAndWait(p, e, first));
    EXPECT_TRUE(p.nextFileName().isEmpty());
}

}  // namespace
