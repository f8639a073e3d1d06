/*
 * Answers the desktop media controls' questions and carries out their requests by reading the
 * program's owners (open disk, single file, player, play state, control panel) and calling the
 * program's verbs. The queries turn internal state into the interface's values: the play phase
 * becomes a status string, panel levels become a share or a rate, and the active row or single
 * file becomes a metadata map. Each action first passes the matching can…() check, and all of
 * these rest on acceptsInput, so a refused request returns without effect. The panel may not exist
 * yet: reads fall back to the scale's default, and writes go through loadedControlPanel(p) rather
 * than the possibly null pointer.
 */
#include "gui/mpris/MediaControls.h"

#include <QApplication>
#include <QDBusObjectPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/disk/Records.h"
#include "gui/dialogs/ControlPanel.h"
#include "gui/playback/Selection.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "media/MediaPlayer.h"

namespace mivola::mpris {

namespace {

// A track id is this prefix followed by the row number, with row 0 for the single file; a disk's
// row 3 becomes ".../track/3".
const QString kTrackIds = QStringLiteral("/org/mpris/MediaPlayer2/mivola/track/");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

bool diskListed(const Program& p) {
    const EditState e = p.editState();
    // Stepping through the disk's rows is allowed only in these two states, and Both also makes
    // row 0 reachable.
    return e == EditState::Disk || e == EditState::Both;
}

// Indexes kScales without a check, so row must be a valid panel row such as panel::Volume or
// panel::Speed.
const panel::Scale& scale(int row) { return panel::kScales[static_cast<std::size_t>(row)]; }

int panelLevel(const Program& p, int row) {
    const ControlPanel* panel = p.controlPanel;
    // Before the panel exists, the scale's default level stands in for it.
    return panel != nullptr ? panel->level(row) : scale(row).defaultLevel;
}

bool isPlaying(const Program& p) { return p.play().phase() == PlayPhase::Playing; }

QVariantMap noTrack() {
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
}

}  // namespace

bool acceptsInput(Program& p) {
    return !p.ending() && p.mainWindow != nullptr && p.mainWindow->isEnabled() &&
           QApplication::activeModalWidget() == nullptr;
}

QString playbackStatus(Program& p) {
    return isPlaying(p) ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QString loopStatus(Program& p) { return p.play().repeat() ? QStringLiteral("Track") : QStringLiteral("None"); }

double volume(Program& p) {
    const panel::Scale& s = scale(panel::Volume);
    // The level's offset from lowest, divided by the scale's span; on a ten-step scale, a level
    // three above lowest gives 0.3.
    return static_cast<double>(panelLevel(p, panel::Volume) - s.lowest) / (s.highest - s.lowest);
}

double rate(Program& p) {
    // kRate is indexed by the level's offset from the lowest step, so entry 0 is the lowest step's
    // rate; setRate maps back the same way.
    return panel::kRate[static_cast<std::size_t>(panelLevel(p, panel::Speed) - scale(panel::Speed).lowest)];
}

QVariantMap metadata(Program& p) {
    QVariantMap m;
    QString id;
    std::int64_t seconds = 0;
    QString title;
    QString artist;
    QString album;
    const OpenDisk& disk = p.disk();
    const SingleFile& single = p.single();
    const int row = disk.activeRow();
    // A lit disk row takes precedence over the single file; an active row of 0 falls through to
    // the single file, if one is open.
    if (disk.isOpen() && row > 0) {
        const int slot = disk.slotOfRow(row);
        // A row with no slot has no entry to describe, so only the no-track id is returned.
        if (slot == 0) return noTrack();
        const disk::TrackEntry& e = disk.entry(slot);
        id = kTrackIds + QString::number(row);
        seconds = e.seconds();
        title = QString::fromStdString(e.title());
        artist = QString::fromStdString(e.artist());
        // The album is the disk's volume title, the same for every row.
        album = QString::fromStdString(disk.header().volumeTitle());
        m.insert(QStringLiteral("xesam:trackNumber"), row);
    } else if (single.isOpen()) {
        // The single file's row shows what its opening found: a tag's title
        // and artist, a MIDI file's own title, else the file's name.
        id = kTrackIds + QStringLiteral("0");
        seconds = single.seconds();
        const disk::Id3Tag& tag = single.tag();
        if (disk::type::isTaggedMpeg(single.type()) && tag.hasTagMark()) {
            title = QString::fromStdString(tag.title());
            artist = QString::fromStdString(tag.artist());
            album = QString::fromStdString(tag.album());
        } else if (disk::type::isMidi(single.type()) && !single.info().isEmpty()) {
            title = single.info();
        }
        if (title.isEmpty()) title = single.name();
    } else {
        return noTrack();
    }
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(id)));
    // The length is in microseconds, built from whole seconds: 185 s gives 185000000.
    m.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(seconds * 1'000'000));
    m.insert(QStringLiteral("xesam:title"), title);
    // The artist goes in as a one-item list, and empty fields are left out rather than sent blank.
    if (!artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!album.isEmpty()) m.insert(QStringLiteral("xesam:album"), album);
    return m;
}

std::int64_t positionMicroseconds(Program& p) {
    if (!p.player().holdsFile()) return 0;
    // Fractional seconds are rounded to the nearest microsecond: 1.5 s gives 1500000.
    return std::llround(p.player().player().positionSeconds() * 1e6);
}

bool canPlay(Program& p) { return acceptsInput(p) && p.player().holdsFile(); }

// Pause stops, which the disc allows whenever it could start the file.
bool canPause(Program& p) { return canPlay(p); }

std::optional<int> nextRow(Program& p) {
    if (!acceptsInput(p) || p.play().playing() || !diskListed(p)) return std::nullopt;
    const int row = p.disk().activeRow() + 1;
    // A row is refused past the disk's last track, and above 10 even when the disk has more
    // tracks: an active row of 10 on a 12-track disk gives 11, so nothing.
    if (row > p.disk().trackCount() || row > 10) return std::nullopt;
    return row;
}

std::optional<int> previousRow(Program& p) {
    if (!acceptsInput(p) || p.play().playing() || !diskListed(p)) return std::nullopt;
    const int row = p.disk().activeRow() - 1;
    // An active row of 3 gives 2.
    if (row >= 1) return row;
    // Row 0 is the single file's, selectable from a disk track while both
    // are open.
    if (row == 0 && p.editState() == EditState::Both) return 0;
    // Reached from row 0 (giving -1), or from row 1 when only the disk is open.
    return std::nullopt;
}

bool canSetLevels(Program& p) {
    if (!acceptsInput(p)) return false;
    return p.player().holdsFile() ||
           (p.controlPanel != nullptr && p.controlPanel->isVisible() && p.controlPanel->isEnabled());
}

void play(Program& p) {
    // Any phase other than Idle ignores the request, so a repeated Play cannot restart a file.
    if (canPlay(p) && p.play().phase() == PlayPhase::Idle) startPlaying(p);
}

void stop(Program& p) {
    // The disc's press stops only a file that has started; in the moment
    // between run and the first timer event it would start it again.
    if (canPlay(p) && isPlaying(p)) stopPlaying(p);
}

void playPause(Program& p) {
    // The choice rests on isPlaying alone, and stop and play then apply their own checks; in a
    // phase that is neither Idle nor Playing, nothing happens.
    if (isPlaying(p))
        stop(p);
    else
        play(p);
}

void next(Program& p) {
    if (const auto row = nextRow(p)) selectRow(p, *row);
}

void previous(Program& p) {
    if (const auto row = previousRow(p)) selectRow(p, *row);
}

void setLoopStatus(Program& p, const QString& status) {
    if (!acceptsInput(p)) return;
    if (status == QLatin1String("Track"))
        setRepeat(p, true);
    else if (status == QLatin1String("None"))
        setRepeat(p, false);
}

void setVolume(Program& p, double share) {
    // std::clamp would pass NaN through unchanged, so NaN is rejected here.
    if (!canSetLevels(p) || std::isnan(share)) return;
    const panel::Scale& s = scale(panel::Volume);
    // Out-of-range shares are pinned to the ends: 1.7 becomes 1.0, the highest step.
    const double clamped = std::clamp(share, 0.0, 1.0);
    // Rounds to the nearest step: 0.46 on a ten-step scale gives lround(4.6) = 5 steps above
    // lowest.
    loadedControlPanel(p).setLevel(panel::Volume,
                                   s.lowest + static_cast<int>(std::lround(clamped * (s.highest - s.lowest))));
}

void setRate(Program& p, double wanted) {
    // A rate of 0 would mean pause, which the program does not have.
    if (!canSetLevels(p) || !(wanted > 0.0)) return;
    const double r = std::clamp(wanted, kMinimumRate, kMaximumRate);
    std::size_t best = 0;
    for (std::size_t i = 1; i < panel::kRate.size(); ++i)
        if (std::abs(panel::kRate[i] - r) < std::abs(panel::kRate[best] - r)) best = i;
    // The inverse of rate(): the table index plus the scale's lowest level.
    loadedControlPanel(p).setLevel(panel::Speed, scale(panel::Speed).lowest + static_cast<int>(best));
}

void raise(Program& p) {
    // Unlike the actions, this ignores a modal window or a disabled main window; it only needs a
    // visible window.
    if (p.ending() || p.mainWindow == nullptr || !p.mainWindow->isVisible()) return;
    // A minimized window is restored first, so that raising and activating it brings it into view.
    if (p.mainWindow->isMinimized()) p.mainWindow->showNormal();
    p.mainWindow->raise();
    p.mainWindow->activateWindow();
}

void quit(Program& p) {
    // acceptsInput has already ensured that mainWindow is not null.
    if (acceptsInput(p)) p.mainWindow->quit();
}

}  // namespace mivola::mpris
