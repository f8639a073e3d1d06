// Where each subsystem connects its handlers to the windows' signals and the
// program's hooks, once, when the Program is made. Add one call per
// subsystem; the application shell's own handlers are wired in the windows.
#include "app/Program.h"
#include "audio/OpenFiles.h"
#include "dialogs/LabelEdits.h"
#include "disk/DiskOpen.h"
#include "playback/Player.h"
#include "playback/Selection.h"

namespace mivola {

void installSubsystems(Program& program) {
    installPlayer(program);
    installDiskOpening(program);
    installFileOpening(program);
    installLabelEdits(program);
    installSelection(program);
}

}  // namespace mivola
