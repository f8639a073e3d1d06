#pragma once
// The single audio file, opened beside the disk or alone: where it is, what
// the probe made of it (its entry and tag, slot 0 of the program's tables),
// and how far its opening has come. The player opens it in place; its
// opening is complete when the player reports the file open (opened()).
//
// Changes go through named functions and are announced by changed().

#include <QObject>
#include <QString>
#include <cstdint>

#include "core/disk/Records.h"

namespace mivola {

class SingleFile : public QObject {
    Q_OBJECT
public:
    const QString& path() const { return path_; }
    const QString& name() const { return name_; }            // short display name
    const QString& probePath() const { return probePath_; }  // the file the probe reads
    std::int16_t type() const { return type_; }              // the probe's kind, 0 when not recognised
    const QString& info() const { return info_; }            // a MIDI file's own title
    bool isOpen() const { return open_; }
    bool isOpening() const { return opening_; }
    std::int32_t seconds() const { return seconds_; }  // the player's play time, whole seconds
    QString timeText() const;
    const disk::TrackEntry& entry() const { return entry_; }
    const disk::Id3Tag& tag() const { return tag_; }

    // A file chosen to be probed, under its display name.
    void setProbePath(const QString& path, const QString& name);
    // What the probe found: the entry and tag, and a MIDI file's own title
    // (an empty one keeps the title found before).
    void setProbed(const disk::TrackEntry& entry, const disk::Id3Tag& tag, const QString& info);
    // The probe's kind; 0 leaves the file unopened.
    void setKind(std::int16_t kind);
    // The probed file goes to the player: its opening has begun.
    void beginOpening();
    // The player has opened it and reports its play time.
    void markOpened(std::int32_t seconds);
    // The entry and tag as the disk core rewrote them (an add, a tag).
    void setEntry(const disk::TrackEntry& entry);
    void setTag(const disk::Id3Tag& tag);
    // Forgets the file whole (closed, added to the disk, or failed to open).
    void forget();

signals:
    void changed();

private:
    QString path_;
    QString name_;
    QString probePath_;
    QString info_;
    disk::TrackEntry entry_{};
    disk::Id3Tag tag_{};
    std::int32_t seconds_ = 0;
    std::int16_t type_ = 0;
    bool open_ = false;
    bool opening_ = false;
};

}  // namespace mivola
