#pragma once
// The running program: the owners of its state (the open disk, the single
// file, the player, the play state), the windows, the modal seam. Every
// procedure of the windows' parts is handed the Program it works on; there
// is no other way to reach it.
//
// Start-up order follows the program's entry: main() refuses a second copy,
// builds the Program (which creates the windows hidden), lets every part
// connect its handlers, then runs start, whose splash window loads the main
// window and the edit panel. From then on everything happens in answer to
// events.

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "core/disk/DiskLock.h"
#include "gui/shell/Messages.h"
#include "gui/shell/OpenDisk.h"
#include "gui/shell/PlayState.h"
#include "gui/shell/PlayerOwner.h"
#include "gui/shell/SingleFile.h"
#include "gui/shell/WindowState.h"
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

    // ---- the state's owners ------------------------------------------------
    OpenDisk& disk() { return disk_; }
    const OpenDisk& disk() const { return disk_; }
    SingleFile& single() { return single_; }
    const SingleFile& single() const { return single_; }
    PlayerOwner& player() { return *player_; }
    const PlayerOwner& player() const { return *player_; }
    PlayState& play() { return play_; }
    const PlayState& play() const { return play_; }
    WindowState& ui() { return ui_; }
    const WindowState& ui() const { return ui_; }

    // What the edit commands can work on: the single file, the disk, both.
    EditState editState() const {
        return static_cast<EditState>((single_.isOpen() ? 1 : 0) + (disk_.isOpen() ? 2 : 0));
    }

    // The windows. MainWindow owns the others (they are its owned windows
    // and go with it). The input dialog, the file information window, the
    // control panel and the closing window are made by the parts they
    // belong to, parented to mainWindow.
    MainWindow* mainWindow = nullptr;
    SplashWindow* splashWindow = nullptr;  // splash window and crest
    EditPanel* editPanel = nullptr;
    InputDialog* inputDialog = nullptr;
    FileInfoWindow* fileInfoWindow = nullptr;
    ControlPanel* controlPanel = nullptr;
    WorkingWindow* workingWindow = nullptr;
    ClosingWindow* closingWindow = nullptr;

    platform::Modal& modal() { return *modal_; }

    // How long a write into a disk waits while another writer holds the
    // disk's lock, before it tells the user the disk is busy.
    std::chrono::milliseconds diskLockWait = disk::kDefaultLockWait;

    // A hook the shutdown sets; without it the close goes ahead at once.
    // The main window is asked to close; returning true cancels the close.
    std::function<bool(UnloadMode mode)> queryUnload;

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

    // Nobody may be there to answer: the program ends on a signal. From
    // then on a message box is not shown; its text is kept (unshown) and it
    // is answered so that its road gives up (see MsgBox), so no road waits
    // on a box.
    void beginUnattended() { unattended_ = true; }
    bool unattended() const { return unattended_; }
    const QStringList& unshownMessages() const { return unshown_; }
    void noteUnshown(const QString& text) { unshown_ << text; }

    bool ending() const { return ending_; }  // windows unload instead of hiding
    bool ended() const { return ended_; }
    bool startedUp() const { return startedUp_; }
    void finishStartUp();  // the opening sequence has run to its end

signals:
    void startUpFinished();
    // The control panel was made (it is made the first time it is needed).
    void controlPanelMade();

private:
    std::unique_ptr<platform::Modal> modal_;
    std::unique_ptr<media::MediaPlayer> mediaPlayer_;
    OpenDisk disk_;
    SingleFile single_;
    PlayState play_;
    WindowState ui_;
    PlayerOwner* player_ = nullptr;
    std::unique_ptr<MainWindow> mainWindow_;
    bool ending_ = false;
    bool ended_ = false;
    bool startedUp_ = false;
    bool unattended_ = false;
    QStringList unshown_;
};

// A message box through the modal seam, titled "ミヴォラ" unless told.
platform::Answer MsgBox(Program& p, const QString& text, platform::Icon icon = platform::Icon::None,
                        platform::Buttons buttons = platform::Buttons::Ok, const QString& title = msg::kTitle);

// A long operation begins (busy) or ends: the hourglass pointer, and the main
// window and, unless told otherwise, the edit panel disabled meanwhile. The
// end restores both, also after a failure.
void setBusy(Program& p, bool busy, bool editPanelToo = true);


}  // namespace mivola
