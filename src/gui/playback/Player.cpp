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

#include "gui/shell/Form1.h"
#include "gui/shell/Program.h"
#include "core/audio/Probe.h"
#include "gui/disk/DiskOpen.h"
#include "core/disk/DiskRead.h"
#include "gui/disk/Form3.h"
#include "platform/MediaPlayer.h"
#include "platform/Waits.h"
#include "core/text/Cp932.h"
#include "core/util/Util.h"

namespace mivola {

using platform::Buttons;
using platform::Icon;

namespace {

// The player's and the play file's messages.
const QString kChangeFailed = QStringLiteral("Change_Fileトラブルのため");
const QString kNoSuchOrder = QStringLiteral("合わない！");
const QString kCopyFailed = QStringLiteral("Change_File_OUT トラブルのため");
const QString kCheckByte = QStringLiteral("トラブル！　ディスクファイルＩＤ-");
const QString kKillFailed = QStringLiteral("Kill エラー！　　　　");
const QString kPlayerError = QStringLiteral("ActMovi エラー！-");

QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::optional<RunError> deleteFile(const QString& path) {
    const std::string p = fsPath(path);
    if (!entryExists(p)) return std::nullopt;
    if (::unlink(p.c_str()) == 0 || errno == ENOENT) return std::nullopt;
    const int err = errno;
    return RunError{err, QString::fromLocal8Bit(std::strerror(err))};
}

std::int32_t roundedPlaySeconds(double seconds) {
    if (!(seconds > 1.0)) return 1;  // also a duration that is not a number
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (seconds >= kMax) return std::numeric_limits<std::int32_t>::max();
    const double whole = std::floor(seconds);
    const double frac = seconds - whole;
    auto n = static_cast<std::int32_t>(whole);
    if (frac > 0.5 || (frac == 0.5 && n % 2 != 0)) ++n;
    return std::max<std::int32_t>(n, 1);
}

std::optional<RunError> CLEAR_PLAYER(KillFailure onFailure) {
    Program& p = P();
    SharedState& S = p.S;
    if (S.PlayerSource > 0) {
        if (S.Playing) {
            p.ActMovi->stop();
            platform::DoEvents();
        }
        S.PlayerSource = 0;
        p.ActMovi->setFileName(QString());
        platform::DoEvents();
    }
    if (S.PlayFileMade) {
        if (auto failed = deleteFile(S.PlayFilePath)) {
            if (onFailure == KillFailure::Return) return failed;
            MsgBox(kKillFailed);
        } else {
            platform::DoEvents();
        }
        S.PlayFileMade = false;
    }
    // Playing stays as it is: the play-state polling clears it once the
    // player stands at its start.
    return std::nullopt;
}

void CHENG_FILE() {
    SharedState& S = P().S;
    auto fail = [&] {
        MsgBox(kChangeFailed);
        S.ChangeFailed = true;
    };

    if (S.PlayerSource > 0 && CLEAR_PLAYER(KillFailure::Return)) return fail();
    if (S.ActiveTrack == 0) return;

    if (!disk::fileExists(fsPath(S.DiskPath))) {
        MsgBox(msg::kDiskNotFound, Icon::Exclamation);
        return fail();
    }
    int slot = 0;
    for (int i = 1; i <= S.dskINnum && i <= 10; ++i) {
        if (S.TrackTable[static_cast<std::size_t>(i)].orderNumber() == S.ActiveTrack) {
            slot = i;
            break;
        }
    }
    if (slot == 0) {
        MsgBox(kNoSuchOrder + QString::number(S.dskINnum + 1) + QStringLiteral("-") +
               QString::number(S.dskINnum));
        return fail();
    }
    CHENG_FILE_OUT(slot);
    if (S.ChangeFailed) fail();
}

void CHENG_FILE_OUT(int slot) {
    SharedState& S = P().S;
    if (slot < 0 || slot > 10) {
        MsgBox(kCopyFailed + QStringLiteral("1"));
        S.ChangeFailed = true;
        return;
    }
    const disk::CopyResult r = disk::copyTrackOut(
        fsPath(S.DiskPath), S.TrackTable[static_cast<std::size_t>(slot)], fsPath(S.PlayFilePath));
    if (r.ok()) {
        S.PlayFileMade = true;
        return;
    }
    int step = disk::stepNumber(r.step);
    switch (r.status) {
        case disk::CopyStatus::BadHeader:
            MsgBox(msg::kBadDisk, Icon::Critical);
            step = 1;
            break;
        case disk::CopyStatus::CheckMismatch:
            MsgBox(kCheckByte + QString::number(r.byteFound) + QStringLiteral("-") +
                   QString::number(r.checkByte));
            step = 1;
            break;
        case disk::CopyStatus::NotFound:
            step = 1;
            break;
        default:
            break;
    }
    MsgBox(kCopyFailed + QString::number(step));
    S.ChangeFailed = true;
}

void ActMovi_OpenComplete() {
    Program& p = P();
    SharedState& S = p.S;
    Form1& f = *p.form1;

    if (p.ActMovi->fileName().isEmpty()) {
        S.PlayerSource = 0;
        return;
    }
    if (S.JustOpened) {
        // The single file has opened: its row, play time, names and picture.
        SET_LBL_ACT(0);
        S.AddSeconds = roundedPlaySeconds(p.ActMovi->durationSeconds());
        S.AddTimeText = fromUtf8(util::timeText(S.AddSeconds));
        f.lblDSKm[0]->setText(S.AddTimeText);
        if (disk::type::isMidi(S.SingleType)) {
            // The probe cannot time MIDI; the player's figure is what a disk
            // stores for it. The field holds at most 32 767 seconds.
            S.TrackTable[0].setSeconds(static_cast<std::int16_t>(
                std::min<std::int32_t>(S.AddSeconds, std::numeric_limits<std::int16_t>::max())));
            if (!S.SingleInfo.isEmpty()) f.lblDSKt[0]->setText(S.SingleInfo);
        }
        if (disk::type::isTaggedMpeg(S.SingleType) && S.TagTable[0].hasTagMark()) {
            f.lblDSKt[0]->setText(fromUtf8(S.TagTable[0].title()) + QStringLiteral("  "));
            f.lblDSKa[0]->setText(QStringLiteral("  ") + fromUtf8(S.TagTable[0].artist()));
            platform::DoEvents();
        }
        f.lblADD->setText(S.SingleName);
        platform::DoEvents();
        f.imgFILE->setPicture(
            f.imgP[static_cast<std::size_t>(audio::pictureIndex(S.TrackTable[0].typeCode()))]);
        S.SingleOpen = true;
        S.JustOpened = false;
        platform::DoEvents();
        if (S.EditState == 0) {
            S.EditState = 1;
        } else if (S.EditState == 2) {
            S.EditState = 3;
            if (!S.DiskFull) {
                S.AddReady = true;
                p.form3->cmdADD->setEnabled(true);
            }
        }
        S.PlayerSource = 1;
    } else {
        S.PlayerSource = 2;
    }
    platform::showDefaultPointer();
    if (S.AutoPlay) {
        // Every file that finishes opening in AUTO mode starts at once; the
        // end check waits three ticks so the new file's position 0 is not
        // taken for its end.
        S.EndCountdown = 3;
        p.ActMovi->run();
    }
}

void ActMovi_StateChange() {
    Program& p = P();
    // The end of the media: repeat play starts the file again.
    if (p.S.RepeatPlay) p.ActMovi->run();
}

void ActMovi_Timer() {
    Program& p = P();
    SharedState& S = p.S;
    if (S.Playing) return;
    // The first tick after run: playback has started.
    S.Playing = true;
    p.form1->tmrDISK->start();
    p.form1->cmdOPEN->setEnabled(false);
    S.LitRow = false;
    if (S.ActiveTrack > 0) SET_CMD();
}

void ActMovi_Error(int SCode, const QString& Description) {
    Program& p = P();
    SharedState& S = p.S;
    // A single file that fails in the player never opened: forget it whole,
    // so that nothing takes a later opening for its completion and the same
    // file can be chosen again.
    if (S.JustOpened) {
        S.JustOpened = false;
        S.SinglePath.clear();
        S.SingleName.clear();
        S.SingleInfo.clear();
        S.SingleType = 0;
        CLEAR_SLOTS(0, 0);
    }
    // The player is empty before the message waits for the user, so that
    // nothing running meanwhile takes it for holding a file.
    p.ActMovi->setFileName(QString());
    S.PlayerSource = 0;
    // The opening that showed the hourglass has ended here.
    platform::showDefaultPointer();
    MsgBox(kPlayerError + QString::number(SCode) + QStringLiteral("-") + Description);
}

void installPlayer(Program& program) {
    platform::MediaPlayer* m = program.ActMovi;
    QObject::connect(m, &platform::MediaPlayer::openComplete, &program, [] { ActMovi_OpenComplete(); });
    QObject::connect(m, &platform::MediaPlayer::stateChange, &program, [] { ActMovi_StateChange(); });
    QObject::connect(m, &platform::MediaPlayer::timer, &program, [] { ActMovi_Timer(); });
    QObject::connect(m, &platform::MediaPlayer::error, &program,
                     [](int code, const QString& text) { ActMovi_Error(code, text); });
}

}  // namespace mivola
