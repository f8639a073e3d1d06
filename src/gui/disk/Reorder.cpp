#include "gui/disk/Reorder.h"

#include <QPushButton>
#include <span>

#include "core/disk/DiskEdit.h"
#include "gui/playback/Selection.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Icon;

namespace {

void exchangeText(platform::Label* a, platform::Label* b) {
    const QString t = a->text();
    a->setText(b->text());
    b->setText(t);
}

void moveActiveTrack(Program& p, disk::MoveDirection dir) {
    SharedState& S = p.state;
    EditPanel& f3 = *p.editPanel;
    f3.Command1->setFocus();
    const int a = S.disk.activeRow;
    const bool up = dir == disk::MoveDirection::Up;
    if (up ? a <= 1 : (a == 0 || a >= S.disk.trackCount)) {
        (up ? f3.cmdUP : f3.cmdDOWN)->setEnabled(false);
        return;
    }
    if (S.play.playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    platform::showHourglass();
    f3.setEnabled(false);

    const int b = up ? a - 1 : a + 1;
    const std::span<disk::TrackEntry> entries(S.tracks.data() + 1, static_cast<std::size_t>(S.disk.trackCount));
    if (!disk::moveTrack(entries, a, dir)) {
        // A row without its entry: nothing was exchanged.
        f3.setEnabled(true);
        platform::showDefaultPointer();
        return;
    }
    S.disk.directoryDirty = true;
    p.mainWindow->setWindowTitle(msg::kDirtyTitle);

    MainWindow& f = *p.mainWindow;
    const auto ra = static_cast<std::size_t>(a);
    const auto rb = static_cast<std::size_t>(b);
    exchangeText(f.lblDSKt[ra], f.lblDSKt[rb]);
    exchangeText(f.lblDSKm[ra], f.lblDSKm[rb]);
    exchangeText(f.lblDSKa[ra], f.lblDSKa[rb]);

    // The moved track is chosen in its new row exactly as a press there
    // chooses it: it goes to the play file again and its row is lit.
    on_lblDSKt_pressed(p, b, Qt::LeftButton);
    f3.setEnabled(true);
    platform::showDefaultPointer();
}

}  // namespace

void on_cmdUP_clicked(Program& p) { moveActiveTrack(p, disk::MoveDirection::Up); }
void on_cmdDOWN_clicked(Program& p) { moveActiveTrack(p, disk::MoveDirection::Down); }

void installReorder(Program& p) {
    EditPanel& f3 = *p.editPanel;
    QObject::connect(f3.cmdUP, &QPushButton::clicked, &p, [&p] { on_cmdUP_clicked(p); });
    QObject::connect(f3.cmdDOWN, &QPushButton::clicked, &p, [&p] { on_cmdDOWN_clicked(p); });
}

}  // namespace mivola
