// Placeholder until the GStreamer player is built: opens nothing.
#include "platform/MediaPlayer.h"

namespace mivola::platform {
// Holds only what the setters store, so each getter returns the last value set; nothing here opens
// or plays the file.
struct MediaPlayer::Impl {
    QString file;
    int volume = 0, balance = 0;
    // Volume and balance start at 0 and rate at 1.0 until set.
    double rate = 1.0;
};
MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
MediaPlayer::~MediaPlayer() = default;
void MediaPlayer::setFileName(const QString& path) { d->file = path; }
QString MediaPlayer::fileName() const { return d->file; }
// State stays Empty and duration and position stay 0 whatever file name was set, and run, stop and
// seeking change nothing.
MediaPlayer::State MediaPlayer::state() const { return State::Empty; }
double MediaPlayer::durationSeconds() const { return 0; }
double MediaPlayer::positionSeconds() const { return 0; }
void MediaPlayer::run() {}
void MediaPlayer::stop() {}
void MediaPlayer::setPositionSeconds(double) {}
void MediaPlayer::setVolume(int v) { d->volume = v; }
int MediaPlayer::volume() const { return d->volume; }
void MediaPlayer::setBalance(int b) { d->balance = b; }
int MediaPlayer::balance() const { return d->balance; }
void MediaPlayer::setRate(double r) { d->rate = r; }
double MediaPlayer::rate() const { return d->rate; }
}  // namespace mivola::platform
