#pragma once
// Every change to a disk file: creating a disk (createDisk), adding the
// single file as a track (addTrack), merging another disk (mergeDisk),
// deleting a track (deleteTrack), writing the directory back (saveDirectory)
// and writing a track's ID3v1 tag (writeTrackTag), plus the in-memory directory edits (moving a track,
// copying a title into a track's tag) that the windows and the tool share.
//
// Promises:
// - Each operation takes what the window holds in memory (Header, the
//   TrackTable slots 1..dskINnum, slot 0 and its tag) as explicit inputs and
//   never changes them; on success the result carries the new header,
//   directory and tags, so the window replaces its copies. On failure the
//   window keeps what it had, which is the state of the file.
// - The checks run in the program's order; the first failing one decides the
//   status, and the result carries every value the matching message shows.
// - Every change, the smallest included, writes the complete new file beside
//   the old one (a clone of it, or a copy where the file system cannot
//   clone, with the changed bytes written into it) and renames it over the
//   old one only when all of it is written and flushed, all by the same
//   steps (core/disk/DiskRewrite): a failure at any
//   point (unwritable folder, full disk, killed process) leaves the old file
//   byte for byte as it was. Writing a few bytes in place instead left disks
//   that matched neither state when the process died between two writes.
//   `replaced` tells the rare case where the rename happened and only the
//   flush of the folder failed: the change is in place but may not survive
//   a power loss.
// - A damaged disk is never rewritten. After the program's own checks, each
//   change checks the whole file as verifyDisk does and refuses it with the
//   first broken rule (status Damaged, `problem`); a rewrite would otherwise
//   carry the damage forward or build on it (an entry pointing at the wrong
//   bytes, missing bytes filled with zeros). The directory write-back and
//   the tag write also check the file as it would be after the change, so
//   that memory that no longer matches the file is not written into it.
// - Two writers never interleave, and nothing is written over a file that
//   changed since the caller read it. Every operation holds the disk's lock
//   (core/disk/DiskLock) from reading the old file to the rename and the
//   folder flush: the caller's (`held`, which must be this disk's), or one
//   taken here with kDefaultLockWait; a lock another writer still holds
//   after the wait is status Busy, and nothing is written. Given `expected`
//   (the snapshot of the file the caller read, from openDisk or from the
//   `after` of its last write), the operation refuses with ChangedOutside
//   when the file is not that one any more (`changed` says how), under the
//   lock, so no other writer can slip in between the check and the rename.
//   Add, delete and merge never write a directory that does not match the
//   file: the caller's entries must be the file's, slot for slot, but for
//   order numbers, titles and artists (edits pending in memory); otherwise
//   ChangedOutside. An outside change of a title alone is caught only by
//   `expected`, which every caller that read the disk earlier should give. Every result
//   that replaced the file carries `after`, the new file's snapshot.
// - Track bytes are copied in bounded chunks (or shared, where the file
//   system clones); memory use does not grow with the disk.
// - Nothing is shown and nothing exits.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/disk/DiskLock.h"
#include "core/disk/DiskRead.h"
#include "core/disk/DiskSnapshot.h"
#include "core/disk/Io.h"
#include "core/disk/Records.h"

namespace mivola::disk {

// --- Creating a disk ---------------------------------------------------------

enum class CreateStatus {
    Ok,
    Busy,            // another writer holds the disk's lock
    ChangedOutside,  // the file at path is not the expected one: changed
    IoError,         // error
};

struct CreateResult {
    bool ok = false;
    CreateStatus status = CreateStatus::IoError;
    bool replaced = false;  // only the flush of the folder failed (see above)
    SysError error;     // shown as its number "-" description
    DiskHeader header;  // the new Header: "DSK", no tracks, the volume title
    Difference changed = Difference::None;  // ChangedOutside
    DiskSnapshot after;                     // the new file, when it took the path
};

// Writes the 38-byte header of an empty disk at path, replacing any file of
// that name whole (an existing file stays as it was if the write fails).
// expected: the file there must still be the one the caller read.
CreateResult createDisk(const std::string& path, std::string_view volumeTitle,
                        const DiskSnapshot* expected = nullptr, const DiskLock* held = nullptr);

// --- Adding the single file -------------------------------------------------

// Whether the untagged MPEG file receives the 128-byte provisional tag
// (AddHasTag).
enum class ProvisionalTag { No, Yes };

struct AddInput {
    std::string diskPath;
    std::string singlePath;
    DiskHeader header;                    // Header: its volume title is written
    std::span<const TrackEntry> entries;  // TrackTable slots 1..dskINnum
    TrackEntry single;                    // TrackTable slot 0, as the probe made it
    Id3Tag singleTag;                     // TagTable slot 0
    std::string title;                    // InputTitle (UTF-8, at most 30 CP932 bytes)
    std::string artist;                   // InputArtist
    std::int64_t seconds = 0;             // AddSeconds
    ProvisionalTag provisionalTag = ProvisionalTag::No;
    std::string playFilePath;  // the play file to write; empty: none
    const DiskSnapshot* expected = nullptr;  // the disk as the caller read it (see above)
    const DiskLock* held = nullptr;          // the disk's lock, when the caller holds it
};

enum class AddStatus {
    Ok,
    DiskNotFound,        // "ディスクファイル 「 " DiskName " 」 が見つかりません！"
    SingleNotFound,      // "追加するファイル 「 " SingleName " 」 が見つかりません！"
    DiskFull,            // the disk already holds ten tracks
    TagNotAllowed,       // a provisional tag for a file that is not untagged MPEG (50..59)
    SecondsOverflow,     // the play time does not fit the entry (over 32 767 s)
    BadMagic,            // "ディスクファイル 不正！" then "エラー！　0-"
    CountMismatch,       // the file's count + 1 is not the new count: "エラー！　0-"
    SingleChanged,       // the single file's length is no longer the probed size
    NegativeDataLength,  // the file's header holds a negative data length
    TooLarge,            // the new sizes do not fit the 32-bit fields
    Damaged,             // the disk file breaks a rule of the format: problem
    Busy,                // another writer holds the disk's lock
    ChangedOutside,      // the disk file is not the one the caller read: changed
    IoError,             // "エラー！　" number "-" description
};

struct AddResult {
    AddStatus status = AddStatus::IoError;
    SysError error;
    bool replaced = false;  // the disk file holds the new content (see above)
    bool playFileWritten = false;

    int slot = 0;                   // n, the new track's slot and order number
    DiskHeader header;              // the new Header
    TrackEntry single;              // slot 0 with the raise of a provisional tag
    TrackEntry entry;               // TrackTable slot n
    Id3Tag tag;                     // TagTable slot n
    std::int64_t fileCount = 0;     // count read from the file (CountMismatch)
    std::int64_t singleLength = 0;  // the single file's length (SingleChanged)
    Violation problem;              // Damaged: the first broken rule
    Difference changed = Difference::None;  // ChangedOutside
    DiskSnapshot after;                     // the new disk file (replaced)

    bool ok() const { return status == AddStatus::Ok; }
};

AddResult addTrack(const AddInput& in);

// The entry and tag an add would store, without touching any file: the
// window's summary and the tool's dry checks use it. status is Ok, DiskFull,
// TagNotAllowed, SecondsOverflow or TooLarge.
AddResult prepareAdd(const AddInput& in);

// --- Merging a disk into the open disk -------------------------------------

enum class MergeStatus {
    Ok,
    AddedNotFound,       // "追加するディスクファイルが見つかりません！"
    BaseNotFound,        // "元になるディスクファイルが見つかりません！"
    AddedBadMagic,       // "ディスクファイル 不正！ <> DSK" (ends quietly)
    AddedDamaged,        // the added disk breaks a rule of the format: problem
    AddedEmpty,          // "追加ディスクファイルには内容がありません！" (quietly)
    TooManyTracks,       // "制限曲数オーバー！　 " total ... (quietly)
    AddedNoDirectory,    // "ディスクファイル 不正！ <> D" (refresh)
    AddedTruncated,      // the added disk's directory runs past its end (refresh)
    AddedTagMissing,     // "トラブル！　ID3-TAG <> T" slot (refresh)
    AddedFirstByte,      // "トラブル！　ADDディスクファイル読み込み" (refresh)
    BaseBadMagic,        // "ディスクファイル 不正！" (refresh)
    NegativeDataLength,  // a header holds a negative data length (refresh)
    TooLarge,            // the merged sizes do not fit the 32-bit fields (refresh)
    Damaged,             // the base disk breaks a rule of the format: problem
    Busy,                // another writer holds the base disk's lock
    ChangedOutside,      // the base disk is not the one the caller read: changed
    IoError,             // "エラー！　" number "-" description (refresh)
};

// Steps before the counts question: both files exist, the added disk's
// header is sound, not empty, and the total stays within ten tracks. An
// empty or too large count is first held against the whole added disk: a
// damaged one is AddedDamaged, since its count means nothing.
struct MergeCheck {
    MergeStatus status = MergeStatus::IoError;
    SysError error;
    Violation problem;       // AddedDamaged
    DiskHeader addedHeader;  // AddHeader
    int baseCount = 0;       // a
    int addedCount = 0;      // b
    int total = 0;           // a + b
    bool ok() const { return status == MergeStatus::Ok; }
};

MergeCheck checkMerge(const std::string& basePath, const std::string& addedPath, int baseCount);

struct MergeInput {
    std::string basePath;
    std::string addedPath;
    DiskHeader header;                    // Header of the base disk (volume title, L)
    std::span<const TrackEntry> entries;  // the base disk's TrackTable slots 1..a
    DiskHeader addedHeader;               // from checkMerge
    const DiskSnapshot* expected = nullptr;  // the base disk as the caller read it
    const DiskLock* held = nullptr;          // the base disk's lock, when the caller holds it
};

struct MergeResult {
    MergeStatus status = MergeStatus::IoError;
    SysError error;
    bool replaced = false;
    int failedSlot = 0;               // AddedTagMissing: the slot a+1..a+b
    std::uint8_t byteFound = 0;       // AddedTagMissing, AddedFirstByte
    DiskHeader header;                // the base disk's new header
    std::vector<TrackEntry> entries;  // slots 1..a+b as written
    std::vector<Id3Tag> addedTags;    // TagTable slots a+1..a+b
    Violation problem;                // AddedDamaged, Damaged
    Difference changed = Difference::None;  // ChangedOutside
    DiskSnapshot after;                     // the new base disk file (replaced)
    bool ok() const { return status == MergeStatus::Ok; }
};

// The merge after the counts question (steps from reading the added
// directory to writing the base disk). The added data goes at the end of
// the base file's own data area, and the added entries' positions are
// raised by that file's data length.
MergeResult mergeDisk(const MergeInput& in);

// --- Deleting a track -------------------------------------------------------

struct DeleteInput {
    std::string diskPath;
    DiskHeader header;                    // Header: its volume title is written
    std::span<const TrackEntry> entries;  // TrackTable slots 1..dskINnum
    int activeTrack = 0;                  // order number t of the track to delete
    const DiskSnapshot* expected = nullptr;  // the disk as the caller read it
    const DiskLock* held = nullptr;          // the disk's lock, when the caller holds it
};

enum class DeleteStatus {
    Ok,
    NoSuchTrack,    // "エラー！　intADD"
    BadHeader,      // "ディスクファイル 不正！" (magic, or no tracks)
    CheckMismatch,  // "ディスクファイル 不正！ " byteFound
    BadBefore,      // "ディスクファイル 不正！ pre" byteFound
    BadAfter,       // "ディスクファイル 不正！ aft" byteFound
    Truncated,      // the file ends inside the data to keep
    Damaged,        // the disk file breaks a rule of the format: problem
    Busy,           // another writer holds the disk's lock
    ChangedOutside, // the disk file is not the one the caller read: changed
    IoError,        // stage "-ERR-" number description
};

// Where a delete failed, for the message "stage-ERR-number description".
enum class DeleteStage {
    None,         // 0: no failure, or none of the file work below
    Rewrite,      // 1: reading the old file or writing the new one
    Replace,      // 2: the old file cannot be replaced (read-only file or
                  //    folder, the rename failed); it stood for "cannot be
                  //    deleted" when the old file was deleted first
    FlushFolder,  // 3: flushing the folder after the new file took the old one's place
};

// The number a message shows for the stage: 0 to 3.
int stageNumber(DeleteStage stage);

struct DeleteResult {
    DeleteStatus status = DeleteStatus::IoError;
    SysError error;
    DeleteStage stage = DeleteStage::None;
    bool replaced = false;
    int slot = 0;                     // s, the slot deleted
    std::uint8_t byteFound = 0;       // the track's first byte as read
    DiskHeader header;                // the new header
    std::vector<TrackEntry> entries;  // slots 1..n-1 as written
    Violation problem;                // Damaged
    Difference changed = Difference::None;  // ChangedOutside
    DiskSnapshot after;                     // the new disk file (replaced)
    bool ok() const { return status == DeleteStatus::Ok; }
};

DeleteResult deleteTrack(const DeleteInput& in);

// --- Writing the directory back -------------------------------------------------
//
// The directory and the volume title held in memory, and any tags given,
// replace their bytes in a clone of the file; nothing else changes.

// A track's ID3v1 tag to write in the same rewrite as the directory (a
// title change copied into the tag): both reach the file, or neither.
struct TrackTagWrite {
    int slot = 0;  // 1..dskINnum
    Id3Tag tag;
};

struct SaveInput {
    std::string diskPath;
    DiskHeader header;                    // Header: its volume title is written
    std::span<const TrackEntry> entries;  // TrackTable slots 1..dskINnum
    std::span<const TrackTagWrite> tags = {};
    const DiskSnapshot* expected = nullptr;  // the disk as the caller read it
    const DiskLock* held = nullptr;          // the disk's lock, when the caller holds it
};

enum class SaveStatus {
    Ok,
    BadMagic,            // "IDTAG ディスクファイル 不正！" (also: no file)
    EmptyDisk,           // "INCLUDENUM = 0 ディスクファイル 不正！" (memory holds tracks the file has not)
    CountMismatch,       // "INCLUDENUM<>NUM ディスクファイル 不正！"
    NoDirectoryMarker,   // "トラブル！ infoSPEC ID-" byteFound
    DirectoryMisplaced,  // the directory found from the end is not at 38 + L
    NoTag,               // a tag to write has no whole "TAG" record in its track: tagSlot, byteFound
    Damaged,             // the file, or the file as it would be, breaks a rule: problem
    Busy,                // another writer holds the disk's lock
    ChangedOutside,      // the disk file is not the one the caller read: changed
    IoError,             // a read, write or flush failed
};

struct SaveResult {
    SaveStatus status = SaveStatus::IoError;
    SysError error;
    std::uint8_t byteFound = 0;
    std::int64_t directoryOffset = 0;  // p: the file's length - 100 x count
    std::int64_t expectedOffset = 0;   // 38 + L of the file's header
    int fileCount = 0;
    int tagSlot = 0;                   // NoTag
    std::int64_t tagOffset = 0;        // NoTag: where the tag was looked for
    Violation problem;                 // Damaged
    bool problemInChange = false;      // Damaged by what memory holds, not by the file
    bool replaced = false;             // see above
    Difference changed = Difference::None;  // ChangedOutside
    DiskSnapshot after;                     // the new disk file (replaced)
    bool ok() const { return status == SaveStatus::Ok; }
};

SaveResult saveDirectory(const SaveInput& in);

// --- Writing a track's ID3v1 tag ---------------------------------------------

struct TagWriteInput {
    std::string diskPath;
    int trackCount = 0;  // dskINnum
    TrackEntry entry;    // the active track's entry
    Id3Tag tag;          // the record to write
    const DiskSnapshot* expected = nullptr;  // the disk as the caller read it
    const DiskLock* held = nullptr;          // the disk's lock, when the caller holds it
};

enum class TagWriteStatus {
    Ok,
    BadMagic,       // "ID ディスクファイル 不正！"
    EmptyDisk,      // "INCLUDENUM = 0 ディスクファイル 不正！"
    CountMismatch,  // "INCLUDENUM<>NUM ディスクファイル 不正！"
    CheckMismatch,  // "トラブル！ TrackEntry FID-" byteFound
    NoTag,          // "トラブル！ TrackEntry T <> " byteFound: no "TAG" (or no whole record) there
    Damaged,        // the file, or the file as it would be, breaks a rule: problem
    Busy,           // another writer holds the disk's lock
    ChangedOutside, // the disk file is not the one the caller read: changed
    IoError,
};

struct TagWriteResult {
    TagWriteStatus status = TagWriteStatus::IoError;
    SysError error;
    std::uint8_t byteFound = 0;
    std::int64_t offset = 0;  // where the tag is (or was looked for)
    Violation problem;             // Damaged
    bool problemInChange = false;  // Damaged by the record to write, not by the file
    bool replaced = false;         // see above
    Difference changed = Difference::None;  // ChangedOutside
    DiskSnapshot after;                     // the new disk file (replaced)
    bool ok() const { return status == TagWriteStatus::Ok; }
};

// Overwrites the track's existing tag; a track whose tag place does not hold
// all three bytes "TAG" is refused, so that audio bytes are never written.
TagWriteResult writeTrackTag(const TagWriteInput& in);

// --- Edits in memory ----------------------------------------------------------

enum class MoveDirection { Up, Down };

// Exchanges the order numbers of the tracks in rows active and active -/+ 1.
// False (nothing changed) on the first row up, the last row down, or when a
// row has no entry.
bool moveTrack(std::span<TrackEntry> entries, int activeTrack, MoveDirection dir);

// Copies an entry's 30-byte title and artist fields into its tag record.
void copyTitleToTag(const TrackEntry& entry, Id3Tag& tag);

}  // namespace mivola::disk
