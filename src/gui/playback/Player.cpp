#include "gui/playback/Player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "gui/playback/MidiSound.h"
#include "gui/playback/Selection.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "core/audio/Probe.h"
#include "core/disk/DiskRead.h"
#include "gui/shell/EditPanel.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"
#include "core/util/Util.h"

namespace mivola {

using platform::Buttons;
using platform::Icon;
using platform::fromUtf8;

namespace {

// The player's and the play file's messages.
const QString kChangeFailed = QStringLiteral("Change_Fileトラブルのため");
const QString kNoSuchOrder = QStringLiteral("合わない！");
const QString kCopyFailed = QStringLiteral("Change_File_OUT トラブルのため");
const QString kCheckByte = QStringLiteral("トラブル！　ディスクファイルＩＤ-");
const QString kKillFailed = QStringLiteral("Kill エラー！　　　　");
const QString kPlayerError = QStringLiteral("ActMovi エラー！-");

}  // namespace

std::int32_t roundedPlaySeconds(double seconds) {
    if (!(seconds > 1.0)) return 1;  // also a duration that is not a number
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (seconds >= kMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(util::roundedSeconds(std::llround(seconds * 1e9)));
}

std::optional<platform::RunError> releasePlayer(Program& p, KillFailure onFailure) {
    PlayerOwner& player = p.player();
    player.dropNext();
    if (player.holdsFile()) {
        if (p.play().playing()) {
            player.player().stop();
            platform::processPendingEvents();
        }
        player.letGo();
    }
    if (player.playFileMade()) {
        if (auto failed = platform::deleteFile(player.playFilePath())) {
            if (onFailure == KillFailure::Return) return failed;
            MsgBox(p, kKillFailed);
        } else {
            platform::processPendingEvents();
        }
        player.setPlayFileMade(false);
    }
    // Playing stays as it is: the play-state polling clears it once the
    // player stands at its start.
    return std::nullopt;
}

bool switchActiveFile(Program& p) {
    const OpenDisk& disk = p.disk();
    auto fail = [&p] {
        MsgBox(p, kChangeFailed);
        return false;
    };

    if (p.player().holdsFile() && releasePlayer(p, KillFailure::Return)) return fail();
    if (disk.activeRow() == 0) return true;

    if (!disk::fileExists(platform::fsPath(disk.path()))) {
        MsgBox(p, msg::kDiskNotFound, Icon::Exclamation);
        return fail();
    }
    const int slot = disk.slotOfRow(disk.activeRow());
    if (slot == 0) {
        MsgBox(p, kNoSuchOrder + QString::number(disk.trackCount() + 1) + QStringLiteral("-") +
                      QString::number(disk.trackCount()));
        return fail();
    }
    if (!copyPlayFileOut(p, slot)) return fail();
    return true;
}

bool copyPlayFileOut(Program& p, int slot) {
    if (slot < 1 || slot > 10) {
        MsgBox(p, kCopyFailed + QStringLiteral("1"));
        return false;
    }
    const disk::CopyResult r = disk::copyTrackOut(platform::fsPath(p.disk().path()), p.disk().entry(slot),
                                                  platform::fsPath(p.player().playFilePath()));
    if (r.ok()) {
        p.player().setPlayFileMade(true);
        return true;
    }
    int step = disk::stepNumber(r.step);
    switch (r.status) {
        case disk::CopyStatus::BadHeader:
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            step = 1;
            break;
        case disk::CopyStatus::CheckMismatch:
            MsgBox(p, kCheckByte + QString::number(r.byteFound) + QStringLiteral("-") + QString::number(r.checkByte));
            step = 1;
            break;
        case disk::CopyStatus::NotFound:
            step = 1;
            break;
        default:
            break;
    }
    MsgBox(p, kCopyFailed + QString::number(step));
    return false;
}

namespace {

// What AUTO would step to now, or nothing.
PlayerOwner::Next wantedNext(const Program& p) {
    const OpenDisk& disk = p.disk();
    const PlayState& play = p.play();
    const int row = disk.activeRow() + 1;
    if (!play.autoPlay() || play.repeat() || play.phase() != PlayPhase::Playing || disk.activeRow() <= 0 ||
        row > disk.trackCount() || p.player().source() != PlayerSource::PlayFile)
        return {};
    const int slot = disk.slotOfRow(row);
    if (slot == 0) return {};
    return {row, slot, disk.entry(slot).position(), disk.entry(slot).size()};
}

bool sameNext(const PlayerOwner::Next& a, const PlayerOwner::Next& b) {
    return a.row == b.row && a.slot == b.slot && a.position == b.position && a.size == b.size;
}

}  // namespace

void prepareNextTrack(Program& p) {
    PlayerOwner& owner = p.player();
    const PlayerOwner::Next want = wantedNext(p);
    if (want.row == 0 || sameNext(want, owner.next())) return;
    owner.dropNext();
    // Quietly: a copy that fails here fails again on AUTO's ordinary step,
    // which says why.
    const disk::CopyResult r = disk::copyTrackOut(platform::fsPath(p.disk().path()), p.disk().entry(want.slot),
                                                  platform::fsPath(owner.nextPlayFilePath()));
    if (!r.ok() || !owner.player().setNextFileName(owner.nextPlayFilePath())) {
        QFile::remove(owner.nextPlayFilePath());
        return;
    }
    owner.setNext(want);
}

void checkNextTrack(Program& p) {
    if (p.player().next().row != 0 && !sameNext(wantedNext(p), p.player().next())) p.player().dropNext();
}

namespace {

// The single file has opened: its row, play time, names and picture.
void finishSingleOpening(Program& p) {
    MainWindow& f = *p.mainWindow;
    SingleFile& single = p.single();
    lightRow(p, 0);
    single.markOpened(roundedPlaySeconds(p.player().player().durationSeconds()));
    f.setRowTime(0, single.timeText());
    if (disk::type::isMidi(single.type()) && !single.info().isEmpty()) f.setRowTitle(0, single.info());
    if (disk::type::isTaggedMpeg(single.type()) && single.tag().hasTagMark()) {
        f.setRowTitle(0, paddedTitle(fromUtf8(single.tag().title())));
        f.setRowArtist(0, paddedArtist(fromUtf8(single.tag().artist())));
        platform::processPendingEvents();
    }
    f.setSingleName(single.name());
    platform::processPendingEvents();
    f.showFileKind(audio::pictureIndex(single.entry().typeCode()));
    platform::processPendingEvents();
    if (p.disk().isOpen() && !p.disk().full()) {
        p.ui().addReady = true;
        p.editPanel->setEnabled(EditCommand::Add, true);
    }
    p.player().singleOpened();
}

void onOpenComplete(Program& p) {
    if (p.player().player().fileName().isEmpty()) return;
    // The pipeline was built on a thread of its own that has ended; the
    // free pages it leaves in its arena would otherwise stay resident.
    platform::releaseFreeMemorySoon();
    if (p.single().isOpening()) finishSingleOpening(p);
    platform::showDefaultPointer();
    if (p.play().autoPlay()) {
        // Every file that finishes opening in AUTO mode starts at once; the
        // end check waits three ticks so the new file's position 0 is not
        // taken for its end.
        p.play().holdEndCheck(3);
        p.play().requestStart();
        p.player().player().run();
    }
}

void onStateChange(Program& p) {
    if (p.play().phase() == PlayPhase::Starting) {
        // The media ended before its first timer tick: it holds nothing to
        // play (an empty WAVE file, one that GStreamer cannot time). It
        // stops as a failed start does; restarting it in repeat mode, or
        // letting AUTO step on, would only end again at once, for ever.
        endPlayback(p);
        return;
    }
    // The end of the media: repeat play starts the file again; otherwise
    // the play-state tick sees position 0 and ends playback.
    if (p.play().repeat())
        p.player().player().run();
    else
        p.play().ending();
}

void onTimer(Program& p) {
    if (p.play().playing()) return;
    // The first tick after run: playback has started.
    p.play().started();
    p.mainWindow->startDiscTimer();
    p.mainWindow->setOpenEnabled(false);
    p.ui().rowLit = false;
    if (p.disk().activeRow() > 0) updateEditCommands(p);
    prepareNextTrack(p);
}

// The next track follows the one that ended, with no gap: the AUTO step,
// but for the opening and the start, which the player has done already.
void onNextStarted(Program& p) {
    const int row = p.player().takeNext();
    if (row == 0) return;
    const int old = p.disk().activeRow();
    p.disk().setActiveRow(row);
    unlightRow(p, old);
    lightRow(p, row);
    p.ui().addReady = false;
    p.editPanel->setEnabled(EditCommand::Add, false);
    // It plays: no row is lit for the track commands.
    p.ui().rowLit = false;
    updateEditCommands(p);
    // The new track may still read position 0.
    p.play().holdEndCheck(3);
    prepareNextTrack(p);
}

void onError(Program& p, int code, const QString& description) {
    // A MIDI file that fails for want of the synthesizer or a soundfont is
    // told what is missing; the player's own text names neither.
    const QString midiMissing = isMidiKind(failedKind(p)) ? midiMissingText() : QString();
    // A single file that fails in the player never opened: forget it whole,
    // so that nothing takes a later opening for its completion and the same
    // file can be chosen again.
    if (p.single().isOpening()) p.single().forget();
    // The player is empty before the message waits for the user, so that
    // nothing running meanwhile takes it for holding a file.
    p.player().letGo();
    // The opening that showed the hourglass has ended here.
    platform::showDefaultPointer();
    if (!midiMissing.isEmpty())
        MsgBox(p, midiMissing, Icon::Exclamation);
    else
        MsgBox(p, msg::failureText(kPlayerError, code, description));
}

}  // namespace

void installPlayer(Program& p) {
    media::MediaPlayer* m = &p.player().player();
    QObject::connect(m, &media::MediaPlayer::openComplete, &p, [&p] { onOpenComplete(p); });
    QObject::connect(m, &media::MediaPlayer::stateChange, &p, [&p] { onStateChange(p); });
    QObject::connect(m, &media::MediaPlayer::timer, &p, [&p] { onTimer(p); });
    QObject::connect(m, &media::MediaPlayer::nextStarted, &p, [&p] { onNextStarted(p); });
    // A change of the disk or of the modes may change what comes next.
    QObject::connect(&p.disk(), &OpenDisk::changed, &p, [&p] { checkNextTrack(p); });
    QObject::connect(&p.play(), &PlayState::changed, &p, [&p] {
        checkNextTrack(p);
        prepareNextTrack(p);
    });
    QObject::connect(m, &media::MediaPlayer::error, &p,
                     [&p](int code, const QString& text) { onError(p, code, text); });
}

}  // namespace mivola
