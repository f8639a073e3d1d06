#pragma once
// Moving the active track one row up or down (cmdUP, cmdDOWN). A move
// exchanges two order numbers in memory only: no data moves, and the changed
// directory reaches the file as a pending change, when the disk is closed or
// left and when the program ends.

namespace mivola {

class Program;

void on_cmdUP_clicked(Program& p);
void on_cmdDOWN_clicked(Program& p);

void installReorder(Program& program);

}  // namespace mivola
