#include "gui/files/OpenFiles.h"

#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "core/audio/Probe.h"
#include "gui/disk/DiskMerge.h"
#include "gui/disk/DiskOpen.h"
#include "core/disk/DiskRead.h"
#include "gui/shell/EditPanel.h"
#include "platform/Files.h"
#include "platform/ErrTrap.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"
#include "gui/playback/Player.h"
#include "core/util/Util.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::fromUtf8;

namespace {

const QString kAlreadyOpenHead = QStringLiteral("「 ");
const QString kAlreadyOpenTail = QStringLiteral(" 」 は現在 既に 開いています！　　　");
const QString kBadExtension = QStringLiteral("ファイル拡張子無効 ＝ ");
const QString kOpenFailed = QStringLiteral("0openエラー！　");
const QString kCloseSingleWhilePlaying = QStringLiteral("再生中は単ファイルを閉じられません！　　　　");
const QString kCloseSingleQuestion = QStringLiteral("現在の単ファイルを閉じます。　よろしいですか？　　　　");
const QString kNoFirstTrack = QStringLiteral("トラブル！　　　　");

QString shortName(const QString& path) { return fromUtf8(util::shortDisplayName(path.toStdString())); }
QString upperExt(const QString& path) { return fromUtf8(util::upperExtension(path.toStdString())); }

// Runs an opening under the trap both openings share: any failure restores
// the pointer and is shown by its number and description.
template <class Body>
void trapped(Program& p, Body&& body) {
    platform::ErrTrap trap;
    trap.step(std::forward<Body>(body));
    if (trap.failed()) {
        platform::showDefaultPointer();
        MsgBox(p, kOpenFailed + QString::number(trap.number()) + QStringLiteral("-") + trap.description());
    }
}

void openDisk(Program& p, const QString& path) {
    p.state.disk.openedExt = upperExt(path);
    openDiskFile(p, path);
}

void openChosen(Program& p, const QString& path) {
    SharedState& S = p.state;
    switch (util::extensionClass(path.toStdString())) {
        case util::ExtClass::Audio:
            if (path == S.single.path) {
                MsgBox(p, kAlreadyOpenHead + S.single.name + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            platform::showHourglass();
            if (S.editState() != EditState::Nothing) closeSingleFile(p);
            openAudioFile(p, path);
            return;
        case util::ExtClass::Invalid:
            MsgBox(p, kBadExtension + upperExt(path));
            return;
        case util::ExtClass::Disk:
            // A disk that failed to open is not open: it may be chosen again.
            if (S.disk.open && path == S.disk.path) {
                MsgBox(p, kAlreadyOpenHead + S.disk.name + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            if (S.disk.open) {
                const Answer a = MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::YesNoCancel);
                if (a == Answer::No) return;
                if (a == Answer::Cancel) {
                    // The third answer keeps the open disk and offers to add
                    // the chosen disk's tracks to it.
                    if (MsgBox(p, msg::kMergeAllQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
                    S.disk.mergePath = path;
                    S.disk.mergeName = shortName(S.disk.mergePath);
                    mergeDisk(p);
                    return;
                }
            }
            platform::showHourglass();
            leaveDisk(p);
            openDisk(p, path);
            return;
    }
}

}  // namespace

void openAudioFile(Program& p, const QString& path) {
    SharedState& S = p.state;
    S.single.probePath = path;
    S.single.name = shortName(S.single.probePath);
    probeSingleFile(p);
    if (S.single.type != 0) {
        S.single.path = S.single.probePath;
        S.single.opening = true;
        p.ActMovi->setFileName(S.single.path);
    } else {
        platform::showDefaultPointer();
    }
}

void openDiskFile(Program& p, const QString& path) {
    SharedState& S = p.state;
    S.disk.path = path;
    S.disk.name = shortName(S.disk.path);
    loadDisk(p);
}

QString openFilter() {
    return QStringLiteral(
               "対応オーディオファイル (MP3, MID, WAV, DSK, D_? "
               "etc)|*.wav;*.mid;*.rmi;*.mp3;*.rmp;*.mp2;*.mp1") +
           QStringLiteral(";*.mpg;*.aif;*.dsk;*.d_?");
}

void on_cmdOPEN_clicked(Program& p) {
    p.mainWindow->Command1->setFocus();
    if (p.state.play.playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    runOpenDialog(p);
}

void runOpenDialog(Program& p) {
    trapped(p, [&] {
        platform::FileRequest req;
        req.kind = platform::FileRequest::Kind::Open;
        req.filter = openFilter();
        req.mustExist = true;
        const QString chosen = p.modal().fileDialog(req);
        if (chosen.isEmpty()) return;
        openChosen(p, chosen);
    });
}

void openCommandLine(Program& p, const QString& path) {
    trapped(p, [&] {
        switch (util::extensionClass(path.toStdString())) {
            case util::ExtClass::Audio:
                platform::showHourglass();
                openAudioFile(p, path);
                return;
            case util::ExtClass::Invalid:
                MsgBox(p, kBadExtension + upperExt(path), Icon::Exclamation);
                return;
            case util::ExtClass::Disk:
                platform::showHourglass();
                openDisk(p, path);
                return;
        }
    });
}

void probeSingleFile(Program& p) {
    SharedState& S = p.state;
    if (S.single.probePath.isEmpty()) return;
    S.single.type = 0;
    // The window system gets its turn once before the file is read.
    platform::processPendingEvents();
    const audio::ProbeResult r = audio::probeFile(platform::fsPath(S.single.probePath), S.single.name.toStdString());
    S.tracks[0] = r.entry;
    S.tags[0] = r.tag;
    if (r.midiName) S.single.info = fromUtf8(*r.midiName);
    if (r.error) {
        MsgBox(p, fromUtf8(r.error->message()));
        return;
    }
    if (r.syncNibble) MsgBox(p, fromUtf8(r.syncMessage()));
    S.single.type = static_cast<std::int16_t>(r.kind);
}

void closeSingleFile(Program& p) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;
    if (S.player.source != PlayerSource::Nothing) releasePlayer(p, KillFailure::Report);
    f.lblADD->clear();
    f.lblDSKt[0]->clear();
    f.lblDSKm[0]->clear();
    f.lblDSKa[0]->clear();
    S.single.type = 0;
    unlightRow(p, S.disk.activeRow);
    S.disk.activeRow = 0;
    clearSlots(p, 0, 0);
    S.single.info.clear();
    S.single.path.clear();
    S.single.name.clear();
    S.single.open = false;
    S.ui.addReady = false;
    f.imgFILE->setPicture(f.imgP[0]);
}

void on_imgFILE_pressed(Program& p, Qt::MouseButton button) {
    SharedState& S = p.state;
    if (!S.single.open || S.disk.activeRow != 0) return;
    // The left button shows the file information, which that window's own
    // procedures handle.
    if (button == Qt::LeftButton) return;
    if (S.player.source == PlayerSource::Nothing) return;
    if (S.play.playing()) {
        MsgBox(p, kCloseSingleWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kCloseSingleQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    platform::showHourglass();
    closeSingleFile(p);

    const int count = S.disk.header.trackCount();
    if (S.disk.open && count != 0) {
        // The player goes back to the disk's first track.
        const std::span<const disk::TrackEntry> entries(S.tracks.data() + 1,
                                                      static_cast<std::size_t>(std::min(count, 10)));
        const int slot = disk::slotOfOrder(entries, 1);
        if (slot == 0) {
            MsgBox(p, kNoFirstTrack, Icon::Critical);
            platform::showDefaultPointer();
            return;
        }
        const disk::CopyResult r =
            disk::copyTrackOut(platform::fsPath(S.disk.path), S.tracks[static_cast<std::size_t>(slot)],
                               platform::fsPath(S.player.playFilePath), disk::HeaderCheck::Skip);
        if (r.status == disk::CopyStatus::CheckMismatch || r.status == disk::CopyStatus::OutOfRange) {
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            platform::showDefaultPointer();
            return;
        }
        if (r.status == disk::CopyStatus::NotFound) {
            MsgBox(p, QString::number(ENOENT) + QString::fromLocal8Bit(std::strerror(ENOENT)));
        } else if (!r.ok()) {
            MsgBox(p, QString::number(r.error.number) + fromUtf8(r.error.description));
        }
        S.player.playFileMade = true;
        S.disk.activeRow = 1;
        lightRow(p, 1);
        S.ui.addReady = false;
        p.editPanel->cmdADD->setEnabled(false);
        S.player.source = PlayerSource::PlayFile;
        p.ActMovi->setFileName(S.player.playFilePath);
        platform::processPendingEvents();
    }
    platform::showDefaultPointer();
}

void installFileOpening(Program& p) {
    p.openCommandLine = [&p](const QString& path) { openCommandLine(p, path); };
    QObject::connect(p.mainWindow, &MainWindow::cmdOPENClicked, &p, [&p] { on_cmdOPEN_clicked(p); });
    QObject::connect(p.mainWindow, &MainWindow::imgFILEPressed, &p,
                     [&p](Qt::MouseButton b) { on_imgFILE_pressed(p, b); });
}

}  // namespace mivola
