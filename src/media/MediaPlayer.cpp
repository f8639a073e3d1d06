#include "media/MediaPlayer.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "core/audio/MpegLayout.h"
#include "core/io/ByteSource.h"
#include "media/Feed.h"
#include "media/Levels.h"
#include "media/SoundFont.h"

namespace mivola::media {

namespace {

constexpr int kTimerMs = 100;
constexpr int kOpenTimeoutMs = 20000;
constexpr int kSilence = -9640;  // hundredths of a decibel: the bottom of the volume scale means no sound
constexpr int kFullBalance = 9640;

// General MIDI sounds come from the soundfont media/SoundFont chooses (the
// user's, else TimGM6mb when it is installed). fluidsynth's default gain
// (0.2) leaves MIDI about 30 dB below a full-scale WAVE track; 1.0 brings a
// plain melody to within about 15 dB of it and still leaves headroom for
// dense arrangements before the output clips.
constexpr double kMidiGain = 1.0;

// playbin's "flags": only GST_PLAY_FLAG_AUDIO. The flags type is not in the
// public headers. Without video and subtitles an MPEG system stream plays its
// sound only and never opens a window.
constexpr guint kPlayFlagAudioOnly = 1u << 1;

double volumeFactor(int hundredthsDb) {
    if (hundredthsDb <= kSilence) return 0.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

// Balance leaves the favoured channel as it is and takes b hundredths of a
// decibel from the other, a factor of 10^(-b/2000); the end of the scale
// silences it, as the end of the volume scale does.
double balanceFactor(int hundredthsDb) {
    const int b = std::abs(hundredthsDb);
    return b >= kFullBalance ? 0.0 : std::pow(10.0, -b / 2000.0);
}

// What a pulse sink keeps queued on the sound server. GStreamer's defaults
// (200 ms asked for, of which the server's latency adjustment leaves about
// 100 ms queued) ran dry with two CPU-bound processes on our two cores;
// 500 ms asked for (about 300 ms queued) in 50 ms writes survives that. A
// stop and a rate change do not wait for it: both go through a flushing
// seek, which drops what the server holds.
constexpr gint64 kPulseBufferUs = 500000;
constexpr gint64 kPulseLatencyUs = 50000;
// A run this soon after the pause began keeps its pulse stream (see
// renewPulseStream): the silence it may queue is no longer than the pause,
// and a new stream costs about as much on PulseAudio and more on PipeWire.
// Repeat play and a run asked for while opening come this soon.
constexpr qint64 kShortPauseMs = 15;

gint64 toNs(double seconds) { return static_cast<gint64>(std::llround(seconds * GST_SECOND)); }

}  // namespace

struct MediaPlayer::Impl {
    explicit Impl(MediaPlayer* owner) : q(owner) {}

    MediaPlayer* q;
    GstElement* playbin = nullptr;
    GstElement* levels = nullptr;  // volume and balance
    GstBus* bus = nullptr;

    QString file;
    State state = State::Empty;
    double duration = 0;
    bool durationFromGst = false;  // otherwise an estimate (or unknown)
    // Set at the start, after stop() and after the end: the position then
    // reads exactly 0, whatever a position query would round to.
    bool atStart = true;
    double lastPosition = 0;
    bool runWhenOpen = false;
    std::optional<audio::MpegLayout> mpeg;

    int volume = 0;
    int balance = 0;
    double rate = 1.0;
    QString sinkDescription;
    bool sinkDirty = true;
    bool sinkTuned = false;           // our own choice of sink, whose buffering we set
    GstElement* audioSink = nullptr;  // the sink bin handed to playbin
    // A pulse sink renders: set from GStreamer's threads as autoaudiosink
    // picks its child.
    std::atomic<bool> pulse{false};
    // A stream has started at the sink but its segment has not come yet: the
    // sink still answers a position query by the stream before it (a next
    // file that just took over would read near the end of the one it
    // follows). Set and cleared by a probe on the sink's pad.
    std::atomic<bool> segmentPending{false};
    QElapsedTimer paused;  // since the pipeline last came to rest paused

    QTimer tick;
    // A local file prerolls in well under a second. Should GStreamer neither
    // finish nor fail (a race inside an element can swallow its own error),
    // the caller still hears of it instead of waiting for ever.
    QTimer openWatch;

    // Bus messages wait here for the Qt loop, stamped with the file and the
    // flushing seek that were current when GStreamer posted them.
    struct Queued {
        GstMessage* message;
        quint32 file;
        quint32 seek;
    };
    std::atomic<quint32> fileSerial{0};
    std::atomic<quint32> seekSerial{0};
    std::mutex queueMutex;
    std::deque<Queued> queue;

    // Files that GStreamer does not read well by itself go through our own
    // appsrc feed (see media/Feed.h). Its callbacks come from GStreamer's
    // streaming threads.
    media::FileFeed feed;

    // The next file, handed to playbin ahead of the current one's end so that
    // its first sample follows the last one with nothing between. playbin
    // asks for it with "about-to-finish" on a streaming thread, so what that
    // handler reads is guarded by nextMutex; the rest belongs to the Qt
    // thread. Once handed, playbin plays it at the end whatever we do, and
    // taking it back means loading the current file again (reloadCurrent).
    struct Next {
        std::string uri;     // empty: nothing prepared
        bool fed = false;    // through the spare feed
        bool handed = false; // about-to-finish gave it to playbin
        bool attachPending = false;
    };
    std::mutex nextMutex;
    Next next;
    // playbin says "about-to-finish" once per file as a rule, as soon as it
    // has read the file to its end: about a second before the end, or while
    // opening a short file. A file it says it twice for (it has happened at
    // the very end, when the first came during the opening) is past the
    // moment a next file can follow without a gap, and takes the ordinary
    // end instead. Counted since the file was opened, under nextMutex.
    int drains = 0;
    int streams = 1;
    QString nextFile;
    std::optional<audio::MpegLayout> nextMpeg;
    std::string currentUri;
    // The feed of the file that plays, and the one the next file uses; they
    // change places when the next file starts. open() starts from `feed`.
    media::FileFeed nextFeed;
    std::atomic<media::FileFeed*> current{&feed};
    media::FileFeed* spare() { return current.load() == &feed ? &nextFeed : &feed; }

    // GStreamer's start (its registry, the plugins playbin needs) takes tens
    // of milliseconds that the windows do not need: the pipeline is built on
    // this thread, started from the event loop's first round (by then the
    // windows are made, and their artwork has had the other core), and
    // ready() waits for it before anything touches GStreamer. A player used
    // before that round builds its pipeline at once.
    std::thread builder;
    bool building = false;  // the pipeline is built or being built

    void create();
    void buildPipeline();
    void ready();
    void applyLevels();
    void destroy();

    void open(const QString& path);
    void release();
    void finishOpen();
    void fail(int code, const QString& description);
    void reachEnd();
    bool prepareNext(const QString& path);
    void dropNext(bool toStart);
    void reloadCurrent(double position, bool play);
    void startNext(const std::string& uri);
    bool seekTo(double seconds);
    void rewind();
    double currentPosition();
    void refreshDuration();
    bool applySink();
    void renewPulseStream();

    void drain();
    void handle(const Queued& item);
    void clearQueue();
    void discardBusMessages();

    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data);
    static void onSourceSetup(GstElement*, GstElement* source, gpointer data);
    static void onElementSetup(GstElement*, GstElement* element, gpointer data);
    static void onAboutToFinish(GstElement* playbin, gpointer data);
    static void onSinkElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data);
    static GstPadProbeReturn onSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data);
    void noteSinkElement(GstElement* element);
};

// ---- construction ------------------------------------------------------------

void MediaPlayer::Impl::create() {
    const QString env = qEnvironmentVariable("MIVOLA_AUDIO_SINK");
    sinkDescription = env.isEmpty() ? QStringLiteral("autoaudiosink") : env;
    sinkTuned = env.isEmpty();
    QTimer::singleShot(0, q, [this] {
        if (building) return;
        building = true;
        builder = std::thread([this] { buildPipeline(); });
    });

    tick.setInterval(kTimerMs);
    QObject::connect(&tick, &QTimer::timeout, q, [this] {
        if (state == State::Running) emit q->timer();
    });
    openWatch.setSingleShot(true);
    openWatch.setInterval(kOpenTimeoutMs);
    QObject::connect(&openWatch, &QTimer::timeout, q, [this] {
        if (state != State::Opening) return;
        gchar* message = gst_error_get_message(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE);
        const QString text = QString::fromUtf8(message);
        g_free(message);
        fail(GST_CORE_ERROR_STATE_CHANGE, text);
    });
}

// On the builder thread: nothing else touches these members until ready().
void MediaPlayer::Impl::buildPipeline() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);

    playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) return;  // every open then fails with GStreamer's missing-plugin message
    gst_object_ref_sink(playbin);

    // Balance and volume are applied by our own filter rather than by the
    // sink's volume, so that they are exact and equal on every output.
    levels = media::makeLevels();
    if (levels) {
        gst_object_ref_sink(levels);
        g_object_set(playbin, "audio-filter", levels, nullptr);
    }
    g_object_set(playbin, "flags", kPlayFlagAudioOnly, nullptr);
    g_signal_connect(playbin, "source-setup", G_CALLBACK(onSourceSetup), this);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), this);
    g_signal_connect(playbin, "about-to-finish", G_CALLBACK(onAboutToFinish), this);

    bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, onBusMessage, this, nullptr);
}

void MediaPlayer::Impl::ready() {
    if (!building) {
        building = true;
        buildPipeline();
    } else if (builder.joinable()) {
        builder.join();
    } else {
        return;
    }
    applyLevels();
}

// Volume and balance set while the pipeline was still being built are
// applied when it is there.
void MediaPlayer::Impl::applyLevels() {
    if (!building || builder.joinable()) return;
    if (!levels) return;
    const double v = volumeFactor(volume);
    const double other = balanceFactor(balance);
    media::setLevels(levels, static_cast<float>(balance > 0 ? v * other : v),
                     static_cast<float>(balance < 0 ? v * other : v));
}

void MediaPlayer::Impl::destroy() {
    if (building)
        ready();
    else
        building = true;  // never built: there is no pipeline to let go
    tick.stop();
    if (playbin) gst_element_set_state(playbin, GST_STATE_NULL);
    if (bus) {
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        discardBusMessages();
        gst_object_unref(bus);
    }
    clearQueue();
    feed.close();
    nextFeed.close();
    if (audioSink) gst_object_unref(audioSink);
    if (levels) gst_object_unref(levels);
    if (playbin) gst_object_unref(playbin);
}

// ---- the bus -----------------------------------------------------------------

GstBusSyncReply MediaPlayer::Impl::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* d = static_cast<Impl*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_DURATION_CHANGED:
        case GST_MESSAGE_STREAM_START:
            break;
        default:
            // The rest stay on the bus until the Qt loop empties it
            // (discardBusMessages). Dropping them here would be simpler,
            // but a dropped STATE_CHANGED leaves the element that posted it
            // referenced for ever (measured on 1.22: every decodebin, parser
            // and MIDI synthesizer of every file stayed alive, 1.5 MB a file
            // and a soundfont per MIDI file); popped and unreffed they go.
            return GST_BUS_PASS;
    }
    bool wake;
    {
        std::lock_guard lock(d->queueMutex);
        wake = d->queue.empty();
        d->queue.push_back({gst_message_ref(message), d->fileSerial.load(), d->seekSerial.load()});
    }
    // One wake-up per batch; the Qt loop drops it if the player is gone.
    if (wake)
        QMetaObject::invokeMethod(
            d->q, [d] { d->drain(); }, Qt::QueuedConnection);
    return GST_BUS_DROP;
}

void MediaPlayer::Impl::discardBusMessages() {
    if (!bus) return;
    while (GstMessage* m = gst_bus_pop(bus)) gst_message_unref(m);
}

void MediaPlayer::Impl::drain() {
    discardBusMessages();
    // One message at a time: a handler of our signals may set another file or
    // yield to the event loop, which drains the queue from inside this loop.
    for (;;) {
        Queued item;
        {
            std::lock_guard lock(queueMutex);
            if (queue.empty()) return;
            item = queue.front();
            queue.pop_front();
        }
        handle(item);
        gst_message_unref(item.message);
    }
}

void MediaPlayer::Impl::clearQueue() {
    std::deque<Queued> old;
    {
        std::lock_guard lock(queueMutex);
        old.swap(queue);
    }
    for (auto& item : old) gst_message_unref(item.message);
}

void MediaPlayer::Impl::handle(const Queued& item) {
    if (item.file != fileSerial.load() || state == State::Empty) return;
    GstMessage* m = item.message;
    switch (GST_MESSAGE_TYPE(m)) {
        case GST_MESSAGE_ERROR: {
            GError* err = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(m, &err, &debug);
            const int code = err ? err->code : 0;
            const QString text = QString::fromUtf8(err ? err->message : "");
            g_clear_error(&err);
            g_free(debug);
            fail(code, text);
            break;
        }
        case GST_MESSAGE_ASYNC_DONE:
            if (state == State::Opening && GST_MESSAGE_SRC(m) == GST_OBJECT(playbin)) finishOpen();
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            refreshDuration();
            break;
        case GST_MESSAGE_STREAM_START: {
            // The first one of a file comes while it opens; one that comes
            // after the next file was handed over says that file now plays.
            std::string uri;
            {
                std::lock_guard lock(nextMutex);
                if (next.handed) uri = std::move(next.uri);
                if (!uri.empty()) next = Next{};
            }
            if (!uri.empty() && state == State::Running) startNext(uri);
            break;
        }
        case GST_MESSAGE_EOS:
            // An end posted before the last flushing seek (stop, a new
            // position, a new rate) belongs to a stretch that no longer plays.
            if (state == State::Running && item.seek == seekSerial.load()) reachEnd();
            break;
        default:
            break;
    }
}

// ---- opening and releasing -----------------------------------------------------

void MediaPlayer::Impl::release() {
    ready();
    tick.stop();
    openWatch.stop();
    runWhenOpen = false;
    if (playbin) gst_element_set_state(playbin, GST_STATE_NULL);  // synchronous: the file is closed on return
    ++fileSerial;
    ++seekSerial;
    segmentPending = false;
    clearQueue();
    discardBusMessages();
    {
        std::lock_guard lock(nextMutex);
        next = Next{};
        drains = 0;
        streams = 1;
    }
    nextFile.clear();
    nextMpeg.reset();
    currentUri.clear();
    feed.close();
    nextFeed.close();
    current = &feed;
    state = State::Empty;
    file.clear();
    duration = 0;
    durationFromGst = false;
    atStart = true;
    lastPosition = 0;
    mpeg.reset();
}

bool MediaPlayer::Impl::applySink() {
    if (!sinkDirty) return true;
    GError* err = nullptr;
    GstElement* sink = gst_parse_bin_from_description(sinkDescription.toUtf8().constData(), TRUE, &err);
    if (!sink) {
        const QString text = QString::fromUtf8(err ? err->message : "");
        const int code = err ? err->code : 0;
        g_clear_error(&err);
        const quint32 serial = fileSerial.load();
        QMetaObject::invokeMethod(
            q,
            [this, serial, code, text] {
                if (serial == fileSerial.load() && state == State::Opening) fail(code, text);
            },
            Qt::QueuedConnection);
        return false;
    }
    g_clear_error(&err);  // a recoverable slip in the description; the sink was built
    if (audioSink) gst_object_unref(audioSink);
    audioSink = GST_ELEMENT(gst_object_ref_sink(sink));
    pulse = false;
    // autoaudiosink picks its child when it first starts: watch for it, and
    // look at what a description named outright.
    g_signal_connect(sink, "deep-element-added", G_CALLBACK(onSinkElementAdded), this);
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        noteSinkElement(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onSinkEvent, this, nullptr);
        gst_object_unref(pad);
    }
    g_object_set(playbin, "audio-sink", sink, nullptr);
    sinkDirty = false;
    return true;
}

GstPadProbeReturn MediaPlayer::Impl::onSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* d = static_cast<Impl*>(data);
    switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
        case GST_EVENT_STREAM_START:
            d->segmentPending = true;
            break;
        case GST_EVENT_SEGMENT:
            d->segmentPending = false;
            break;
        default:
            break;
    }
    return GST_PAD_PROBE_OK;
}

void MediaPlayer::Impl::onSinkElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    static_cast<Impl*>(data)->noteSinkElement(element);
}

void MediaPlayer::Impl::noteSinkElement(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(GST_OBJECT_NAME(factory), "pulsesink") != 0) return;
    pulse = true;
    // A description of the user's own is taken as it stands.
    if (sinkTuned)
        g_object_set(element, "buffer-time", kPulseBufferUs, "latency-time", kPulseLatencyUs, nullptr);
}

// A pulse sink makes its stream on the server when the file prerolls and
// corks it while paused. The time the stream reports (the sink's clock) can
// keep running with the wall clock while it is corked: always for a stream
// that has not played yet, and for one that played too briefly for the
// server's timing reports to catch up with its cork. The sink places the
// first sample after the pause by that time, so after a wait of n seconds it
// wrote the sound n seconds ahead of where the server reads, and the server
// played n seconds of silence first. Every run from a pause therefore gets
// a new stream: the sink goes down to READY (the old stream goes), comes
// back up, and a flushing seek to where the file stands prerolls it again at
// once. That costs a few milliseconds on PulseAudio and about 30 on
// PipeWire, where the session manager links every new stream.
void MediaPlayer::Impl::renewPulseStream() {
    if (!pulse || !audioSink) return;
    if (paused.isValid() && paused.elapsed() < kShortPauseMs) return;
    const double at = atStart ? 0.0 : currentPosition();
    gst_element_set_state(audioSink, GST_STATE_READY);
    gst_element_sync_state_with_parent(audioSink);
    if (!seekTo(at)) {
        // A stream that cannot seek starts over, as rewind() does.
        gst_element_set_state(playbin, GST_STATE_READY);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        ++seekSerial;
    }
}

void MediaPlayer::Impl::open(const QString& path) {
    release();
    file = path;
    state = State::Opening;
    openWatch.start();
    const quint32 serial = fileSerial.load();

    // Opening it failed: report GStreamer's own words, after the caller's
    // statement has returned, as for every other failure.
    auto failLater = [this, serial](GQuark domain, int code) {
        gchar* message = gst_error_get_message(domain, code);
        const QString text = QString::fromUtf8(message);
        g_free(message);
        QMetaObject::invokeMethod(
            q,
            [this, serial, code, text] {
                if (serial == fileSerial.load() && state == State::Opening) fail(code, text);
            },
            Qt::QueuedConnection);
    };
    if (!playbin) {
        failLater(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN);
        return;
    }

    // Look at the file once: MPEG audio needs its layout for the duration
    // estimate, and some files go through our own feed instead of filesrc
    // (media/Feed.h says which and why). A file we cannot open is left to
    // GStreamer, whose message then names the problem.
    const QByteArray local = QFile::encodeName(path);
    io::FileSource file;  // regular files only
    bool fed = false;
    if (file.open(local.toStdString()) == 0) {
        const media::FeedPlan plan = media::planFeed(file);
        mpeg = plan.mpeg;
        if (plan.route != media::FeedPlan::Route::Uri) {
            fed = true;
            feed.open(file.release(), plan);
        }
    }

    if (!applySink()) return;

    gchar* uri = nullptr;
    if (fed) {
        uri = g_strdup("appsrc://");
    } else {
        GError* err = nullptr;
        uri = gst_filename_to_uri(local.constData(), &err);
        g_clear_error(&err);
        if (!uri) {
            failLater(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND);
            return;
        }
    }
    g_object_set(playbin, "uri", uri, nullptr);
    currentUri = uri;
    g_free(uri);

    switch (gst_element_set_state(playbin, GST_STATE_PAUSED)) {
        case GST_STATE_CHANGE_ASYNC:
            break;  // ASYNC_DONE (or an ERROR) arrives on the bus
        case GST_STATE_CHANGE_FAILURE:
            // The failing element has posted its ERROR already; this only
            // speaks when one did not.
            failLater(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE);
            break;
        default:
            QMetaObject::invokeMethod(
                q,
                [this, serial] {
                    if (serial == fileSerial.load() && state == State::Opening) finishOpen();
                },
                Qt::QueuedConnection);
            break;
    }
}

void MediaPlayer::Impl::finishOpen() {
    openWatch.stop();
    gint64 ns = -1;
    if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &ns) && ns > 0) {
        duration = static_cast<double>(ns) / GST_SECOND;
        durationFromGst = true;
    } else if (mpeg) {
        // MPEG Layer I/II without a Xing header: GStreamer knows the time
        // only after it has played a while.
        duration = mpeg->estimatedSeconds();
    }
    state = State::Ready;
    atStart = true;
    lastPosition = 0;
    paused.start();
    if (rate != 1.0) seekTo(0);

    const quint32 serial = fileSerial.load();
    emit q->openComplete();
    if (serial == fileSerial.load() && runWhenOpen && state == State::Ready) q->run();
}

void MediaPlayer::Impl::fail(int code, const QString& description) {
    release();
    emit q->error(code, description);
}

void MediaPlayer::Impl::refreshDuration() {
    gint64 ns = -1;
    if (playbin && gst_element_query_duration(playbin, GST_FORMAT_TIME, &ns) && ns > 0) {
        duration = static_cast<double>(ns) / GST_SECOND;
        durationFromGst = true;
    }
}

// ---- playing -------------------------------------------------------------------

bool MediaPlayer::Impl::seekTo(double seconds) {
    const bool ok =
        gst_element_seek(playbin, rate, GST_FORMAT_TIME,
                         static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, toNs(seconds), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    // Everything posted before this point belongs to the old stretch.
    ++seekSerial;
    return ok;
}

// Back to the start, paused. A stream that cannot seek starts over instead
// (it then plays at the normal rate), so that a run after the end or after
// stop() never resumes at the old place while the position reads 0.
void MediaPlayer::Impl::rewind() {
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    if (!seekTo(0)) {
        gst_element_set_state(playbin, GST_STATE_READY);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        ++seekSerial;
    }
    state = State::Ready;
    atStart = true;
    lastPosition = 0;
    paused.start();
}

double MediaPlayer::Impl::currentPosition() {
    if (state == State::Empty || state == State::Opening || atStart) return 0.0;
    if (segmentPending.load()) return lastPosition;  // 0 from the moment a next file took over
    gint64 ns = -1;
    if (gst_element_query_position(playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
        lastPosition = static_cast<double>(ns) / GST_SECOND;
    return lastPosition;
}

void MediaPlayer::Impl::reachEnd() {
    tick.stop();
    rewind();
    emit q->stateChange();
}

// ---- the next file ---------------------------------------------------------------

bool MediaPlayer::Impl::prepareNext(const QString& path) {
    if (state != State::Ready && state != State::Running) return false;
    dropNext(false);
    const QByteArray local = QFile::encodeName(path);
    io::FileSource source;
    if (source.open(local.toStdString()) != 0) return false;
    const media::FeedPlan plan = media::planFeed(source);
    Next prepared;
    prepared.fed = plan.route != media::FeedPlan::Route::Uri;
    if (prepared.fed) {
        spare()->open(source.release(), plan);
        prepared.uri = "appsrc://";
    } else {
        GError* err = nullptr;
        gchar* uri = gst_filename_to_uri(local.constData(), &err);
        g_clear_error(&err);
        if (!uri) return false;
        prepared.uri = uri;
        g_free(uri);
    }
    nextFile = path;
    nextMpeg = plan.mpeg;
    std::lock_guard lock(nextMutex);
    next = std::move(prepared);
    return true;
}

// Forgets the prepared next file. If playbin has it already, the current
// file is loaded again where it stands (or at its start), since playbin
// would otherwise go on into the next one at the end.
void MediaPlayer::Impl::dropNext(bool toStart) {
    bool handed;
    {
        std::lock_guard lock(nextMutex);
        handed = next.handed;
        next = Next{};
    }
    const bool hadNext = !nextFile.isEmpty();
    nextFile.clear();
    nextMpeg.reset();
    if (handed && (state == State::Ready || state == State::Running)) {
        const bool play = state == State::Running && !toStart;
        reloadCurrent(toStart ? 0.0 : currentPosition(), play);
    }
    if (hadNext) spare()->close();
}

void MediaPlayer::Impl::reloadCurrent(double position, bool play) {
    gst_element_set_state(playbin, GST_STATE_READY);
    ++seekSerial;
    {
        std::lock_guard lock(nextMutex);
        drains = 0;
        streams = 1;
    }
    if (currentUri == "appsrc://") {
        io::FileSource source;
        if (source.open(QFile::encodeName(file).toStdString()) == 0) {
            const media::FeedPlan plan = media::planFeed(source);
            current.load()->open(source.release(), plan);
        }
    }
    g_object_set(playbin, "uri", currentUri.c_str(), nullptr);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    // A local file prerolls in milliseconds; the seek needs it prerolled.
    gst_element_get_state(playbin, nullptr, nullptr, 5 * GST_SECOND);
    if (position > 0 || rate != 1.0) seekTo(position);
    ++seekSerial;
    if (play) {
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        state = State::Running;
        atStart = false;
    } else {
        tick.stop();
        state = State::Ready;
        atStart = position == 0;
    }
    lastPosition = position;
}

// The next file's first buffer has reached the sink: from here on the
// player holds that file, with its own position and duration.
void MediaPlayer::Impl::startNext(const std::string& uri) {
    current.load()->close();
    current = spare();
    file = nextFile;
    nextFile.clear();
    mpeg = nextMpeg;
    nextMpeg.reset();
    currentUri = uri;
    duration = 0;
    durationFromGst = false;
    if (mpeg) duration = mpeg->estimatedSeconds();
    lastPosition = 0;
    atStart = false;
    // The new stream starts at the normal rate; the player's rate holds for
    // every file.
    if (rate != 1.0) seekTo(0);
    emit q->nextStarted();
}

// ---- the appsrc feed (streaming threads) -----------------------------------------

void MediaPlayer::Impl::onSourceSetup(GstElement*, GstElement* source, gpointer data) {
    auto* d = static_cast<Impl*>(data);
    if (std::strcmp(G_OBJECT_TYPE_NAME(source), "GstAppSrc") != 0) return;
    // The source of a handed-over next file is set up from inside
    // about-to-finish, before that file plays: it reads the spare feed.
    bool forNext;
    {
        std::lock_guard lock(d->nextMutex);
        forNext = d->next.attachPending;
        d->next.attachPending = false;
    }
    (forNext ? d->spare() : d->current.load())->attach(source);
}

// On a streaming thread, when playbin has read the current file to its end
// and will soon run out: the prepared next file, if any, follows it in the
// same pipeline with no gap.
void MediaPlayer::Impl::onAboutToFinish(GstElement* playbin, gpointer data) {
    auto* d = static_cast<Impl*>(data);
    std::lock_guard lock(d->nextMutex);
    ++d->drains;
    if (d->drains != d->streams || d->next.uri.empty() || d->next.handed) return;
    ++d->streams;
    d->next.handed = true;
    d->next.attachPending = d->next.fed;
    g_object_set(playbin, "uri", d->next.uri.c_str(), nullptr);
}

void MediaPlayer::Impl::onElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") != 0) return;
    // Chosen anew for each MIDI file, so a soundfont installed or named
    // while the program runs is taken. Without one the synthesizer would
    // take whatever it finds, or play silence; it is given the missing name
    // (or none) instead, so the opening fails and the program says what is
    // missing.
    const SoundFontChoice font = findSoundFont(soundFontPlaces());
    g_object_set(element, "soundfont", font.path.c_str(), nullptr);
    g_object_set(element, "synth-gain", kMidiGain, nullptr);
}

// ---- the public face ---------------------------------------------------------------

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) { d->create(); }

MediaPlayer::~MediaPlayer() { d->destroy(); }

void MediaPlayer::setFileName(const QString& path) {
    if (path.isEmpty())
        d->release();
    else
        d->open(path);
}

QString MediaPlayer::fileName() const { return d->file; }

MediaPlayer::State MediaPlayer::state() const { return d->state; }

double MediaPlayer::durationSeconds() const {
    if (d->state == State::Ready || d->state == State::Running) {
        if (!d->durationFromGst) d->refreshDuration();
        return d->duration;
    }
    return 0;
}

double MediaPlayer::positionSeconds() const { return d->currentPosition(); }

void MediaPlayer::run() {
    switch (d->state) {
        case State::Empty:
        case State::Running:
            return;
        case State::Opening:
            d->runWhenOpen = true;
            return;
        case State::Ready:
            break;
    }
    d->renewPulseStream();
    gst_element_set_state(d->playbin, GST_STATE_PLAYING);
    d->state = State::Running;
    d->atStart = false;
    d->tick.start();
}

void MediaPlayer::stop() {
    // A stop ends the run of files: nothing follows the one that stopped.
    d->dropNext(true);
    switch (d->state) {
        case State::Empty:
            return;
        case State::Opening:
            d->runWhenOpen = false;  // it opens at the start anyway
            return;
        case State::Ready:
            if (d->atStart) return;
            break;
        case State::Running:
            break;
    }
    d->tick.stop();
    d->rewind();
}

bool MediaPlayer::setNextFileName(const QString& path) {
    if (path.isEmpty()) {
        d->dropNext(false);
        return true;
    }
    return d->prepareNext(path);
}

QString MediaPlayer::nextFileName() const { return d->nextFile; }

void MediaPlayer::setPositionSeconds(double s) {
    if (d->state != State::Ready && d->state != State::Running) return;
    if (!(s > 0)) s = 0;  // also NaN
    d->seekTo(s);
    d->atStart = s == 0;
    d->lastPosition = s;
}

void MediaPlayer::setVolume(int hundredthsDb) {
    d->volume = std::clamp(hundredthsDb, kSilence, 0);
    d->applyLevels();
}

int MediaPlayer::volume() const { return d->volume; }

void MediaPlayer::setBalance(int hundredthsDb) {
    d->balance = std::clamp(hundredthsDb, -kFullBalance, kFullBalance);
    d->applyLevels();
}

int MediaPlayer::balance() const { return d->balance; }

void MediaPlayer::setRate(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return;
    d->rate = rate;
    if (d->state == State::Ready || d->state == State::Running) d->seekTo(d->currentPosition());
}

double MediaPlayer::rate() const { return d->rate; }

void MediaPlayer::setAudioSink(const QString& description) {
    d->sinkDescription = description.isEmpty() ? QStringLiteral("autoaudiosink") : description;
    d->sinkTuned = description.isEmpty();
    d->sinkDirty = true;
}

}  // namespace mivola::media
