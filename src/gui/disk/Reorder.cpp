#include "gui/disk/Reorder.h"


#include "core/disk/DiskEdit.h"
#include "gui/playback/Selection.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Icon;

namespace {

void moveActiveTrack(Program& p, disk::MoveDirection dir) {
    // A move selects its track again, which lets pending events run: a
    // second press then would exchange the rows without a selection of its
    // own, leaving the lit row and the play file apart.
    static bool moving = false;
    if (moving || selectionUnderWay()) return;
    const platform::ReentryGuard guard(moving);
    EditPanel& f3 = *p.editPanel;
    f3.focusSink();
    const int a = p.disk().activeRow();
    const bool up = dir == disk::MoveDirection::Up;
    if (up ? a <= 1 : (a == 0 || a >= p.disk().trackCount())) {
        f3.setEnabled(up ? EditCommand::Up : EditCommand::Down, false);
        return;
    }
    if (p.play().playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    if (refuseEditOfDamagedDisk(p)) return;
    platform::showHourglass();
    f3.setEnabled(false);

    const int b = up ? a - 1 : a + 1;
    if (!p.disk().moveRow(a, dir)) {
        // A row without its entry: nothing was exchanged.
        f3.setEnabled(true);
        platform::showDefaultPointer();
        return;
    }
    p.mainWindow->exchangeRows(a, b);

    // The moved track is chosen in its new row exactly as a press there
    // chooses it: it goes to the play file again and its row is lit.
    selectRow(p, b);
    f3.setEnabled(true);
    platform::showDefaultPointer();
}

}  // namespace

void moveActiveTrackUp(Program& p) { moveActiveTrack(p, disk::MoveDirection::Up); }
void moveActiveTrackDown(Program& p) { moveActiveTrack(p, disk::MoveDirection::Down); }

void installReorder(Program& p) {
    QObject::connect(p.editPanel, &EditPanel::cmdUPClicked, &p, [&p] { moveActiveTrackUp(p); });
    QObject::connect(p.editPanel, &EditPanel::cmdDOWNClicked, &p, [&p] { moveActiveTrackDown(p); });
}

}  // namespace mivola
