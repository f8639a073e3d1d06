#pragma once
// The player and the play file.
//
// The media player control can only play files, and a disk's tracks lie
// inside the disk file, so a disk track is played by copying its bytes into
// the play file ("dsk.pfn" in the program folder) and giving the player that
// file; a single file goes to the player directly. The procedures here make
// the player ready for a new active file (switchActiveFile), copy a track into the
// play file (copyPlayFileOut), empty the player (releasePlayer), and handle the
// player's four events, which also finish the opening of a single file.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace mivola {

class Program;

using platform::RunError;

// What releasePlayer does when the play file cannot be deleted: a caller that
// goes on past failures has it reported ("Kill エラー！"); any other caller
// gets the failure back and treats it as its own.
enum class KillFailure { Report, Return };

// Stops the player if it plays, empties it and deletes the play file if this
// run made one. Returns the failed deletion with KillFailure::Return.
std::optional<platform::RunError> releasePlayer(Program& p, KillFailure onFailure = KillFailure::Report);

// Makes the player ready for the active row (already set by the caller; 0
// is the single file): empties the player and, for a disk track, copies the
// track into the play file. It never hands the play file to the player. On failure
// it has shown its messages and returns false.
bool switchActiveFile(Program& p);

// Copies the track of the open disk's slot `slot` (1..10) into the play
// file; sets playFileMade, or shows its messages and returns false.
bool copyPlayFileOut(Program& p, int slot);

// AUTO's next track, prepared ahead of the end of the one that plays: while
// AUTO plays a disk track that is not the last and repeat is off, the next
// track is copied into the next play file and handed to the player, which
// starts it the moment the current one ends. Whatever changes that (a stop,
// repeat, AUTO off, a change of the disk) drops it; then, and whenever the
// copy or the hand-over fails, the end of the track takes AUTO's ordinary
// step (the tick sees the end, copies the next track, opens and runs it),
// with its messages.
void prepareNextTrack(Program& p);
// Drops a prepared next track that no longer is the one to follow.
void checkNextTrack(Program& p);

// Whole seconds of a duration, halves to even, at least 1 (AddSeconds).
std::int32_t roundedPlaySeconds(double seconds);

// Connects the player's events (open complete, end of media, the timer,
// an error, a next track started) to their handlers, which also finish the opening of a single
// file.
void installPlayer(Program& program);

}  // namespace mivola
