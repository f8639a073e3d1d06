#pragma once
// The media player control (ActMovi) on GStreamer's playbin.
//
// States: Empty (no file) -> Opening (a file name was set; the pipeline goes
// to PAUSED) -> Ready (paused, position known) <-> Running. Reaching PAUSED
// after a file name was set raises openComplete(); a failure raises
// error(code, description) instead and leaves the player Empty. At the end of
// the media the player seeks back to 0, pauses, and raises stateChange(), so
// positionSeconds() reads exactly 0 afterwards. While running, timer() is
// raised about every 100 ms. Every signal is delivered on the Qt event loop of
// the thread that owns the player, never from inside one of its methods.
//
// stateChange() comes only at the end of the media: run() and stop() are the
// caller's own doing, and a caller that restarts on stateChange() (repeat
// play) must not be woken by its own stop().
//
// GStreamer posts its bus messages from its streaming threads. A bus sync
// handler keeps the few that matter (error, end of stream, preroll done,
// duration changed) in a queue, stamped with the file and seek they belong
// to, and wakes the Qt loop with a queued call that handles them; messages of
// a released file or from before a flushing seek are dropped by their stamp.
// Every other message stays on the bus until that call (or a release) pops
// and frees it. Apart from those, the player has one thread of its own, for
// a moment: its pipeline is built beside the caller's start (GStreamer's
// registry and plugins take tens of milliseconds), from the first round of
// the event loop on, and every method that needs the pipeline waits for it
// first (or builds it then, when no round has come yet).
//
// The next file: while a file is open, another can be named to follow it.
// playbin is given it on its "about-to-finish" (shortly before the current
// file runs out), so its first sample follows the last one of the current
// file with nothing between: no end of the media, no stateChange(), no
// rewind. When its first data reaches the output the player holds that file
// (fileName(), durationSeconds() and positionSeconds() are its own from
// then on, the position counting from 0) and raises nextStarted(). stop(),
// a new file name and "" drop the next file; so does naming "" as the next
// one. Dropping it after playbin has taken it loads the current file again
// where it stands, which a listener may hear as a short break.
//
// Volume, balance and rate are the player's own settings: they stay in force
// for every file it opens until they are set again.

#include <QObject>
#include <QString>
#include <memory>

namespace mivola::media {

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Empty, Opening, Ready, Running };

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // "" stops and releases the current file at once (the pipeline is brought
    // to NULL synchronously, so the file can be deleted right after). A path
    // loads that file and pauses at its start.
    void setFileName(const QString& path);
    QString fileName() const;

    State state() const;
    double durationSeconds() const;  // 0 while unknown
    double positionSeconds() const;  // exactly 0 at the start, after stop() and at the end

    void run();   // play from the current position
    void stop();  // pause and seek to 0
    void setPositionSeconds(double s);

    // Names the file that follows the current one (see above); "" drops it.
    // Returns false when it cannot be prepared: no file is open, or the
    // next file cannot be read; the current one then ends as usual.
    bool setNextFileName(const QString& path);
    QString nextFileName() const;

    // Volume in hundredths of a decibel, 0 (full) to -9640 (silence); values
    // beyond the scale are taken as its ends.
    void setVolume(int hundredthsDb);
    int volume() const;
    // Balance in hundredths of a decibel, -9640 to 9640: positive attenuates
    // the left channel by that much, negative the right one; at either end
    // the other channel is silent.
    void setBalance(int hundredthsDb);
    int balance() const;
    // Playback rate, 1.0 normal; applied at once by a flushing seek. Rates
    // that are not positive are ignored.
    void setRate(double rate);
    double rate() const;

    // The audio output as a gst-launch description, used from the next file
    // on. The default is $MIVOLA_AUDIO_SINK, or autoaudiosink when unset; the
    // tests use it to capture or time the output. A pulse sink that
    // autoaudiosink picks for us keeps about 300 ms queued on the server (a
    // description given here or in the environment is taken as it stands),
    // and on any pulse sink a run from a pause starts a new stream, so that
    // the sound starts at once however long the file sat paused.
    void setAudioSink(const QString& description);

signals:
    void openComplete();
    void stateChange();
    // The next file has started in place of the one that ran out.
    void nextStarted();
    void timer();
    // GStreamer's own error: the code and message of its GError.
    void error(int code, const QString& description);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace mivola::media
