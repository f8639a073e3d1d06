#pragma once
// The running program: the shared state, the windows, the modal seam and the
// media player control, reachable from every procedure through P().
//
// Start-up order follows the program's entry: main() refuses a second copy,
// builds the Program (which creates the windows hidden and lets every
// subsystem connect its handlers), then runs start, whose splash window loads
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
}  // namespace platform
namespace media {
class MediaPlayer;
}  // namespace media

class MainWindow;
class SplashWindow;
class EditPanel;
class InputDialog;
class FileInfoWindow;
class ControlPanel;
class WorkingWindow;
class ClosingWindow;

// Why the main window is asked to close: from its own close box or window
// menu (also from the taskbar), or by the program's code.
enum class UnloadMode { ControlMenu, Code };

class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(std::unique_ptr<platform::Modal> modal);
    ~Program() override;

    SharedState state;
    media::MediaPlayer* ActMovi = nullptr;

    // The windows. MainWindow owns the others (they are its owned windows and go
    // with it). Forms 4, 5, 6 and 8 are created by the subsystems they belong
    // to, parented to mainWindow.
    MainWindow* mainWindow = nullptr;  // main window
    SplashWindow* splashWindow = nullptr;  // splash window and crest
    EditPanel* editPanel = nullptr;  // edit panel
    InputDialog* inputDialog = nullptr;  // input dialog
    FileInfoWindow* fileInfoWindow = nullptr;  // file information
    ControlPanel* controlPanel = nullptr;  // control panel
    WorkingWindow* workingWindow = nullptr;  // working window
    ClosingWindow* closingWindow = nullptr;  // closing window

    platform::Modal& modal() { return *modal_; }

    // Hooks the later subsystems set; empty ones do nothing.
    // Opens the file named on the command line (the opening sequence has
    // checked that it exists).
    std::function<void(const QString& path)> openCommandLine;
    // The main window is asked to close; returning true cancels the close.
    // Without a hook the close goes ahead at once.
    std::function<bool(UnloadMode mode)> QueryUnload;
    // The other button on the active track's row: edit its title and artist
    // in the input dialog. Set by the input dialog's subsystem.
    std::function<void(int row)> editTrackLabel;

    // Steps 2 to 7 of the program's entry: keeps the command line, computes
    // the geometry, loads the splash window (which loads the main window and
    // the edit panel) and fixes the program folder and the play file's path.
    void start(const QString& cmdLine, const QString& exeFolder);

    // Unloads every window and ends the program (after a close that was not
    // cancelled).
    void unloadAllAndQuit();
    // Ends at once, without the closing sequence: the splash window could
    // not be made.
    void endProgram();

    bool ending() const { return ending_; }  // windows unload instead of hiding
    bool ended() const { return ended_; }
    bool startedUp() const { return startedUp_; }
    void finishStartUp();  // the opening sequence has run to its end

signals:
    void startUpFinished();

private:
    std::unique_ptr<platform::Modal> modal_;
    std::unique_ptr<MainWindow> mainWindow_;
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

// Empties slots of the track and tag tables. mode 0: slot 0; mode 1: slots 1
// to 10; mode 2: the given slot; any other mode does nothing. A cleared tag
// carries genre 148.
void clearSlots(int slot, int mode);

// Step 1 of the entry, before any window: when another copy runs, says so
// and returns true (the program then ends at once).
bool refuseSecondCopy(platform::InstanceLock& lock, platform::Modal& modal);


}  // namespace mivola
