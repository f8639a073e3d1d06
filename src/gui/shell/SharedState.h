#pragma once
// The program-wide working state, grouped by what it describes: the open
// disk, the single file, the player, the play state and the windows. It lives
// for the whole run and is touched only on the user-interface thread.

#include <QString>
#include <array>
#include <cstdint>

#include "core/disk/Records.h"
#include "gui/shell/PlayState.h"

namespace mivola {

using disk::DiskHeader;
using disk::Id3Tag;
using disk::TrackEntry;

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

// Where the player's file comes from.
enum class PlayerSource {
    Nothing,
    SingleFile,  // the single audio file, played in place
    PlayFile,    // a disk track, copied into the play file
};

// The open disk as it is held in memory. Its entries live in the program's
// track and tag tables, slots 1 to trackCount, in the file's order; the rows
// of the main window show them by order number.
struct OpenDisk {
    DiskHeader header;
    std::int32_t trackCount = 0;
    std::int16_t activeRow = 0;  // order number of the active track, 0 for none
    std::int32_t totalSeconds = 0;
    bool open = false;
    bool full = false;            // ten tracks: nothing more can be added
    bool directoryDirty = false;  // titles changed in memory, not yet in the file
    QString path;
    QString name;       // short display name
    QString openedExt;  // the extension the disk was opened with
    // Another disk whose tracks are to be merged into this one.
    QString mergePath;
    QString mergeName;
};

// The single audio file, opened beside the disk or alone. Its entry and tag
// are slot 0 of the track and tag tables.
struct SingleFile {
    QString path;
    QString name;       // short display name
    QString probePath;  // the file the probe reads
    std::int16_t type = 0;
    QString info;           // a MIDI file's own title
    bool open = false;
    bool opening = false;   // handed to the player, its opening not complete yet
    std::int32_t seconds = 0;  // play time the player reported, whole seconds
    QString timeText;
};

struct PlayerSettings {
    QString appFolder;     // always ends in "/"
    QString playFilePath;  // appFolder + "dsk.pfn"
    bool playFileMade = false;
    PlayerSource source = PlayerSource::Nothing;
    bool autoPlay = false;
    bool repeat = false;
};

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

struct SharedState {
    // Slot 0: the single file; 1..disk.trackCount: the open disk's entries.
    std::array<TrackEntry, 11> tracks{};
    std::array<Id3Tag, 11> tags{};

    OpenDisk disk;
    SingleFile single;
    PlayerSettings player;
    PlayState play;
    WindowState ui;

    EditState editState() const {
        return static_cast<EditState>((single.open ? 1 : 0) + (disk.open ? 2 : 0));
    }
};

}  // namespace mivola
