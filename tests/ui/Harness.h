#pragma once
// A Program on the scripted modal seam for each test. The fixture fails a
// test that met a prompt its script did not expect or left answers unused.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "../support/Controls.h"
#include "../support/Wait.h"
#include "gui/app/Subsystems.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/SplashWindow.h"
#include "platform/Modal.h"
#include "platform/Waits.h"

namespace mivola::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto m = std::make_unique<platform::ScriptedModal>();
        modal = m.get();
        prog = std::make_unique<Program>(std::move(m));
        installSubsystems(*prog);
    }
    void TearDown() override {
        EXPECT_EQ(modal->unexpected(), 0) << "a prompt the script did not expect";
        EXPECT_EQ(modal->unused(), 0) << "answers the program never asked for";
        prog.reset();
    }

    // The main window (and with it the edit panel) as its Load event leaves
    // it, without the splash window's timed opening; then the short window
    // the opening ends with.
    void loadMainWindow() {
        prog->ui().windowLeft = 200;
        prog->ui().windowTop = 100;
        prog->mainWindow->load();
    }
    void loadAndOpen() {
        loadMainWindow();
        hideDiskList(*prog);
        prog->mainWindow->setEnabled(true);
    }

    MainWindow& f1() { return *prog->mainWindow; }
    EditPanel& f3() { return *prog->editPanel; }

    // A disk's header and directory in memory as a reading leaves them, with
    // no file behind them: slots from 1 on hold `entries` (and `tags`, cleared
    // where none is given), `activeRow` is active, and the disk is open when
    // told. For the procedures that work on what memory holds.
    void holdDisk(const disk::DiskHeader& header, const std::vector<disk::TrackEntry>& entries, int activeRow,
                  bool open, const std::vector<disk::Id3Tag>& tags = {}) {
        OpenDisk& d = prog->disk();
        d.holdRead(header, entries, tags);
        d.setTrackCount(static_cast<int>(entries.size()));
        if (open) d.markOpen();
        d.setActiveRow(activeRow);
    }

    // The single file as its opening leaves it, without the player: the
    // probe's entry and tag, and the file open. Which row is active is the
    // caller's.
    void holdSingle(const QString& path, const QString& name, const disk::TrackEntry& entry,
                    const disk::Id3Tag& tag) {
        SingleFile& s = prog->single();
        s.setProbePath(path, name);
        s.setProbed(entry, tag, QString());
        s.setKind(entry.typeCode());
        s.beginOpening();
        s.markOpened(entry.seconds());
    }

    // The entry of every slot of the disk in memory.
    std::vector<disk::TrackEntry> entriesHeld() const {
        std::vector<disk::TrackEntry> out;
        for (int slot = 1; slot <= OpenDisk::kMaxTracks; ++slot) out.push_back(prog->disk().entry(slot));
        return out;
    }

    platform::ScriptedModal* modal = nullptr;
    std::unique_ptr<Program> prog;
};

inline void press(QWidget* w, Qt::MouseButton b, QPoint at = {2, 2}) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void release(QWidget* w, Qt::MouseButton b, QPoint at = {2, 2}) {
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void click(QWidget* w) {
    press(w, Qt::LeftButton);
    release(w, Qt::LeftButton);
}
// A move with these buttons held, the pointer at `at` in the widget.
inline void drag(QWidget* w, Qt::MouseButtons held, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace mivola::test
