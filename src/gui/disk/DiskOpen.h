#pragma once
// Opening a disk into the main window and taking it away again.
//
// loadDisk reads the disk at DiskPath (its callers set DiskPath, DiskName and
// OpenedExt and show the hourglass first), fills the track list and the
// volume labels, copies the first track of the play order into the play file
// and hands it to the player. clearDisk forgets the open disk; clearSlots
// empties slots of the track and tag tables. Closing the disk from the
// pop-up menu writes pending directory changes back first.

#include <QString>

namespace mivola {

class Program;

// Opens the disk file at DiskPath; success shows in DiskOpen.
void loadDisk(Program& p);

// Forgets the open disk; safe to call when none is open.
void clearDisk(Program& p);

// Leaves the open disk for another one opened in its place: pending
// directory changes are written back first, as closing the disk does, then
// clearDisk.
void leaveDisk(Program& p);

// The pop-up menu's "ディスクファイルを閉じる".
void on_mnuDISK_CLOSE_triggered(Program& p);

void installDiskOpening(Program& program);

}  // namespace mivola
