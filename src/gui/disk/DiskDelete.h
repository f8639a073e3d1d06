#pragma once
// The edit panel's track commands that take the active track out of the
// disk: 削除 (cmdDELETE) rewrites the disk file without it, 書出 (cmdWRITE)
// saves its bytes as an ordinary audio file. Both ask first, naming the track
// by its row's title.

namespace mivola {

class Program;

// cmdDELETE and cmdWRITE: refused while playing, asked first, then the
// active track deleted from the disk or written out as a file of its own.
void deleteTrackCommand(Program& p);
void writeOutCommand(Program& p);

// Deletes the active track: the disk file is rewritten without it (old file
// or new file, never half of one) and opened again. A refusal or a failed
// rewrite leaves the file, the directory in memory and the player as they
// were.
void deleteActiveTrack(Program& p);

// Connects cmdDELETE and cmdWRITE.
void installTrackRemoval(Program& program);

}  // namespace mivola
