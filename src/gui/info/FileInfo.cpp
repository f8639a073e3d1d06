// Opening the file information window from the main window: the left press
// on the single file's picture or on the disk icon, and the disk icon's
// pop-up menu on its other buttons.
#include <QPointer>

#include "gui/info/FileInfoWindow.h"
#include "gui/info/InfoTexts.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"

namespace mivola {

using platform::Icon;

namespace {

// Where the window was opened from, for the message about a type code
// without a view.
enum class InfoSource { SingleFile, DiskIcon };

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

// The opening switch on the type code of the slot's entry (slot 0: the
// single file): a message, or the window.
void openFileInfo(Program& p, int slot, InfoSource from) {
    const int t = (slot == 0 ? p.single().entry() : p.disk().entry(slot)).typeCode();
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

}  // namespace

void showSingleFileInfo(Program& p) {
    if (!p.single().isOpen() || p.disk().activeRow() != 0) return;
    openFileInfo(p, 0, InfoSource::SingleFile);
}

void showActiveTrackInfo(Program& p) {
    const OpenDisk& d = p.disk();
    if (!d.isOpen() || d.activeRow() == 0) return;
    openFileInfo(p, d.slotOfRow(d.activeRow()), InfoSource::DiskIcon);
}

void popUpDiskMenu(Program& p, QPoint at) {
    if (!p.disk().isOpen()) return;
    if (p.play().playing()) {
        MsgBox(p, info::kNoAccessWhilePlaying, Icon::Exclamation);
        return;
    }
    p.mainWindow->popUpMenu(at);
}

void installFileInfo(Program& p) {
    QObject::connect(p.mainWindow, &MainWindow::imgFILEPressed, &p, [&p](Qt::MouseButton b) {
        if (b == Qt::LeftButton) showSingleFileInfo(p);
    });
    QObject::connect(p.mainWindow, &MainWindow::imgICONPressed, &p, [&p](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            showActiveTrackInfo(p);
        else
            popUpDiskMenu(p, p.mainWindow->diskMenuPlace());
    });
}

}  // namespace mivola
