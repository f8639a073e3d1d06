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
int slotOfRow(int row) {
    const SharedState& S = P().state;
    for (int i = 1; i <= S.disk.trackCount && i <= 10; ++i)
        if (S.tracks[static_cast<std::size_t>(i)].orderNumber() == row) return i;
    return 0;
}

bool diskListed() {
    const EditState e = P().state.editState();
    return e == EditState::Disk || e == EditState::Both;
}

const panel::Scale& scale(int row) { return panel::kScales[static_cast<std::size_t>(row)]; }

int panelLevel(int row) {
    const ControlPanel* panel = P().controlPanel;
    return panel != nullptr ? panel->level(row) : scale(row).defaultLevel;
}

// Presses the panel's arrows of `row` until its level is `target` or an arrow
// no longer moves it. The panel is made, hidden, the first time.
void stepPanelTo(int row, int target) {
    ControlPanel& panel = loadedControlPanel();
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

bool isPlaying() { return P().state.play.phase() == PlayPhase::Playing; }

}  // namespace

bool acceptsInput() {
    const Program& p = P();
    return !p.ending() && p.mainWindow != nullptr && p.mainWindow->isEnabled() &&
           QApplication::activeModalWidget() == nullptr;
}

QString playbackStatus() { return isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Stopped"); }

QString loopStatus() { return P().state.player.repeat ? QStringLiteral("Track") : QStringLiteral("None"); }

double volume() {
    const panel::Scale& s = scale(panel::Volume);
    return static_cast<double>(panelLevel(panel::Volume) - s.lowest) / (s.highest - s.lowest);
}

double rate() {
    return panel::kRate[static_cast<std::size_t>(panelLevel(panel::Speed) - scale(panel::Speed).lowest)];
}

QVariantMap metadata() {
    const SharedState& S = P().state;
    QVariantMap m;
    QString id;
    std::int64_t seconds = 0;
    QString title;
    QString artist;
    QString album;
    const int row = S.disk.activeRow;
    if (S.disk.open && row > 0) {
        const int slot = slotOfRow(row);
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

std::int64_t positionMicroseconds() {
    const Program& p = P();
    if (p.state.player.source == PlayerSource::Nothing) return 0;
    return std::llround(p.ActMovi->positionSeconds() * 1e6);
}

bool canPlay() { return acceptsInput() && P().state.player.source != PlayerSource::Nothing; }

// Pause stops, which the disc allows whenever it could start the file.
bool canPause() { return canPlay(); }

std::optional<int> nextRow() {
    const SharedState& S = P().state;
    if (!acceptsInput() || S.play.playing() || !diskListed()) return std::nullopt;
    const int row = S.disk.activeRow + 1;
    if (row > S.disk.trackCount || row > 10) return std::nullopt;
    return row;
}

std::optional<int> previousRow() {
    const SharedState& S = P().state;
    if (!acceptsInput() || S.play.playing() || !diskListed()) return std::nullopt;
    const int row = S.disk.activeRow - 1;
    if (row >= 1) return row;
    // Row 0 is the single file's, selectable from a disk track while both
    // are open.
    if (row == 0 && S.editState() == EditState::Both) return 0;
    return std::nullopt;
}

bool canSetLevels() {
    const Program& p = P();
    if (!acceptsInput()) return false;
    return p.state.player.source != PlayerSource::Nothing ||
           (p.controlPanel != nullptr && p.controlPanel->isVisible() && p.controlPanel->isEnabled());
}

void play() {
    if (canPlay() && P().state.play.phase() == PlayPhase::Idle) on_imgMIV_pressed(Qt::LeftButton);
}

void stop() {
    // The disc's press stops only a file that has started; in the moment
    // between run and the first timer event it would start it again.
    if (canPlay() && isPlaying()) on_imgMIV_pressed(Qt::LeftButton);
}

void playPause() {
    if (isPlaying())
        stop();
    else
        play();
}

void next() {
    if (const auto row = nextRow()) on_lblDSKt_pressed(*row, Qt::LeftButton);
}

void previous() {
    if (const auto row = previousRow()) on_lblDSKt_pressed(*row, Qt::LeftButton);
}

void setLoopStatus(const QString& status) {
    if (!acceptsInput()) return;
    const bool repeat = P().state.player.repeat;
    if (status == QLatin1String("Track") && !repeat) {
        turnRepeatOn();
    } else if (status == QLatin1String("None") && repeat) {
        // The repeat button's left press: off, without a word.
        on_cmdAUTO_pressed(2, Qt::LeftButton);
    }
}

void setVolume(double share) {
    if (!canSetLevels() || std::isnan(share)) return;
    const panel::Scale& s = scale(panel::Volume);
    const double clamped = std::clamp(share, 0.0, 1.0);
    stepPanelTo(panel::Volume, s.lowest + static_cast<int>(std::lround(clamped * (s.highest - s.lowest))));
}

void setRate(double wanted) {
    // A rate of 0 would mean pause, which the program does not have.
    if (!canSetLevels() || !(wanted > 0.0)) return;
    const double r = std::clamp(wanted, kMinimumRate, kMaximumRate);
    std::size_t best = 0;
    for (std::size_t i = 1; i < panel::kRate.size(); ++i)
        if (std::abs(panel::kRate[i] - r) < std::abs(panel::kRate[best] - r)) best = i;
    stepPanelTo(panel::Speed, scale(panel::Speed).lowest + static_cast<int>(best));
}

void raise() {
    Program& p = P();
    if (p.ending() || p.mainWindow == nullptr || !p.mainWindow->isVisible()) return;
    if (p.mainWindow->isMinimized()) p.mainWindow->showNormal();
    p.mainWindow->raise();
    p.mainWindow->activateWindow();
}

void quit() {
    if (acceptsInput()) P().mainWindow->cmdEND->click();
}

}  // namespace mivola::mpris
