#pragma once
// Changing the texts the open disk shows, through the input dialog: the
// volume title (the other button on lblVOL(0)) and the active track's title
// and artist (the other button on its row). Both changes are made in memory
// only and mark the directory as pending (DirectoryDirty); the disk file
// receives them with the next write of its header and directory.

#include <Qt>

namespace mivola {

class Program;

// A press on the main window's label lblVOL(index): the right button on the
// volume title changes it.
void on_lblVOL_pressed(Program& p, int index, Qt::MouseButton button);

// Edits the title and artist of the track on row `row`, which must be the
// active one (the row press has checked that nothing plays).
void editTrackLabel(Program& p, int row);

// Connects the presses and sets the program's hook.
void installLabelEdits(Program& program);

}  // namespace mivola
