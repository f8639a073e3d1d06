#pragma once
// Making a new, empty disk from the edit panel (新規ディスク作成).
//
// A new disk is asked for in two steps, its volume title and file name in the
// input dialog and its place in the save dialog; only then is the 38-byte
// file written, and it becomes the open disk. Giving up (cancelCreation)
// leaves the window as it was before, and the player holds what is active.

#include <QString>
#include <optional>

namespace mivola {

class Program;

// The name a new disk's save dialog proposes for what the user typed:
// abc and abc.DSK give abc.dsk, abc.D_X gives abc.d_x, abc.d_1 gives abc.dsk.
QString proposedDiskName(const QString& typed);

// Whether a path ends in an extension a disk file may have (.dsk, .d_a to
// .d_z, in any case).
bool isDiskExtension(const QString& path);

// The open dialog in its save mode: asks where a new disk goes, offering
// proposedName. None when cancelled.
std::optional<QString> askNewDiskPath(Program& p, const QString& proposedName);

// cmdNEW: refused while playing; asks to close the open disk (whose pending
// changes are written back), then askNewDisk.
void newDiskCommand(Program& p);
// Asks for the new disk's texts and place, writes it and opens it.
void askNewDisk(Program& p);

// Undoes the preparations of a creation or an add that did not complete.
void cancelCreation(Program& p);

void installDiskCreation(Program& p);

}  // namespace mivola
