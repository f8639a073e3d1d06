// Where each subsystem connects its handlers to the windows' signals and the
// program's hooks, once, when the Program is made. Add one call per
// subsystem; the application shell's own handlers are wired in the windows.
#include "app/Program.h"
#include "dialogs/LabelEdits.h"

namespace mivola {

void installSubsystems(Program& program) { installLabelEdits(program); }

}  // namespace mivola
