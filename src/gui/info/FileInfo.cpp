// Opening the file information window from the main window: the left press
// on the single file's picture or on the disk icon, and the disk icon's
// pop-up menu on its other buttons.
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <span>

#include "core/disk/DiskRead.h"
#include "gui/info/FileInfoWindow.h"
#include "gui/info/InfoTexts.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"

namespace mivola {

using platform::Icon;

namespace {

void showFileInfoWindow(Program& p) {
    // Built afresh for every opening; it goes when it closes (or with its
    // owner, should the program end while it is open).
    QPointer<FileInfoWindow> w = new FileInfoWindow(p, p.mainWindow);
    p.fileInfoWindow = w;
    w->load();
    if (w->noViewMark) {
        // Nothing to show: the activation says so and the window closes
        // before it was ever seen.
        w->activate();
    } else {
        p.modal().exec(*w);
    }
    p.fileInfoWindow = nullptr;
    delete w.data();
}

}  // namespace

void openFileInfo(Program& p, int slot, InfoSource from) {
    const int t = p.state.tracks[static_cast<std::size_t>(slot)].typeCode();
    if (t == 0) {
        MsgBox(p, info::kNoInfo, Icon::Exclamation);
    } else if (t >= 10 && t <= 69) {
        showFileInfoWindow(p);
    } else if (t == 70) {
        MsgBox(p, info::kNoAiffInfo, Icon::Exclamation);
    } else if (from == InfoSource::SingleFile) {
        MsgBox(p, info::kOddSingle, Icon::Question);
    } else {
        MsgBox(p, info::kOddTrack + QString::number(t), Icon::Question);
    }
}

void on_imgFILE_pressed_info(Program& p, Qt::MouseButton button) {
    // The other buttons close the single file (the file opening's handler).
    const SharedState& S = p.state;
    if (button != Qt::LeftButton || !S.single.open || S.disk.activeRow != 0) return;
    openFileInfo(p, 0, InfoSource::SingleFile);
}

void on_imgICON_pressed(Program& p, Qt::MouseButton button) {
    const SharedState& S = p.state;
    if (!S.disk.open) return;
    if (button == Qt::LeftButton) {
        if (S.disk.activeRow == 0) return;
        const int count = std::clamp(S.disk.trackCount, 0, disk::kMaxTracks);
        const int slot = disk::slotOfOrder(std::span(S.tracks).subspan(1, static_cast<std::size_t>(count)),
                                           S.disk.activeRow);
        openFileInfo(p, slot, InfoSource::DiskIcon);
        return;
    }
    if (S.play.playing()) {
        MsgBox(p, info::kNoAccessWhilePlaying, Icon::Exclamation);
        return;
    }
    MainWindow& f = *p.mainWindow;
    // Every item is offered whenever the menu opens: closing the disk, and
    // registering and refreshing its icon.
    for (QAction* a : {f.mnuDISK_CLOSE, f.mnuICON_EDIT, f.mnuREFRESH}) a->setEnabled(true);
    p.modal().popup(*f.mnuPOP_UP, QCursor::pos());
}

void installFileInfo(Program& p) {
    QObject::connect(p.mainWindow, &MainWindow::imgFILEPressed, &p,
                     [&p](Qt::MouseButton b) { on_imgFILE_pressed_info(p, b); });
    QObject::connect(p.mainWindow, &MainWindow::imgICONPressed, &p,
                     [&p](Qt::MouseButton b) { on_imgICON_pressed(p, b); });
}

}  // namespace mivola
