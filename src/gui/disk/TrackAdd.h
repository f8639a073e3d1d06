#pragma once
// The single file added to the open disk as its last track (ディスクに追加).
//
// Adding asks the title and artist, shows a summary, and appends the file
// through the disk core's crash-safe rewrite; the new track is then the
// active one and the single file is gone from the window. A refusal or a
// failed write leaves the disk file, memory and the player as they were.

namespace mivola {

class Program;

// cmdADD: refused while playing or without both a single file and a disk;
// asks whether an untagged MP3 gets a provisional tag, then askAddTrack.
void addTrackCommand(Program& p);
// Asks the title and artist and adds the single file as the last track.
void askAddTrack(Program& p, bool withTag);

}  // namespace mivola
