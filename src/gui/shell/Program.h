#pragma once
// The running program: the shared state, the windows, the modal seam and the
// media player control, reachable from every procedure through P().
//
// Start-up order follows the program's entry: main() refuses a second copy,
// builds the Program (which creates the windows hidden and lets every
// subsystem connect its handlers), then runs ENTRY, whose splash window loads
// the main window and the edit panel. From then on everything happens in
// answer to events.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "gui/shell/Messages.h"
#include "gui/shell/SharedState.h"
#include "platform/Modal.h"

namespace mivola {

namespace platform {
class InstanceLock;
class MediaPlayer;
}  // namespace platform

class Form1;
class Form2;
class Form3;
class Form4;
class Form5;
class Form6;
class Form7;
class Form8;

// Why the main window is asked to close: from its own close box or window
// menu (also from the taskbar), or by the program's code.
enum class UnloadMode { ControlMenu, Code };

class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(std::unique_ptr<platform::Modal> modal);
    ~Program() override;

    SharedState S;
    platform::MediaPlayer* ActMovi = nullptr;

    // The windows. Form1 owns the others (they are its owned windows and go
    // with it). Forms 4, 5, 6 and 8 are created by the subsystems they belong
    // to, parented to form1.
    Form1* form1 = nullptr;  // main window
    Form2* form2 = nullptr;  // splash window and crest
    Form3* form3 = nullptr;  // edit panel
    Form4* form4 = nullptr;  // input dialog
    Form5* form5 = nullptr;  // file information
    Form6* form6 = nullptr;  // control panel
    Form7* form7 = nullptr;  // working window
    Form8* form8 = nullptr;  // closing window

    platform::Modal& modal() { return *modal_; }

    // Hooks the later subsystems set; empty ones do nothing.
    // Opens the file named on the command line (the opening sequence has
    // checked that it exists).
    std::function<void(const QString& path)> OPEN_COMMAND;
    // The main window is asked to close; returning true cancels the close.
    // Without a hook the close goes ahead at once.
    std::function<bool(UnloadMode mode)> QueryUnload;
    // The other button on the active track's row: edit its title and artist
    // in the input dialog. Set by the input dialog's subsystem.
    std::function<void(int row)> EDIT_TRACK_LABEL;

    // Steps 2 to 7 of the program's entry: keeps the command line, computes
    // the geometry, loads the splash window (which loads the main window and
    // the edit panel) and fixes the program folder and the play file's path.
    void ENTRY(const QString& cmdLine, const QString& exeFolder);

    // Unloads every window and ends the program (after a close that was not
    // cancelled).
    void UNLOAD_ALL();
    // Ends at once, without the closing sequence: the splash window could
    // not be made.
    void END_ALL();

    bool ending() const { return ending_; }  // windows unload instead of hiding
    bool ended() const { return ended_; }
    bool startedUp() const { return startedUp_; }
    void finishStartUp();  // the opening sequence has run to its end

signals:
    void startUpFinished();

private:
    std::unique_ptr<platform::Modal> modal_;
    std::unique_ptr<Form1> mainWindow_;
    bool ending_ = false;
    bool ended_ = false;
    bool startedUp_ = false;
};

// The running program. Valid between the Program's construction and its end.
Program& P();

// A message box through the modal seam, titled "ミヴォラ" unless told.
platform::Answer MsgBox(const QString& text, platform::Icon icon = platform::Icon::None,
                        platform::Buttons buttons = platform::Buttons::Ok,
                        const QString& title = msg::kTitle);

// A long operation begins (busy) or ends: the hourglass pointer, and the main
// window and, unless told otherwise, the edit panel disabled meanwhile. The
// end restores both, also after a failure.
void setBusy(bool busy, bool editPanelToo = true);

// Step 1 of the entry, before any window: when another copy runs, says so
// and returns true (the program then ends at once).
bool refuseSecondCopy(platform::InstanceLock& lock, platform::Modal& modal);

// Every subsystem connects its handlers to the windows and hooks here; one
// line per subsystem in Subsystems.cpp.
void installSubsystems(Program& program);

}  // namespace mivola
