#include "gui/mpris/MediaControls.h"

#include <QApplication>
#include <QDBusObjectPath>
#include <QPushButton>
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

const QString kTrackIds = QStringLiteral("/org/mpris/MediaPlayer2/mivola/track/");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// The table slot of the disk track on row `row`, 0 when no slot holds it.
int slotOfRow(Program& p, int row) {
    const SharedState& S = p.state;
    for (int i = 1; i <= S.disk.trackCount && i <= 10; ++i)
        if (S.tracks[static_cast<std::size_t>(i)].orderNumber() == row) return i;
    return 0;
}

bool diskListed(Program& p) {
    const EditState e = p.state.editState();
    return e == EditState::Disk || e == EditState::Both;
}

const panel::Scale& scale(int row) { return panel::kScales[static_cast<std::size_t>(row)]; }

int panelLevel(Program& p, int row) {
    const ControlPanel* panel = p.controlPanel;
    return panel != nullptr ? panel->level(row) : scale(row).defaultLevel;
}

// Presses the panel's arrows of `row` until its level is `target` or an arrow
// no longer moves it. The panel is made, hidden, the first time.
void stepPanelTo(Program& p, int row, int target) {
    ControlPanel& panel = loadedControlPanel(p);
    target = std::clamp(target, scale(row).lowest, scale(row).highest);
    while (panel.level(row) != target) {
        const int before = panel.level(row);
        if (before < target)
            panel.on_cmdRIGHT_clicked(row);
        else
            panel.on_cmdLEFT_clicked(row);
        if (panel.level(row) == before) break;
    }
}

bool isPlaying() { return p.state.play.phase() == PlayPhase::Playing; }

}  // namespace

bool acceptsInput(Program& p) {
    return !p.ending() && p.mainWindow != nullptr && p.mainWindow->isEnabled() &&
           QApplication::activeModalWidget() == nullptr;
}

QString playbackStatus() { return isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Stopped"); }

QString loopStatus() { return p.state.player.repeat ? QStringLiteral("Track") : QStringLiteral("None"); }

double volume(Program& p) {
    const panel::Scale& s = scale(panel::Volume);
    return static_cast<double>(panelLevel(p, panel::Volume) - s.lowest) / (s.highest - s.lowest);
}

double rate(Program& p) {
    return panel::kRate[static_cast<std::size_t>(panelLevel(p, panel::Speed) - scale(panel::Speed).lowest)];
}

QVariantMap metadata(Program& p) {
    const SharedState& S = p.state;
    QVariantMap m;
    QString id;
    std::int64_t seconds = 0;
    QString title;
    QString artist;
    QString album;
    const int row = S.disk.activeRow;
    if (S.disk.open && row > 0) {
        const int slot = slotOfRow(p, row);
        if (slot == 0)
            return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
        const disk::TrackEntry& e = S.tracks[static_cast<std::size_t>(slot)];
        id = kTrackIds + QString::number(row);
        seconds = e.seconds();
        title = QString::fromStdString(e.title());
        artist = QString::fromStdString(e.artist());
        album = QString::fromStdString(S.disk.header.volumeTitle());
        m.insert(QStringLiteral("xesam:trackNumber"), row);
    } else if (S.single.open) {
        // The single file's row shows what its opening found: a tag's title
        // and artist, a MIDI file's own title, else the file's name.
        id = kTrackIds + QStringLiteral("0");
        seconds = S.single.seconds;
        const disk::Id3Tag& tag = S.tags[0];
        if (disk::type::isTaggedMpeg(S.single.type) && tag.hasTagMark()) {
            title = QString::fromStdString(tag.title());
            artist = QString::fromStdString(tag.artist());
            album = QString::fromStdString(tag.album());
        } else if (disk::type::isMidi(S.single.type) && !S.single.info.isEmpty()) {
            title = S.single.info;
        }
        if (title.isEmpty()) title = S.single.name;
    } else {
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    }
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(id)));
    m.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(seconds * 1'000'000));
    m.insert(QStringLiteral("xesam:title"), title);
    if (!artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!album.isEmpty()) m.insert(QStringLiteral("xesam:album"), album);
    return m;
}

std::int64_t positionMicroseconds(Program& p) {
    if (p.state.player.source == PlayerSource::Nothing) return 0;
    return std::llround(p.ActMovi->positionSeconds() * 1e6);
}

bool canPlay() { return acceptsInput(p) && p.state.player.source != PlayerSource::Nothing; }

// Pause stops, which the disc allows whenever it could start the file.
bool canPause() { return canPlay(); }

std::optional<int> nextRow(Program& p) {
    const SharedState& S = p.state;
    if (!acceptsInput(p) || S.play.playing() || !diskListed(p)) return std::nullopt;
    const int row = S.disk.activeRow + 1;
    if (row > S.disk.trackCount || row > 10) return std::nullopt;
    return row;
}

std::optional<int> previousRow(Program& p) {
    const SharedState& S = p.state;
    if (!acceptsInput(p) || S.play.playing() || !diskListed(p)) return std::nullopt;
    const int row = S.disk.activeRow - 1;
    if (row >= 1) return row;
    // Row 0 is the single file's, selectable from a disk track while both
    // are open.
    if (row == 0 && S.editState() == EditState::Both) return 0;
    return std::nullopt;
}

bool canSetLevels(Program& p) {
    if (!acceptsInput(p)) return false;
    return p.state.player.source != PlayerSource::Nothing ||
           (p.controlPanel != nullptr && p.controlPanel->isVisible() && p.controlPanel->isEnabled());
}

void play(Program& p) {
    if (canPlay() && p.state.play.phase() == PlayPhase::Idle) on_imgMIV_pressed(p, Qt::LeftButton);
}

void stop(Program& p) {
    // The disc's press stops only a file that has started; in the moment
    // between run and the first timer event it would start it again.
    if (canPlay() && isPlaying()) on_imgMIV_pressed(p, Qt::LeftButton);
}

void playPause(Program& p) {
    if (isPlaying())
        stop(p);
    else
        play(p);
}

void next(Program& p) {
    if (const auto row = nextRow(p)) on_lblDSKt_pressed(p, *row, Qt::LeftButton);
}

void previous(Program& p) {
    if (const auto row = previousRow(p)) on_lblDSKt_pressed(p, *row, Qt::LeftButton);
}

void setLoopStatus(Program& p, const QString& status) {
    if (!acceptsInput(p)) return;
    const bool repeat = p.state.player.repeat;
    if (status == QLatin1String("Track") && !repeat) {
        turnRepeatOn(p);
    } else if (status == QLatin1String("None") && repeat) {
        // The repeat button's left press: off, without a word.
        on_cmdAUTO_pressed(p, 2, Qt::LeftButton);
    }
}

void setVolume(Program& p, double share) {
    if (!canSetLevels(p) || std::isnan(share)) return;
    const panel::Scale& s = scale(panel::Volume);
    const double clamped = std::clamp(share, 0.0, 1.0);
    stepPanelTo(p, panel::Volume, s.lowest + static_cast<int>(std::lround(clamped * (s.highest - s.lowest))));
}

void setRate(Program& p, double wanted) {
    // A rate of 0 would mean pause, which the program does not have.
    if (!canSetLevels(p) || !(wanted > 0.0)) return;
    const double r = std::clamp(wanted, kMinimumRate, kMaximumRate);
    std::size_t best = 0;
    for (std::size_t i = 1; i < panel::kRate.size(); ++i)
        if (std::abs(panel::kRate[i] - r) < std::abs(panel::kRate[best] - r)) best = i;
    stepPanelTo(p, panel::Speed, scale(panel::Speed).lowest + static_cast<int>(best));
}

void raise(Program& p) {
    if (p.ending() || p.mainWindow == nullptr || !p.mainWindow->isVisible()) return;
    if (p.mainWindow->isMinimized()) p.mainWindow->showNormal();
    p.mainWindow->raise();
    p.mainWindow->activateWindow();
}

void quit(Program& p) {
    if (acceptsInput(p)) p.mainWindow->cmdEND->click();
}

}  // namespace mivola::mpris
