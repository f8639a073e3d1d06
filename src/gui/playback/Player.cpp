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

#include "gui/playback/Selection.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "core/audio/Probe.h"
#include "core/disk/DiskRead.h"
#include "gui/shell/EditPanel.h"
#include "platform/Files.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"
#include "core/text/Cp932.h"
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
    SharedState& S = p.state;
    if (S.player.source != PlayerSource::Nothing) {
        if (S.play.playing()) {
            p.ActMovi->stop();
            platform::processPendingEvents();
        }
        S.player.source = PlayerSource::Nothing;
        p.ActMovi->setFileName(QString());
        platform::processPendingEvents();
    }
    if (S.player.playFileMade) {
        if (auto failed = platform::deleteFile(S.player.playFilePath)) {
            if (onFailure == KillFailure::Return) return failed;
            MsgBox(p, kKillFailed);
        } else {
            platform::processPendingEvents();
        }
        S.player.playFileMade = false;
    }
    // Playing stays as it is: the play-state polling clears it once the
    // player stands at its start.
    return std::nullopt;
}

bool switchActiveFile(Program& p) {
    SharedState& S = p.state;
    auto fail = [] {
        MsgBox(p, kChangeFailed);
        return false;
    };

    if (S.player.source != PlayerSource::Nothing && releasePlayer(p, KillFailure::Return)) return fail();
    if (S.disk.activeRow == 0) return true;

    if (!disk::fileExists(platform::fsPath(S.disk.path))) {
        MsgBox(p, msg::kDiskNotFound, Icon::Exclamation);
        return fail();
    }
    int slot = 0;
    for (int i = 1; i <= S.disk.trackCount && i <= 10; ++i) {
        if (S.tracks[static_cast<std::size_t>(i)].orderNumber() == S.disk.activeRow) {
            slot = i;
            break;
        }
    }
    if (slot == 0) {
        MsgBox(p, kNoSuchOrder + QString::number(S.disk.trackCount + 1) + QStringLiteral("-") +
               QString::number(S.disk.trackCount));
        return fail();
    }
    if (!copyPlayFileOut(p, slot)) return fail();
    return true;
}

bool copyPlayFileOut(Program& p, int slot) {
    SharedState& S = p.state;
    if (slot < 0 || slot > 10) {
        MsgBox(p, kCopyFailed + QStringLiteral("1"));
        return false;
    }
    const disk::CopyResult r = disk::copyTrackOut(
        platform::fsPath(S.disk.path), S.tracks[static_cast<std::size_t>(slot)], platform::fsPath(S.player.playFilePath));
    if (r.ok()) {
        S.player.playFileMade = true;
        return true;
    }
    int step = disk::stepNumber(r.step);
    switch (r.status) {
        case disk::CopyStatus::BadHeader:
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            step = 1;
            break;
        case disk::CopyStatus::CheckMismatch:
            MsgBox(p, kCheckByte + QString::number(r.byteFound) + QStringLiteral("-") +
                   QString::number(r.checkByte));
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

void on_ActMovi_openComplete(Program& p) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;

    if (p.ActMovi->fileName().isEmpty()) {
        S.player.source = PlayerSource::Nothing;
        return;
    }
    if (S.single.opening) {
        // The single file has opened: its row, play time, names and picture.
        lightRow(p, 0);
        S.single.seconds = roundedPlaySeconds(p.ActMovi->durationSeconds());
        S.single.timeText = fromUtf8(util::timeText(S.single.seconds));
        f.lblDSKm[0]->setText(S.single.timeText);
        if (disk::type::isMidi(S.single.type)) {
            // The probe cannot time MIDI; the player's figure is what a disk
            // stores for it. The field holds at most 32 767 seconds.
            S.tracks[0].setSeconds(static_cast<std::int16_t>(
                std::min<std::int32_t>(S.single.seconds, std::numeric_limits<std::int16_t>::max())));
            if (!S.single.info.isEmpty()) f.lblDSKt[0]->setText(S.single.info);
        }
        if (disk::type::isTaggedMpeg(S.single.type) && S.tags[0].hasTagMark()) {
            f.lblDSKt[0]->setText(fromUtf8(S.tags[0].title()) + QStringLiteral("  "));
            f.lblDSKa[0]->setText(QStringLiteral("  ") + fromUtf8(S.tags[0].artist()));
            platform::processPendingEvents();
        }
        f.lblADD->setText(S.single.name);
        platform::processPendingEvents();
        f.imgFILE->setPicture(
            f.imgP[static_cast<std::size_t>(audio::pictureIndex(S.tracks[0].typeCode()))]);
        S.single.open = true;
        S.single.opening = false;
        platform::processPendingEvents();
        if (S.disk.open && !S.disk.full) {
            S.ui.addReady = true;
            p.editPanel->cmdADD->setEnabled(true);
        }
        S.player.source = PlayerSource::SingleFile;
    } else {
        S.player.source = PlayerSource::PlayFile;
    }
    platform::showDefaultPointer();
    if (S.player.autoPlay) {
        // Every file that finishes opening in AUTO mode starts at once; the
        // end check waits three ticks so the new file's position 0 is not
        // taken for its end.
        S.play.holdEndCheck(3);
        S.play.requestStart();
        p.ActMovi->run();
    }
}

void on_ActMovi_stateChange(Program& p) {
    SharedState& S = p.state;
    if (S.play.phase() == PlayPhase::Starting) {
        // The media ended before its first timer tick: it holds nothing to
        // play (an empty WAVE file, one that GStreamer cannot time). It
        // stops as a failed start does; restarting it in repeat mode, or
        // letting AUTO step on, would only end again at once, for ever.
        endPlayback(p);
        return;
    }
    // The end of the media: repeat play starts the file again; otherwise
    // the play-state tick sees position 0 and ends playback.
    if (S.player.repeat)
        p.ActMovi->run();
    else
        S.play.ending();
}

void on_ActMovi_timer(Program& p) {
    SharedState& S = p.state;
    if (S.play.playing()) return;
    // The first tick after run: playback has started.
    S.play.started();
    p.mainWindow->tmrDISK->start();
    p.mainWindow->cmdOPEN->setEnabled(false);
    S.ui.rowLit = false;
    if (S.disk.activeRow > 0) updateEditCommands(p);
}

void on_ActMovi_error(Program& p, int code, const QString& description) {
    SharedState& S = p.state;
    // A single file that fails in the player never opened: forget it whole,
    // so that nothing takes a later opening for its completion and the same
    // file can be chosen again.
    if (S.single.opening) {
        S.single.opening = false;
        S.single.path.clear();
        S.single.name.clear();
        S.single.info.clear();
        S.single.type = 0;
        clearSlots(p, 0, 0);
    }
    // The player is empty before the message waits for the user, so that
    // nothing running meanwhile takes it for holding a file.
    p.ActMovi->setFileName(QString());
    S.player.source = PlayerSource::Nothing;
    // The opening that showed the hourglass has ended here.
    platform::showDefaultPointer();
    MsgBox(p, kPlayerError + QString::number(code) + QStringLiteral("-") + description);
}

void installPlayer(Program& p) {
    media::MediaPlayer* m = p.ActMovi;
    QObject::connect(m, &media::MediaPlayer::openComplete, &p, [&p] { on_ActMovi_openComplete(p); });
    QObject::connect(m, &media::MediaPlayer::stateChange, &p, [&p] { on_ActMovi_stateChange(p); });
    QObject::connect(m, &media::MediaPlayer::timer, &p, [&p] { on_ActMovi_timer(p); });
    QObject::connect(m, &media::MediaPlayer::error, &p,
                     [&p](int code, const QString& text) { on_ActMovi_error(p, code, text); });
}

}  // namespace mivola
