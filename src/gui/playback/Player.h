#pragma once
// The player and the play file.
//
// The media player control can only play files, and a disk's tracks lie
// inside the disk file, so a disk track is played by copying its bytes into
// the play file ("dsk.pfn" in the program folder) and giving the player that
// file; a single file goes to the player directly. The procedures here make
// the player ready for a new active file (CHENG_FILE), copy a track into the
// play file (CHENG_FILE_OUT), empty the player (CLEAR_PLAYER), and handle the
// player's four events, which also finish the opening of a single file.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace mivola {

class Program;

// A run-time failure as the messages show it: its number and description.
struct RunError {
    int number = 0;
    QString description;
};

// What CLEAR_PLAYER does when the play file cannot be deleted: a caller that
// goes on past failures has it reported ("Kill エラー！"); any other caller
// gets the failure back and treats it as its own.
enum class KillFailure { Report, Return };

// Stops the player if it plays, empties it and deletes the play file if this
// run made one. Returns the failed deletion with KillFailure::Return.
std::optional<RunError> CLEAR_PLAYER(KillFailure onFailure = KillFailure::Report);

// Makes the player ready for ActiveTrack (already set by the caller; 0 is the
// single file): empties the player and, for a disk track, copies the track
// into the play file. It never hands the play file to the player. On failure
// it has shown its messages and set ChangeFailed.
void CHENG_FILE();

// Copies the track of TrackTable slot `slot` from the disk file into the play
// file; sets PlayFileMade, or shows its messages and sets ChangeFailed.
void CHENG_FILE_OUT(int slot);

// The player's events.
void ActMovi_OpenComplete();
void ActMovi_StateChange();
void ActMovi_Timer();
void ActMovi_Error(int SCode, const QString& Description);

// Whole seconds of a duration, halves to even, at least 1 (AddSeconds).
std::int32_t roundedPlaySeconds(double seconds);

// Deletes the file at path (a symbolic link itself, never what it points
// to). Returns the failure; a missing file is no failure.
std::optional<RunError> deleteFile(const QString& path);

// The path as the file system takes it.
std::string fsPath(const QString& path);

// Connects the player's events to their handlers.
void installPlayer(Program& program);

}  // namespace mivola
