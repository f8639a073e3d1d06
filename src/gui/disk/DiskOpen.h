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
// clearDisk. False, with the disk still open and its changes pending, when
// they could not be written because another writer held or had changed the
// file and the user kept them (the caller then opens nothing).
bool leaveDisk(Program& p);
// Reads the open disk's file again under the same path and name: what
// memory held (and the pending mark) goes. After the file was rewritten whole
// (a deletion, a merge), and when the user chose to read a disk again that
// changed outside the program.
void readDiskAgain(Program& p);
// A write found the file changed outside the program since it was read: the
// user is asked whether to read it again. True when it was read again.
bool offerReadingAgain(Program& p);

// The pop-up menu's "ディスクファイルを閉じる": refused while playing, asked
// first.
void closeDisk(Program& p);

void installDiskOpening(Program& program);

}  // namespace mivola
