/*
 * Keeps the single audio file's state as it goes from probed to opened by the player and then
 * forgotten. Each change emits changed(), so watchers follow every step. beginOpening turns the
 * probe path into the file's path, and markOpened completes the opening with the player's play
 * time.
 */
#include "gui/shell/SingleFile.h"

#include <algorithm>
#include <limits>

#include "core/util/Util.h"

namespace mivola {

QString SingleFile::timeText() const {
    // Empty while the file is not open, so a file still opening shows no time.
    return open_ ? QString::fromStdString(util::timeText(seconds_)) : QString();
}

void SingleFile::setProbePath(const QString& path, const QString& name) {
    probePath_ = path;
    name_ = name;
    emit changed();
}

void SingleFile::setProbed(const disk::TrackEntry& entry, const disk::Id3Tag& tag, const QString& info) {
    entry_ = entry;
    tag_ = tag;
    if (!info.isEmpty()) info_ = info;
    emit changed();
}

void SingleFile::setKind(std::int16_t kind) {
    type_ = kind;
    emit changed();
}

void SingleFile::beginOpening() {
    path_ = probePath_;
    opening_ = true;
    emit changed();
}

void SingleFile::markOpened(std::int32_t seconds) {
    // The full figure is kept here even when the entry's field is capped: 40 000 seconds stays 40
    // 000 here, while a MIDI entry gets 32 767.
    seconds_ = seconds;
    // The probe cannot time MIDI; the player's figure is what a disk stores
    // for it. The field holds at most 32 767 seconds.
    if (disk::type::isMidi(type_))
        entry_.setSeconds(static_cast<std::int16_t>(std::min<std::int32_t>(seconds, std::numeric_limits<std::int16_t>::max())));
    open_ = true;
    opening_ = false;
    emit changed();
}

void SingleFile::setEntry(const disk::TrackEntry& entry) {
    entry_ = entry;
    emit changed();
}

void SingleFile::setTag(const disk::Id3Tag& tag) {
    tag_ = tag;
    emit changed();
}

void SingleFile::forget() {
    path_.clear();
    name_.clear();
    info_.clear();
    entry_ = disk::TrackEntry{};
    tag_ = disk::Id3Tag::cleared();
    seconds_ = 0;
    type_ = 0;
    open_ = false;
    opening_ = false;
    emit changed();
}

}  // namespace mivola
