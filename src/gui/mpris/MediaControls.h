#pragma once
// What the desktop's media controls (MPRIS 2) see of the program and what
// they may do, in the window's own terms. Every action goes through the
// procedure the window's control runs and is refused wherever that control
// would be refused now, so that a media key never does what the mouse could
// not; the can…() answers say in advance what an action would do.
//
// Where the window asks the user first (repeat on), the bus's request is
// taken as the user's own explicit choice and carried out without the
// question: a modal message box raised by a media key would block the very
// controls the desktop shows.
//
// Nothing here talks to the bus; MprisService does, and calls these on the
// user-interface thread outside any procedure of the window. The actions
// call the program's verbs, never the window's handlers.

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>

namespace mivola {
class Program;
}  // namespace mivola

namespace mivola::mpris {

// The window takes input now: it is enabled (not busy, its opening done), no
// modal window stands over it and the program is not closing.
bool acceptsInput(Program& p);

// ---- what the window shows ------------------------------------------------
// "Playing" from the player's first timer event until it stops, "Stopped"
// otherwise: the program has no pause.
QString playbackStatus(Program& p);
// "Track" while repeat is on, "None" otherwise. AUTO steps through the disk
// once and stops after its last track, which is no loop.
QString loopStatus(Program& p);
// The control panel's volume step as a share of its scale, 0.0 to 1.0 in
// tenths; the panel's default when it has never been made.
double volume(Program& p);
// The control panel's speed.
double rate(Program& p);
inline constexpr double kMinimumRate = 0.5;
inline constexpr double kMaximumRate = 2.0;
// The active track (the lit row, or the single file): its id, play time,
// title, artist, the volume title and the row; only the id "no track" when
// nothing is active.
QVariantMap metadata(Program& p);
std::int64_t positionMicroseconds(Program& p);

// ---- what the window allows now --------------------------------------------
// The disc starts and stops a file in the player.
bool canPlay(Program& p);
bool canPause(Program& p);
// The rows the next and previous steps select: the disk's rows in order,
// the single file's row before the first while both are open. None while a
// track plays, since the window refuses a selection then.
std::optional<int> nextRow(Program& p);
std::optional<int> previousRow(Program& p);
// The control panel's levels: reachable while a file is in the player (the
// disc's other button opens the panel) or while the panel is shown.
bool canSetLevels(Program& p);

// ---- actions (each refused, doing nothing, where the window would refuse) --
void play(Program& p);
void stop(Program& p);  // also Pause: there is no pause
void playPause(Program& p);
void next(Program& p);
void previous(Program& p);
// "Track" turns repeat on, "None" off; anything else changes nothing.
void setLoopStatus(Program& p, const QString& status);
// Steps the panel's arrows to the nearest step of the value.
void setVolume(Program& p, double share);
void setRate(Program& p, double rate);
// Brings the main window to the front.
void raise(Program& p);
// Takes the ソフト終了 button's road.
void quit(Program& p);

}  // namespace mivola::mpris
