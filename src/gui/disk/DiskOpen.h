#pragma once
// Opening a disk into the main window and taking it away again.
//
// loadDisk reads the disk at the open disk's place (its callers set the
// place and the extension and show the hourglass first), fills the track
// list and the volume labels, copies the first track of the play order into
// the play file and hands it to the player. clearDisk forgets the open disk.
// Closing the disk from the pop-up menu writes pending directory changes
// back first.

#include <QString>

namespace mivola {

class Program;

// Opens the disk file at the open disk's place; success shows in
// p.disk().isOpen().
void loadDisk(Program& p);

// Forgets the open disk; safe to call when none is open.
void clearDisk(Program& p);

// Leaves the open disk for another one opened in its place: pending
// directory changes are written back first, as closing the disk does, then
// clearDisk.
void leaveDisk(Program& p);

// The pop-up menu's "ディスクファイルを閉じる": refused while playing, asked
// first.
void closeDisk(Program& p);

void installDiskOpening(Program& program);

}  // namespace mivola
