/*
 * Holds the open disk's state behind setters that each emit changed(), so listeners re-read the
 * disk. A load runs setPlace, then holdRead, which leaves the disk closed with count 0. Then come
 * setTrackCount and markOpen. Memory-only edits set the pending mark, while setEntry and setTag,
 * which mirror writes already made to the file, do not.
 */
#include "gui/shell/OpenDisk.h"

#include <algorithm>
#include <cassert>

namespace mivola {

// The assert stops a bad slot in debug builds; otherwise the clamp keeps the index in range: slot
// 0 uses index 0 and slot 12 uses index 9.
std::size_t OpenDisk::index(int slot) {
    assert(slot >= 1 && slot <= kMaxTracks);
    return static_cast<std::size_t>(std::clamp(slot, 1, kMaxTracks) - 1);
}

void OpenDisk::setPlace(const QString& path, const QString& name) {
    path_ = path;
    name_ = name;
    emit changed();
}

void OpenDisk::setOpenedExt(const QString& ext) { openedExt_ = ext; }

// Only the first count_ entries are summed, so stale entries in unused slots never count.
std::int32_t OpenDisk::totalSeconds() const {
    std::int32_t total = 0;
    for (const disk::TrackEntry& e : entries()) total += e.seconds();
    return total;
}

int OpenDisk::slotOfRow(int row) const { return disk::slotOfOrder(entries(), row); }

void OpenDisk::setActiveRow(int row) {
    // Setting the same row again emits nothing, so listeners are not refreshed needlessly.
    if (row == activeRow_) return;
    activeRow_ = row;
    emit changed();
}

void OpenDisk::holdRead(const disk::DiskHeader& header, std::span<const disk::TrackEntry> entries,
                        std::span<const disk::Id3Tag> tags) {
    header_ = header;
    // All ten slots are cleared first, so a read with fewer entries leaves nothing from the
    // previous disk. Extra entries beyond ten are dropped by copy_n.
    entries_.fill(disk::TrackEntry{});
    tags_.fill(disk::Id3Tag::cleared());
    std::copy_n(entries.begin(), std::min<std::size_t>(entries.size(), kMaxTracks), entries_.begin());
    std::copy_n(tags.begin(), std::min<std::size_t>(tags.size(), kMaxTracks), tags_.begin());
    // The read is held but not trusted: the count stays 0 and the disk closed until setTrackCount
    // and markOpen run, and any earlier damage is forgotten.
    count_ = 0;
    open_ = false;
    damage_.reset();
    emit changed();
}

void OpenDisk::setTrackCount(int count) {
    // Out-of-range counts are pinned, for example 12 becomes 10 and -1 becomes 0.
    count_ = std::clamp(count, 0, kMaxTracks);
    emit changed();
}

void OpenDisk::markOpen() {
    open_ = true;
    emit changed();
}

void OpenDisk::markCreated(const disk::DiskHeader& header) {
    header_ = header;
    entries_.fill(disk::TrackEntry{});
    tags_.fill(disk::Id3Tag::cleared());
    count_ = 0;
    activeRow_ = 0;
    open_ = true;
    emit changed();
}

void OpenDisk::appendTrack(const disk::DiskHeader& header, int slot, const disk::TrackEntry& entry,
                           const disk::Id3Tag& tag) {
    header_ = header;
    entries_[index(slot)] = entry;
    tags_[index(slot)] = tag;
    // The count becomes the appended slot itself, so appending at slot 4 leaves trackCount 4.
    count_ = std::clamp(slot, 0, kMaxTracks);
    open_ = true;
    emit changed();
}

// openedExt_ is left as it is, unlike every other field.
void OpenDisk::close() {
    path_.clear();
    name_.clear();
    header_ = disk::DiskHeader{};
    entries_.fill(disk::TrackEntry{});
    tags_.fill(disk::Id3Tag::cleared());
    count_ = 0;
    activeRow_ = 0;
    open_ = false;
    snapshot_ = disk::DiskSnapshot{};
    pending_ = false;
    damage_.reset();
    emit changed();
}

// A write that reached the file: unlike the memory-only edits, this does not set pending.
void OpenDisk::setEntry(int slot, const disk::TrackEntry& entry) {
    entries_[index(slot)] = entry;
    emit changed();
}

void OpenDisk::setTag(int slot, const disk::Id3Tag& tag) {
    tags_[index(slot)] = tag;
    emit changed();
}

void OpenDisk::setVolumeTitle(const std::string& title) {
    header_.setVolumeTitle(title);
    pending_ = true;
    emit changed();
}

void OpenDisk::setTrackTexts(int slot, const std::string& title, const std::string& artist) {
    disk::TrackEntry& e = entries_[index(slot)];
    e.setTitle(title);
    e.setArtist(artist);
    pending_ = true;
    emit changed();
}

bool OpenDisk::moveRow(int row, disk::MoveDirection direction) {
    // moveTrack sees only the held tracks, so a move can never reach an unused slot.
    const std::span<disk::TrackEntry> held(entries_.data(), static_cast<std::size_t>(count_));
    // A refused move leaves pending and listeners untouched.
    if (!disk::moveTrack(held, row, direction)) return false;
    pending_ = true;
    emit changed();
    return true;
}

// markPending and clearPending emit only when the mark actually flips.
void OpenDisk::markPending() {
    if (pending_) return;
    pending_ = true;
    emit changed();
}

void OpenDisk::clearPending() {
    if (!pending_) return;
    pending_ = false;
    emit changed();
}

}  // namespace mivola
