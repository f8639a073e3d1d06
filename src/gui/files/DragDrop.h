#pragma once
// Files dragged from the file manager onto the main window. Only the single
// file's name (lblADD) and the volume title (lblVOL(0)) take drops, and both
// alike: a dropped audio file is opened as the single file, a dropped disk
// file as the disk or, on the user's choice, merged into the open one.
//
// A drop is handled after the drop event has returned, so the file manager
// is not held waiting while a question is on the screen.

#include <QString>

#include "platform/Controls.h"

namespace mivola {

class Program;

// A drop on either label: the checks in their order (playing, more than
// one file, no file list, already open, the extension's class, the source's
// leave to copy), the questions, and the opening or merge.
void openDroppedFiles(Program& p, const platform::DropData& data);

// Opens a dropped audio file as the single file; the player's open
// completion finishes the opening. Shows no message of its own.
void openDroppedSingle(Program& p, const QString& path);
// Opens a dropped disk file as the disk, after writing the pending changes
// of the disk it replaces.
void openDroppedDisk(Program& p, const QString& path);

void installDragDrop(Program& program);

}  // namespace mivola
