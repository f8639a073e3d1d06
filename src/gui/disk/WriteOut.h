#pragma once
// Writing the active track out as an audio file: the play file, which holds
// the track's bytes exactly as the disk stores them, copied to a file the user
// names in the save dialog, under the extension of the file the track was
// made from.

#include <QString>

namespace mivola {

class Program;

// The save dialog's filter.
QString writeOutFilter();

// Asks for the target and copies the play file there. Cancelling the dialog
// ends silently.
void writeOutActiveTrack(Program& p);

}  // namespace mivola
