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
void trapped(Body&& body) {
    platform::ErrTrap trap;
    trap.step(std::forward<Body>(body));
    if (trap.failed()) {
        platform::showDefaultPointer();
        MsgBox(kOpenFailed + QString::number(trap.number()) + QStringLiteral("-") + trap.description());
    }
}

void openDisk(const QString& path) {
    P().state.disk.openedExt = upperExt(path);
    openDiskFile(path);
}

void openChosen(const QString& path) {
    SharedState& S = P().state;
    switch (util::extensionClass(path.toStdString())) {
        case util::ExtClass::Audio:
            if (path == S.single.path) {
                MsgBox(kAlreadyOpenHead + S.single.name + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            platform::showHourglass();
            if (S.editState() != EditState::Nothing) closeSingleFile();
            openAudioFile(path);
            return;
        case util::ExtClass::Invalid:
            MsgBox(kBadExtension + upperExt(path));
            return;
        case util::ExtClass::Disk:
            // A disk that failed to open is not open: it may be chosen again.
            if (S.disk.open && path == S.disk.path) {
                MsgBox(kAlreadyOpenHead + S.disk.name + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            if (S.disk.open) {
                const Answer a = MsgBox(msg::kCloseDiskQuestion, Icon::Question, Buttons::YesNoCancel);
                if (a == Answer::No) return;
                if (a == Answer::Cancel) {
                    // The third answer keeps the open disk and offers to add
                    // the chosen disk's tracks to it.
                    if (MsgBox(msg::kMergeAllQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
                    S.disk.mergePath = path;
                    S.disk.mergeName = shortName(S.disk.mergePath);
                    mergeDisk();
                    return;
                }
            }
            platform::showHourglass();
            leaveDisk();
            openDisk(path);
            return;
    }
}

}  // namespace

void openAudioFile(const QString& path) {
    SharedState& S = P().state;
    S.single.probePath = path;
    S.single.name = shortName(S.single.probePath);
    probeSingleFile();
    if (S.single.type != 0) {
        S.single.path = S.single.probePath;
        S.single.opening = true;
        P().ActMovi->setFileName(S.single.path);
    } else {
        platform::showDefaultPointer();
    }
}

void openDiskFile(const QString& path) {
    SharedState& S = P().state;
    S.disk.path = path;
    S.disk.name = shortName(S.disk.path);
    loadDisk();
}

QString openFilter() {
    return QStringLiteral(
               "対応オーディオファイル (MP3, MID, WAV, DSK, D_? "
               "etc)|*.wav;*.mid;*.rmi;*.mp3;*.rmp;*.mp2;*.mp1") +
           QStringLiteral(";*.mpg;*.aif;*.dsk;*.d_?");
}

void on_cmdOPEN_clicked() {
    Program& p = P();
    p.mainWindow->Command1->setFocus();
    if (p.state.play.playing()) {
        MsgBox(msg::kStopFirst, Icon::Exclamation);
        return;
    }
    runOpenDialog();
}

void runOpenDialog() {
    trapped([&] {
        platform::FileRequest req;
        req.kind = platform::FileRequest::Kind::Open;
        req.filter = openFilter();
        req.mustExist = true;
        const QString chosen = P().modal().fileDialog(req);
        if (chosen.isEmpty()) return;
        openChosen(chosen);
    });
}

void openCommandLine(const QString& path) {
    trapped([&] {
        switch (util::extensionClass(path.toStdString())) {
            case util::ExtClass::Audio:
                platform::showHourglass();
                openAudioFile(path);
                return;
            case util::ExtClass::Invalid:
                MsgBox(kBadExtension + upperExt(path), Icon::Exclamation);
                return;
            case util::ExtClass::Disk:
                platform::showHourglass();
                openDisk(path);
                return;
        }
    });
}

void probeSingleFile() {
    SharedState& S = P().state;
    if (S.single.probePath.isEmpty()) return;
    S.single.type = 0;
    // The window system gets its turn once before the file is read.
    platform::processPendingEvents();
    const audio::ProbeResult r = audio::probeFile(platform::fsPath(S.single.probePath), S.single.name.toStdString());
    S.tracks[0] = r.entry;
    S.tags[0] = r.tag;
    if (r.midiName) S.single.info = fromUtf8(*r.midiName);
    if (r.error) {
        MsgBox(fromUtf8(r.error->message()));
        return;
    }
    if (r.syncNibble) MsgBox(fromUtf8(r.syncMessage()));
    S.single.type = static_cast<std::int16_t>(r.kind);
}

void closeSingleFile() {
    Program& p = P();
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;
    if (S.player.source != PlayerSource::Nothing) releasePlayer(KillFailure::Report);
    f.lblADD->clear();
    f.lblDSKt[0]->clear();
    f.lblDSKm[0]->clear();
    f.lblDSKa[0]->clear();
    S.single.type = 0;
    unlightRow(S.disk.activeRow);
    S.disk.activeRow = 0;
    clearSlots(0, 0);
    S.single.info.clear();
    S.single.path.clear();
    S.single.name.clear();
    S.single.open = false;
    S.ui.addReady = false;
    f.imgFILE->setPicture(f.imgP[0]);
}

void on_imgFILE_pressed(Qt::MouseButton button) {
    Program& p = P();
    SharedState& S = p.state;
    if (!S.single.open || S.disk.activeRow != 0) return;
    // The left button shows the file information, which that window's own
    // procedures handle.
    if (button == Qt::LeftButton) return;
    if (S.player.source == PlayerSource::Nothing) return;
    if (S.play.playing()) {
        MsgBox(kCloseSingleWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(kCloseSingleQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    platform::showHourglass();
    closeSingleFile();

    const int count = S.disk.header.trackCount();
    if (S.disk.open && count != 0) {
        // The player goes back to the disk's first track.
        const std::span<const disk::TrackEntry> entries(S.tracks.data() + 1,
                                                      static_cast<std::size_t>(std::min(count, 10)));
        const int slot = disk::slotOfOrder(entries, 1);
        if (slot == 0) {
            MsgBox(kNoFirstTrack, Icon::Critical);
            platform::showDefaultPointer();
            return;
        }
        const disk::CopyResult r =
            disk::copyTrackOut(platform::fsPath(S.disk.path), S.tracks[static_cast<std::size_t>(slot)],
                               platform::fsPath(S.player.playFilePath), disk::HeaderCheck::Skip);
        if (r.status == disk::CopyStatus::CheckMismatch || r.status == disk::CopyStatus::OutOfRange) {
            MsgBox(msg::kBadDisk, Icon::Critical);
            platform::showDefaultPointer();
            return;
        }
        if (r.status == disk::CopyStatus::NotFound) {
            MsgBox(QString::number(ENOENT) + QString::fromLocal8Bit(std::strerror(ENOENT)));
        } else if (!r.ok()) {
            MsgBox(QString::number(r.error.number) + fromUtf8(r.error.description));
        }
        S.player.playFileMade = true;
        S.disk.activeRow = 1;
        lightRow(1);
        S.ui.addReady = false;
        p.editPanel->cmdADD->setEnabled(false);
        S.player.source = PlayerSource::PlayFile;
        p.ActMovi->setFileName(S.player.playFilePath);
        platform::processPendingEvents();
    }
    platform::showDefaultPointer();
}

void installFileOpening(Program& program) {
    program.openCommandLine = [](const QString& path) { openCommandLine(path); };
    QObject::connect(program.mainWindow, &MainWindow::cmdOPENClicked, &program, [] { on_cmdOPEN_clicked(); });
    QObject::connect(program.mainWindow, &MainWindow::imgFILEPressed, &program,
                     [](Qt::MouseButton b) { on_imgFILE_pressed(b); });
}

}  // namespace mivola
