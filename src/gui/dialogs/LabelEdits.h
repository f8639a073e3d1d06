#pragma once
// Changing the texts the open disk shows, through the input dialog: the
// volume title (the other button on lblVOL(0)) and the active track's title
// and artist (the other button on its row). Both changes are made in memory
// only and set the open disk's pending mark; the disk file receives them with
// the next write of its header and directory.

namespace mivola {

class Program;

// Asks for the open disk's volume title and keeps it in memory. Nothing
// without an open disk; refused while playing.
void editVolumeTitle(Program& p);

// Asks for the title and artist of the track on row `row`, which must be the
// active one, and keeps them in memory; for a track whose tag mirrors them,
// offers to change the tag record too (the row's press has checked that
// nothing plays).
void editTrackTexts(Program& p, int row);

// Connects the main window's press on the volume title to editVolumeTitle.
void installLabelEdits(Program& p);

}  // namespace mivola
