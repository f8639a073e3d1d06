#pragma once
// Moving the active track one row up or down (cmdUP, cmdDOWN). A move
// exchanges two order numbers in memory only: no data moves, and the changed
// directory reaches the file as a pending change, when the disk is closed or
// left and when the program ends.

namespace mivola {

class Program;

// cmdUP and cmdDOWN: refused while playing.
void moveActiveTrackUp(Program& p);
void moveActiveTrackDown(Program& p);

void installReorder(Program& program);

}  // namespace mivola
