#pragma once
// Disks in and out: exporting every track of a disk into a folder as files
// other players open (with a UTF-8 playlist and, for MP3, an ID3v2 tag that
// carries the Japanese texts), and importing audio files, a folder or a
// playlist into a new disk in one write.
//
// Promises:
// - Nothing is shown and nothing exits; each result carries every value a
//   message needs (the files written, the list of what was refused and why).
// - A refusal writes nothing: every check (names, existing targets, the
//   probe of every source, the texts) runs before the first byte is written.
// - Every file is written whole through the crash-safe road
//   (core/disk/DiskRewrite): each exported file, the playlist and the new
//   disk are the old file or the new one byte for byte, never half of one.
//   A folder, FIFO or device at a target is never replaced.
// - The new disk is written in one go (header, every track, the directory),
//   under the disk's lock, not grown by one rewrite per track.
// - Track bytes are copied in bounded chunks: memory does not grow with the
//   tracks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio/Probe.h"
#include "core/disk/DiskLock.h"
#include "core/disk/DiskRead.h"
#include "core/disk/Io.h"

namespace mivola::transfer {

// Told the bytes copied so far of the bytes to copy.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// --- Export -------------------------------------------------------------------

struct ExportOptions {
    bool playlist = false;  // also write "VOLUME.m3u8"
    bool id3v2 = false;     // put an ID3v2.4 tag before the audio of MP3 copies
    bool force = false;     // replace files that exist
    Progress progress;
};

enum class ExportStatus {
    Ok,
    DiskUnreadable,   // the disk cannot be opened or read as a disk: open, error
    Damaged,          // the disk breaks a rule of the format: problem
    NoFolder,         // the folder does not exist or is not a folder: error
    TargetsInTheWay,  // files exist at targets (no force), or non-regular files: blocked
    IoError,          // writing `failedPath` failed: error (earlier files are written)
};

struct ExportedFile {
    int order = 0;
    std::string name;  // the file name inside the folder
    std::string title, artist;
    std::int64_t seconds = 0;
    std::int64_t bytes = 0;  // bytes written, tag included
    bool tagged = false;     // an ID3v2 tag was put before the audio
};

// A target that is in the way of an export: an existing file (replaced only
// with force) or something that is never replaced.
struct BlockedTarget {
    std::string name;
    bool regular = true;  // false: a folder, FIFO, device or socket
};

struct ExportResult {
    ExportStatus status = ExportStatus::IoError;
    disk::SysError error;
    disk::OpenStatus open = disk::OpenStatus::Ok;  // DiskUnreadable
    disk::Violation problem;                       // Damaged
    std::vector<BlockedTarget> blocked;            // TargetsInTheWay
    std::string failedPath;                        // IoError: the file that failed
    bool replaced = false;  // IoError: failedPath holds its new content; only its folder flush failed
    std::string volumeTitle;
    std::vector<ExportedFile> files;  // in order; on IoError those written before the failure
    std::string playlistName;         // empty without a playlist
    bool ok() const { return status == ExportStatus::Ok; }
};

// The names an export gives, exposed for the tests and the windows: the
// file name of a track (NN title.ext) and of the playlist.
std::string trackFileName(int order, const std::string& title, const std::string& sourceName, int typeCode);
std::string playlistFileName(const std::string& volumeTitle, const std::string& diskPath);

// An ID3v2.4 tag in UTF-8: TIT2, TPE1, TALB, TRCK "n/N"; empty texts are left out.
std::vector<std::uint8_t> id3v24Tag(const std::string& title, const std::string& artist,
                                    const std::string& album, int track, int tracks);

ExportResult exportDisk(const std::string& diskPath, const std::string& folder, const ExportOptions& options);

// --- Import -------------------------------------------------------------------

// The play time of a recognised file in seconds; false with why when it
// cannot be measured. Without one, the probe's figure is taken.
using PlayTimeFn = std::function<bool(const std::string& path, const audio::ProbeResult& probe,
                                      std::int64_t& seconds, std::string& why)>;

struct ImportOptions {
    std::optional<std::string> volumeTitle;  // else the folder's or playlist's name
    bool force = false;                      // replace a file at the new disk's path
    bool skipUnrecognised = false;           // leave out files the probe does not know
    bool replaceUnmappable = false;          // characters without a CP932 form become "？"
    PlayTimeFn playTime;
    Progress progress;
    const disk::DiskLock* held = nullptr;  // the new disk's lock, when the caller holds it
    // How long to wait for another writer of the new disk's path, when the
    // caller holds no lock.
    std::chrono::milliseconds lockWait = disk::kDefaultLockWait;
};

// Why a source was refused (or, with skipUnrecognised, left out).
enum class Refusal {
    NotFound,      // no such file (or a playlist entry that names none)
    NotLocal,      // a playlist entry that is a URL
    Unreadable,    // the file or folder cannot be read: detail
    Unrecognised,  // the probe does not know the file: detail
    TooMany,       // an eleventh (or later) file
    Unmappable,    // a text holds characters CP932 cannot store: field, detail (the text)
    Changed,       // the file changed between its probe and its copy
    NoPlayTime,    // the play time cannot be measured: detail
    TooLong,       // the play time does not fit a track: detail (seconds)
};

struct RefusedSource {
    std::string path;  // the file (or folder, playlist)
    Refusal why = Refusal::NotFound;
    std::string field;   // Unmappable: "title", "artist" or "volume title"
    std::string detail;  // see Refusal
};

enum class ImportStatus {
    Ok,
    NoSources,         // nothing to import (an empty folder or playlist)
    Refused,           // refused: the list says what and where; nothing written
    TargetExists,      // a file is at the disk's path (no force)
    TargetNotRegular,  // a folder, FIFO or device is at the disk's path
    TooLarge,          // the disk would exceed the format's 32-bit sizes
    Busy,              // another writer holds the lock of the disk's path
    IoError,           // error; replaced as for every rewrite
};

struct ImportedTrack {
    std::string path;
    std::string title, artist;  // as stored (UTF-8)
    std::int64_t seconds = 0;
    std::int64_t bytes = 0;
    int typeCode = 0;
};

struct ImportResult {
    ImportStatus status = ImportStatus::IoError;
    disk::SysError error;
    bool replaced = false;
    std::string volumeTitle;
    std::vector<ImportedTrack> tracks;
    std::vector<RefusedSource> refused;  // Refused: every source refused, in order
    std::vector<RefusedSource> skipped;  // unrecognised files left out (skipUnrecognised)
    std::string failedPath;
    bool ok() const { return status == ImportStatus::Ok; }
};

// The audio files of a folder (by their extensions), in natural name order:
// "2 b" before "10 a", digits compared as numbers.
bool naturalLess(const std::string& a, const std::string& b);

// A text as a title field takes it: characters without a CP932 form
// replaced by "？", then cut to 30 CP932 bytes on a character boundary.
std::string replaceUnmappable(const std::string& utf8);

// One entry of a playlist: the file it names (relative paths joined to the
// playlist's folder, "file://" URLs decoded), and the title and artist its
// #EXTINF line gives ("artist - title", or the title alone). A URL of any
// other scheme is kept as written, with local false.
struct PlaylistEntry {
    std::string path;
    std::optional<std::string> title, artist;  // UTF-8
    bool local = true;
};

// The entries of an .m3u or .m3u8 playlist's text, in order: a UTF-8 byte
// order mark and CR line ends are accepted, comments passed over, and
// #EXTINF texts taken as UTF-8, else as CP932, else left out.
std::vector<PlaylistEntry> parsePlaylist(std::string_view text, const std::string& folder);

ImportResult importDisk(const std::string& diskPath, const std::vector<std::string>& sources,
                        const ImportOptions& options);

}  // namespace mivola::transfer
