// Where each subsystem connects its handlers to the windows' signals and the
// program's hooks, once, when the Program is made. Add one call per
// subsystem; the application shell's own handlers are wired in the windows.
#include "gui/app/Subsystems.h"

#include "gui/shell/Program.h"
#include "gui/files/DragDrop.h"
#include "gui/files/OpenFiles.h"
#include "gui/info/FileInfoWindow.h"
#include "gui/app/Shutdown.h"
#include "gui/app/Startup.h"
#include "gui/dialogs/LabelEdits.h"
#include "gui/disk/DiskDelete.h"
#include "gui/disk/DiskOpen.h"
#include "gui/disk/Reorder.h"
#include "gui/disk/DiskCreate.h"
#include "gui/icon/DiskIcon.h"
#include "gui/mpris/MprisService.h"
#include "gui/playback/Player.h"
#include "gui/playback/Selection.h"

namespace mivola {

void installSubsystems(Program& p) {
    installPlayer(p);
    installDiskOpening(p);
    installTrackRemoval(p);
    installFileOpening(p);
    installDiskCreation(p);
    installReorder(p);
    installDragDrop(p);
    installShutdown(p);
    installLabelEdits(p);
    installSelection(p);
    installFileInfo(p);
    installMpris(p);
    installIcon(p);
    installStartup(p);
}

}  // namespace mivola
