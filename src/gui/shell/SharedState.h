#pragma once
// The program-wide working state. Every window and procedure reads and writes
// these variables under their own names; they live for the whole run and are
// touched only on the user-interface thread. Start values: flags false,
// integers 0, strings empty, records all zero, except where noted.

#include <QString>
#include <array>
#include <cstdint>

#include "core/disk/Records.h"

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

struct SharedState {
    // Open disk
    DiskHeader Header;
    std::array<TrackEntry, 11> TrackTable{};  // slot 0: the single file; 1..dskINnum: the disk
    std::array<Id3Tag, 11> TagTable{};
    std::int32_t dskINnum = 0;
    std::int16_t ActiveTrack = 0;  // order number (row) of the active disk track, 0 for none
    std::int32_t DiskSeconds = 0;
    bool DiskOpen = false;
    bool DiskFull = false;
    bool DirectoryDirty = false;
    QString DiskPath;
    QString DiskName;
    QString AddDiskPath;
    QString AddDiskName;
    QString OpenedExt;

    // Single file
    QString SinglePath;
    QString SingleName;
    QString ProbePath;
    std::int16_t SingleType = 0;
    QString SingleInfo;
    bool SingleOpen = false;
    bool JustOpened = false;

    // Player
    QString AppFolder;     // always ends in "/"
    QString PlayFilePath;  // AppFolder + "dsk.pfn"
    bool PlayFileMade = false;
    std::int16_t PlayerSource = 0;  // 0 nothing, 1 the single file, 2 the play file
    bool Playing = false;
    bool AutoPlay = false;
    bool RepeatPlay = false;
    std::int16_t EndCountdown = 0;
    bool ChangeFailed = false;

    // User interface and dialogs
    std::int16_t EditState = 0;  // 0 nothing, 1 single file, 2 disk, 3 both
    bool ListShown = false;
    bool LitRow = false;
    bool AddReady = false;
    std::int32_t NewDiskState = 0;
    std::int32_t InputMode = 0;
    bool Cancelled = false;
    QString InputVolume;
    QString InputFileName;
    QString InputTitle;
    QString InputArtist;
    bool AddHasTag = false;
    bool AddInputKept = false;
    std::int32_t AddSeconds = 0;
    QString AddTimeText;
    bool UpdateCancelled = false;
    QString CmdLine;
    bool CmdLinePending = false;

    // Geometry chosen at start (pixels)
    int WindowLeft = 0;
    int WindowTop = 0;
    int CurrentHeight = geometry::ShortHeight;
};

}  // namespace mivola
