#pragma once
// Making disks from the edit panel: a new, empty disk (cmdNEW) and the
// single file added to the open disk as its last track (cmdADD).
//
// A new disk is asked for in two steps, its volume title and file name in the
// input dialog and its place in the save dialog; only then is the 38-byte
// file written, and it becomes the open disk. Adding asks the title and
// artist, shows a summary, and appends the file through the disk core's
// crash-safe rewrite; the new track is then the active one and the single
// file is gone from the window. Giving up either (cancelCreation) leaves the
// window as it was before.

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

void on_cmdNEW_clicked(Program& p);
void on_cmdADD_clicked(Program& p);

// Undoes the preparations of a creation or an add that did not complete.
void cancelCreation(Program& p);

void installDiskCreation(Program& program);

}  // namespace mivola
