#pragma once
// The play state as the windows see it, and the play modes, owned here and
// nowhere else.
//
//   Idle      nothing plays: the disc stands, the open button works
//   Starting  the player was told to run (by the disc, by AUTO, by repeat
//             being switched on at the start) and its first timer event has
//             not come yet
//   Playing   the first timer event came: the disc turns, selections and
//             the open button are refused
//   Ending    stopped by the disc or at the end of the media; playing()
//             still holds until the play-state tick reads position 0 and
//             returns to Idle
//
// After a file starts in AUTO mode the end check is held for a few ticks,
// since the new file may still read position 0, which would otherwise be
// taken for its end.
//
// AUTO plays the disk through from the active row; repeat plays the file in
// the player over and over. changed() announces every change of phase or
// mode.

#include <QObject>

namespace mivola {

enum class PlayPhase { Idle, Starting, Playing, Ending };

class PlayState : public QObject {
    Q_OBJECT
public:
    PlayPhase phase() const { return phase_; }
    // What every refusal "while playing" asks.
    bool playing() const { return phase_ == PlayPhase::Playing || phase_ == PlayPhase::Ending; }

    // The player was told to run from a standstill.
    void requestStart() {
        if (phase_ == PlayPhase::Idle) setPhase(PlayPhase::Starting);
    }
    // AUTO moves on to the next track: whatever played is over, the next
    // one is to start.
    void stepToNext() { setPhase(PlayPhase::Starting); }
    // The player's first timer event after run.
    void started() { setPhase(PlayPhase::Playing); }
    // Stopped, or the media ended: the tick will see position 0.
    void ending() {
        if (phase_ == PlayPhase::Playing) setPhase(PlayPhase::Ending);
    }
    void stopped() { setPhase(PlayPhase::Idle); }

    void holdEndCheck(int ticks) { heldTicks_ = ticks; }
    int heldTicks() const { return heldTicks_; }
    // Uses up one held tick; false when none is left.
    bool takeHeldTick() {
        if (heldTicks_ <= 0) return false;
        --heldTicks_;
        return true;
    }

    bool autoPlay() const { return autoPlay_; }
    bool repeat() const { return repeat_; }
    void setAutoPlay(bool on) {
        if (autoPlay_ == on) return;
        autoPlay_ = on;
        emit changed();
    }
    void setRepeat(bool on) {
        if (repeat_ == on) return;
        repeat_ = on;
        emit changed();
    }

signals:
    void changed();

private:
    void setPhase(PlayPhase phase) {
        if (phase_ == phase) return;
        phase_ = phase;
        emit changed();
    }

    PlayPhase phase_ = PlayPhase::Idle;
    int heldTicks_ = 0;
    bool autoPlay_ = false;
    bool repeat_ = false;
};

}  // namespace mivola
