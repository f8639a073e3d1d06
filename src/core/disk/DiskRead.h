#pragma once
// Reading disk files: opening a disk (the file work of the disk window's
// open), copying one track out of it (to the play file when another track
// becomes the active one, and the copy of the first track when the single
// file is closed), and checking a disk against every invariant of the
// format (the command-line tool's verify).
//
// Promises:
// - The checks run in the program's order and the first failing one decides
//   the status; the result carries every value the matching message shows.
// - Reading never trusts a stored offset or size: anything outside the file
//   reads as zero bytes or fails a check, never as memory out of bounds, and
//   track bytes are copied in bounded chunks.
// - A file is never written here except the copy's target, which is
//   replaced whole (a symbolic link at the target is replaced, not followed).
// - Nothing is shown and nothing exits.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/disk/DiskSnapshot.h"
#include "core/disk/Io.h"
#include "core/disk/Records.h"
#include "core/disk/SafeWrite.h"

namespace mivola::disk {

// The first slot (1-based) among entries whose order number is order; 0 when
// none has it.
int slotOfOrder(std::span<const TrackEntry> entries, int order);

// Offset of a tagged track's tag: position - 1 + size - 128, computed wide so
// that stored garbage cannot overflow.
std::int64_t tagOffset(const TrackEntry& e);

// --- Opening a disk ----------------------------------------------------------

enum class OpenStatus {
    Ok,
    NotFound,           // "ディスクファイルが見つかりません！"
    BadMagic,           // "ディスクファイル 不正！1"
    NoDirectoryMarker,  // "ディスクファイル 不正！2 Q=": markerOffsetPlusOne, byteFound
    TooManyTracks,      // the header counts more than ten tracks: count
    NoFirstTrack,       // "ディスクファイル 不正！4": no entry has order number 1
    FirstTrackCheck,  // "トラブル！　ディスクファイル読み込み5": byteFound, entry's check byte
    FirstTrackRange,  // the first track lies (partly) outside the file: firstSlot
    MissingOrder,     // "count+1---count": missingOrder has no entry
    IoError,          // "66" with error.number and error.description
};

// A tagged track (type 60..69) whose tag place does not start with "T":
// "トラブル！3　ID3-TAG ファイル読み込み" and the byte found. Opening goes on.
struct TagWarning {
    int slot = 0;
    std::uint8_t byteFound = 0;
};

struct OpenResult {
    OpenStatus status = OpenStatus::IoError;
    SysError error;

    DiskHeader header;                // the 38 bytes read (zero beyond the end of a short file)
    std::vector<TrackEntry> entries;  // slots 1..count in slot order
    std::vector<Id3Tag> tags;         // one per entry; cleared where not read
    std::vector<TagWarning> tagWarnings;
    std::int64_t fileSize = 0;
    // The file as it was read, from the descriptor it was read through
    // (taken = false when it could not be opened): what a later write into
    // this disk expects to find.
    DiskSnapshot snapshot;

    // Values of the failed checks.
    std::int64_t markerOffsetPlusOne = 0;  // L + 39 for "不正！2"
    std::uint8_t byteFound = 0;            // the byte that failed its check (0 past the end)
    int firstSlot = 0;                     // slot of the track with order number 1
    int missingOrder = 0;                  // the first order number 2..count with no entry

    // What the window takes over on success.
    int count() const { return static_cast<int>(entries.size()); }  // dskINnum
    bool playFileWritten = false;
    int activeTrack = 0;  // 1 when the disk has tracks, else 0
    std::int32_t totalSeconds = 0;

    bool ok() const { return status == OpenStatus::Ok; }
};

struct OpenOptions {
    // Where the first track of the play order is copied (the play file);
    // empty: the first track is checked and read but written nowhere.
    std::string playFilePath;
};

// The file work of opening a disk: header, directory marker, directory,
// tags of tagged tracks, the first track (checked, copied to the play file),
// and every order number 1..count present. Without a play file the first
// track is checked but its bytes are not read.
OpenResult openDisk(const std::string& path, const OpenOptions& options = {});

// Receives the first track's bytes: length bytes of src from offset.
using TrackSink = std::function<ReadOutcome(const io::ByteSource& src, std::int64_t offset,
                                            std::int64_t length, SysError& err)>;
// A sink that reads the bytes in bounded chunks and drops them.
TrackSink readingSink();

// The same checks on any source; the first track goes to sink (none: not read).
OpenResult readDisk(const io::ByteSource& src, const TrackSink& sink = {});

// --- Copying a track out ---------------------------------------------------------

enum class CopyStatus {
    Ok,
    NotFound,       // the disk file is missing
    BadHeader,      // "ディスクファイル 不正！": magic not "DSK" or no tracks
    CheckMismatch,  // "トラブル！　ディスクファイルＩＤ-" byteFound "-" checkByte
    OutOfRange,     // the entry's bytes lie outside the file (step ReadSource)
    IoError,        // error; step tells which file failed
};

// Which file a failed copy was at. The messages show it as a number.
enum class CopyStep {
    ReadSource,   // 1: reading the disk (or the file being copied)
    WriteTarget,  // 2: writing the target
};

// The number a message shows for the step: 1 or 2.
int stepNumber(CopyStep step);

// Copying a track to the play file checks the disk's header first; the copy
// made when the single file is closed checks only the track's first byte.
enum class HeaderCheck { Required, Skip };

struct CopyResult {
    CopyStatus status = CopyStatus::IoError;
    SysError error;
    CopyStep step = CopyStep::ReadSource;
    std::uint8_t byteFound = 0;
    std::uint8_t checkByte = 0;
    // The copy took the target's place and only the flush of its folder
    // failed afterwards: the new bytes are there but may not survive a
    // power loss.
    bool replaced = false;
    bool ok() const { return status == CopyStatus::Ok; }
};

// Copies the track described by entry from the disk file into target,
// replacing any earlier content whole.
CopyResult copyTrackOut(const std::string& diskPath, const TrackEntry& entry, const std::string& target,
                        HeaderCheck headerCheck = HeaderCheck::Required,
                        Durability durability = Durability::None);

// Writing out the active track: the whole file at from (the play file) to
// to, flushed, replacing any earlier file whole (a symbolic link at `to` is
// replaced, not followed). Status Ok, NotFound (no file at from) or IoError.
CopyResult copyWholeFile(const std::string& from, const std::string& to);

// --- Checking every invariant ------------------------------------------------

// What is wrong with a damaged disk, as data: the windows describe it in
// Japanese from the kind and its values, the command-line tool prints `what`.
// The comment of each kind says which values it carries; the others stay 0.
enum class Problem {
    ShorterThanHeader,   // a = file size
    BadMagic,            //
    TooManyTracks,       // a = INCLUDENUM
    NegativeDataLength,  // a = data length
    DirectorySize,       // a = INCLUDENUM, b = bytes after the data area
    FileSize,            // a = file size, b = data length, c = INCLUDENUM, d = expected size
    DataWithoutEntries,  // a = data length
    SizesDoNotAddUp,     // a = data length, b = sum of entries' sizes
    NegativeSize,        // slot, a = size
    WrongPosition,       // slot, a = position, b = expected
    NoEntryMarker,       // slot, a = byte found
    OrderOutOfRange,     // slot, a = order number, b = INCLUDENUM
    OrderRepeated,       // slot, a = order number
    OrderMissing,        // a = order number
    FirstByteOutside,    // slot, a = offset
    CheckByteMismatch,   // slot, a = check byte, b = first byte found
    TagMissing,          // slot, a = type code, b = byte found, c = tag offset
};

struct Violation {
    int invariant = 0;  // 1..9, as the format numbers them
    Problem problem{};
    int slot = 0;  // 1-based, 0 when the problem is not a slot's
    std::int64_t a = 0, b = 0, c = 0, d = 0;
    std::string what;  // the same in plain English, for the command-line tool
};

// The rule of the format that a kind of problem breaks (1..9).
int invariantOf(Problem problem);

// A problem with its values, its invariant and its English text filled in.
Violation makeViolation(Problem problem, int slot = 0, std::int64_t a = 0, std::int64_t b = 0,
                        std::int64_t c = 0, std::int64_t d = 0);

// The English sentence of a problem, built from its kind and values alone:
// the one place where the tool's wording of every problem lives.
std::string violationText(const Violation& v);

struct VerifyResult {
    bool opened = false;  // false: the file could not be read at all (error)
    SysError error;
    std::vector<Violation> violations;
    bool consistent() const { return opened && violations.empty(); }
};

VerifyResult verifyDisk(const std::string& path);
VerifyResult verifyDisk(const io::ByteSource& src);

}  // namespace mivola::disk
