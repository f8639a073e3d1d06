#pragma once
// The open disk as the program holds it: where it lies, its header, its
// directory (slots 1 to trackCount, in the file's order) and the tags of its
// tagged MP3 tracks, which row is active, and whether memory holds changes
// the file has not received yet (the pending mark).
//
// What follows from the entries is computed, never stored: the total play
// time, whether the disk is full. Every change goes through a
// named function and is announced by changed(), so the windows and the
// desktop's media controls follow the disk without asking it on every turn.
//
// The rows of the main window show the tracks by order number; slotOfRow
// finds the slot that holds a row's track.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/disk/DiskEdit.h"
#include "core/disk/DiskSnapshot.h"
#include "core/disk/DiskRead.h"
#include "core/disk/Records.h"

namespace mivola {

class OpenDisk : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTracks = 10;

    // ---- where it is ---------------------------------------------------------
    const QString& path() const { return path_; }
    const QString& name() const { return name_; }  // short display name
    // The extension the disk was opened (or created) with.
    const QString& openedExt() const { return openedExt_; }
    // Set before the disk is read or written; kept when reading fails, so
    // the messages can name it.
    void setPlace(const QString& path, const QString& name);
    void setOpenedExt(const QString& ext);

    // ---- what it holds -------------------------------------------------------
    bool isOpen() const { return open_; }
    const disk::DiskHeader& header() const { return header_; }
    int trackCount() const { return count_; }
    bool full() const { return count_ >= kMaxTracks; }
    std::int32_t totalSeconds() const;
    std::span<const disk::TrackEntry> entries() const {
        return {entries_.data(), static_cast<std::size_t>(count_)};
    }
    // Slots 1..10; a slot beyond trackCount reads as what was last held there.
    const disk::TrackEntry& entry(int slot) const { return entries_[index(slot)]; }
    const disk::Id3Tag& tag(int slot) const { return tags_[index(slot)]; }
    // The slot of the track on row `row`, 0 when no slot holds it.
    int slotOfRow(int row) const;

    int activeRow() const { return activeRow_; }
    void setActiveRow(int row);

    // The directory or the volume title changed in memory only.
    bool pending() const { return pending_; }
    // What the opening found wrong with a disk that opened all the same (a
    // tagged track without its tag): every change of the file would be
    // refused for it, so edits are refused when they are made.
    const std::optional<disk::Violation>& damage() const { return damage_; }
    void markDamaged(const disk::Violation& problem) { damage_ = problem; }

    // The file as this program last read or wrote it: every write into the
    // disk expects to find exactly that file, so that a change made from
    // outside (the command-line tool, another user on a share) is never
    // written over from memory.
    const disk::DiskSnapshot& snapshot() const { return snapshot_; }
    // What a write expects to find: the snapshot, or nothing when no file
    // has been read or written yet.
    const disk::DiskSnapshot* expectation() const { return snapshot_.taken ? &snapshot_ : nullptr; }
    void setSnapshot(const disk::DiskSnapshot& snapshot) { snapshot_ = snapshot; }

    // ---- changes -------------------------------------------------------------
    // What a reading found, kept in memory whether or not the disk then
    // opens (up to ten entries and their tags); the disk is not open yet.
    void holdRead(const disk::DiskHeader& header, std::span<const disk::TrackEntry> entries,
                  std::span<const disk::Id3Tag> tags);
    // The directory read holds `count` tracks (dskINnum): its entries have
    // passed their checks.
    void setTrackCount(int count);
    // Every row found its track: the disk is open.
    void markOpen();
    // A new, empty disk was written with this header.
    void markCreated(const disk::DiskHeader& header);
    // A track was appended to the file: its header, slot, entry and tag.
    void appendTrack(const disk::DiskHeader& header, int slot, const disk::TrackEntry& entry,
                     const disk::Id3Tag& tag);
    // Forgets the disk: place, header, entries, active row, what was found
    // wrong with it, and the pending mark, which never outlives its disk.
    // The extension it was opened with stays for whoever reads it next.
    void close();

    // A tag or entry written into the file (the tag editor).
    void setEntry(int slot, const disk::TrackEntry& entry);
    void setTag(int slot, const disk::Id3Tag& tag);
    // Changes made in memory only; each sets the pending mark.
    void setVolumeTitle(const std::string& title);
    void setTrackTexts(int slot, const std::string& title, const std::string& artist);
    // Moves the track on `row` one row up or down (exchanging two order
    // numbers); false when the row has no neighbour that way.
    bool moveRow(int row, disk::MoveDirection direction);
    // Memory holds a change the file has not received (set by the changes
    // above; also for a change made elsewhere in memory).
    void markPending();
    // The file now holds what memory holds.
    void clearPending();

signals:
    void changed();

private:
    static std::size_t index(int slot);

    QString path_;
    QString name_;
    QString openedExt_;
    disk::DiskHeader header_;
    std::array<disk::TrackEntry, kMaxTracks> entries_{};
    std::array<disk::Id3Tag, kMaxTracks> tags_{};
    int count_ = 0;
    int activeRow_ = 0;
    bool open_ = false;
    bool pending_ = false;
    disk::DiskSnapshot snapshot_;
    std::optional<disk::Violation> damage_;
};

}  // namespace mivola
