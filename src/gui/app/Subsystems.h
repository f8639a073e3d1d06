#pragma once
// The top of the windows' parts: connects every part's handlers to the
// windows' signals and the program's hooks, once, right after the Program is
// made. Nothing below this library may call up into it.

namespace mivola {

class Program;

void installSubsystems(Program& program);

}  // namespace mivola
