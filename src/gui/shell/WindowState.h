#pragma once
// What the windows show and how far a creation or an add has come, and the
// window geometry. The open disk, the single file, the player and the play
// state have owners of their own (OpenDisk, SingleFile, PlayerOwner,
// PlayState).

#include <QString>

namespace mivola {

// Window geometry in pixels.
namespace geometry {
inline constexpr int WindowWidth = 463;
inline constexpr int TallHeight = 410;    // the disk list shown
inline constexpr int ShortHeight = 191;   // the disk list hidden
inline constexpr int CaptionHeight = 27;  // before the opening blind
inline constexpr int CrestOffset = 25;    // the splash crest sits this far above

// Rounds halves to even, as the window placement does.
constexpr int roundHalfEven(int num, int den) {
    int q = num / den;
    int r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
    return q;
}
// The main window's left and top: centred, the top for a window of
// TallHeight, so the short window sits above the screen's middle.
constexpr int windowLeft(int screenWidth) { return roundHalfEven(screenWidth - WindowWidth, 2); }
constexpr int windowTop(int screenHeight) { return roundHalfEven(screenHeight - TallHeight, 2); }
}  // namespace geometry

// A new disk on its way: its texts asked in the input dialog, then its
// place asked in the save dialog and the file written.
enum class DiskCreation { None, Asking, Saving };
// The single file on its way into the disk: its title and artist asked in
// the input dialog, then the disk file rewritten.
enum class AddStage { None, Asking, Writing };

// What the windows show and the start of the run.
struct WindowState {
    bool listShown = false;
    bool rowLit = false;    // a disk track's row is lit (the track commands may apply)
    bool addReady = false;  // the single file can be added to the open disk
    bool updateCancelled = false;
    DiskCreation creating = DiskCreation::None;
    AddStage adding = AddStage::None;
    QString commandLine;
    bool commandLinePending = false;
    // Geometry chosen at start (pixels).
    int windowLeft = 0;
    int windowTop = 0;
    int currentHeight = geometry::ShortHeight;
};

// What the edit commands can work on.
enum class EditState {
    Nothing = 0,
    SingleFile = 1,
    Disk = 2,
    Both = 3,
};

}  // namespace mivola
