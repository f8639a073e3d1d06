#pragma once
// The play state as the windows see it, owned here and nowhere else.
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

namespace mivola {

enum class PlayPhase { Idle, Starting, Playing, Ending };

class PlayState {
public:
    PlayPhase phase() const { return phase_; }
    // What every refusal "while playing" asks.
    bool playing() const { return phase_ == PlayPhase::Playing || phase_ == PlayPhase::Ending; }

    // The player was told to run from a standstill.
    void requestStart() {
        if (phase_ == PlayPhase::Idle) phase_ = PlayPhase::Starting;
    }
    // AUTO moves on to the next track: whatever played is over, the next
    // one is to start.
    void stepToNext() { phase_ = PlayPhase::Starting; }
    // The player's first timer event after run.
    void started() { phase_ = PlayPhase::Playing; }
    // Stopped, or the media ended: the tick will see position 0.
    void ending() {
        if (phase_ == PlayPhase::Playing) phase_ = PlayPhase::Ending;
    }
    void stopped() { phase_ = PlayPhase::Idle; }

    void holdEndCheck(int ticks) { heldTicks_ = ticks; }
    int heldTicks() const { return heldTicks_; }
    // Uses up one held tick; false when none is left.
    bool takeHeldTick() {
        if (heldTicks_ <= 0) return false;
        --heldTicks_;
        return true;
    }

private:
    PlayPhase phase_ = PlayPhase::Idle;
    int heldTicks_ = 0;
};

}  // namespace mivola
