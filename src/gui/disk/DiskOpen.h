#pragma once
// Opening a disk into the main window and taking it away again.
//
// READ_DSK reads the disk at DiskPath (its callers set DiskPath, DiskName and
// OpenedExt and show the hourglass first), fills the track list and the
// volume labels, copies the first track of the play order into the play file
// and hands it to the player. INIT_DISK forgets the open disk; CLEAR_SLOTS
// empties slots of the track and tag tables. Closing the disk from the
// pop-up menu writes pending directory changes back first.

#include <QString>

namespace mivola {

class Program;

// mode 0: slot 0; mode 1: slots 1 to 10; mode 2: the given slot; any other
// mode does nothing. A cleared tag carries genre 148.
void CLEAR_SLOTS(int slot, int mode);

// Opens the disk file at DiskPath; success shows in DiskOpen.
void READ_DSK();

// Forgets the open disk; safe to call when none is open.
void INIT_DISK();

// Leaves the open disk for another one opened in its place: pending
// directory changes are written back first, as closing the disk does, then
// INIT_DISK.
void LEAVE_DISK();

// The pop-up menu's "ディスクファイルを閉じる".
void mnuDISK_CLOSE_Click();

void installDiskOpening(Program& program);

}  // namespace mivola
