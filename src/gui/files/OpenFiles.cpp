#include "gui/files/OpenFiles.h"

#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "core/audio/Probe.h"
#include "gui/disk/DiskMerge.h"
#include "gui/disk/DiskOpen.h"
#include "core/disk/DiskRead.h"
#include "gui/shell/EditPanel.h"
#include "platform/Files.h"
#include "platform/ErrTrap.h"
#include "platform/MediaPlayer.h"
#include "platform/Waits.h"
#include "gui/playback/Player.h"
#include "core/util/Util.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kStopFirst = QStringLiteral("再生を停止して下さい！　　　　");
const QString kAlreadyOpenHead = QStringLiteral("「 ");
const QString kAlreadyOpenTail = QStringLiteral(" 」 は現在 既に 開いています！　　　");
const QString kBadExtension = QStringLiteral("ファイル拡張子無効 ＝ ");
const QString kCloseDiskQuestion =
    QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　");
const QString kMergeQuestion = QStringLiteral(
    "現在のディスクファイルに「選択されたディスクファイルの全曲」を　　　　\n\n"
    "追加します。　よろしいですか？");
const QString kOpenFailed = QStringLiteral("0openエラー！　");
const QString kCloseSingleWhilePlaying = QStringLiteral("再生中は単ファイルを閉じられません！　　　　");
const QString kCloseSingleQuestion = QStringLiteral("現在の単ファイルを閉じます。　よろしいですか？　　　　");
const QString kNoFirstTrack = QStringLiteral("トラブル！　　　　");

QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }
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

// The probed file goes to the player, which finishes the opening.
void openAudio(const QString& path) {
    SharedState& S = P().S;
    S.ProbePath = path;
    S.SingleName = shortName(S.ProbePath);
    probeSingleFile();
    if (S.SingleType != 0) {
        S.SinglePath = S.ProbePath;
        S.JustOpened = true;
        P().ActMovi->setFileName(S.SinglePath);
    } else {
        platform::showDefaultPointer();
    }
}

void openDisk(const QString& path) {
    SharedState& S = P().S;
    S.DiskPath = path;
    S.DiskName = shortName(S.DiskPath);
    S.OpenedExt = upperExt(path);
    loadDisk();
}

void openChosen(const QString& path) {
    SharedState& S = P().S;
    switch (util::extensionClass(path.toStdString())) {
        case util::ExtClass::Audio:
            if (path == S.SinglePath) {
                MsgBox(kAlreadyOpenHead + S.SingleName + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            platform::showHourglass();
            if (S.EditState > 0) closeSingleFile();
            openAudio(path);
            return;
        case util::ExtClass::Invalid:
            MsgBox(kBadExtension + upperExt(path));
            return;
        case util::ExtClass::Disk:
            // A disk that failed to open is not open: it may be chosen again.
            if (S.DiskOpen && path == S.DiskPath) {
                MsgBox(kAlreadyOpenHead + S.DiskName + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            if (S.DiskOpen) {
                const Answer a = MsgBox(kCloseDiskQuestion, Icon::Question, Buttons::YesNoCancel);
                if (a == Answer::No) return;
                if (a == Answer::Cancel) {
                    // The third answer keeps the open disk and offers to add
                    // the chosen disk's tracks to it.
                    if (MsgBox(kMergeQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
                    S.AddDiskPath = path;
                    S.AddDiskName = shortName(S.AddDiskPath);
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

QString openFilter() {
    return QStringLiteral(
               "対応オーディオファイル (MP3, MID, WAV, DSK, D_? "
               "etc)|*.wav;*.mid;*.rmi;*.mp3;*.rmp;*.mp2;*.mp1") +
           QStringLiteral(";*.mpg;*.aif;*.dsk;*.d_?");
}

QString saveFilter() {
    return QStringLiteral(
               "対応ディスク統合ファイル (.DSK, "
               ".D_?)|*.dsk;*.d_a;*.d_b;*.d_c;*.d_d;*.d_e;*.d_f;*.d_g;*.d_h") +
           QStringLiteral(
               ";*.d_i;*.d_j;*.d_k;*.d_l;*.d_m;*.d_n;*.d_o;*.d_p;*.d_q;*.d_r;*.d_s;*.d_t;*.d_u;*.d_v;*.d_w;"
               "*.d_x;*.d_y;*.d_z");
}

void on_cmdOPEN_clicked() {
    Program& p = P();
    p.mainWindow->Command1->setFocus();
    if (p.S.Playing) {
        MsgBox(kStopFirst, Icon::Exclamation);
        return;
    }
    runOpenDialog();
}

void runOpenDialog() {
    SharedState& S = P().S;
    if (S.NewDiskState == 3) {
        platform::FileRequest req;
        req.kind = platform::FileRequest::Kind::Save;
        req.filter = saveFilter();
        req.fileName = S.DiskName;
        req.askOverwrite = true;
        const QString chosen = P().modal().fileDialog(req);
        if (chosen.isEmpty())
            S.Cancelled = true;
        else
            S.DiskPath = chosen;
        return;
    }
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
                openAudio(path);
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
    SharedState& S = P().S;
    if (S.ProbePath.isEmpty()) return;
    S.SingleType = 0;
    // The window system gets its turn once before the file is read.
    platform::DoEvents();
    const audio::ProbeResult r = audio::probeFile(platform::fsPath(S.ProbePath), S.SingleName.toStdString());
    S.TrackTable[0] = r.entry;
    S.TagTable[0] = r.tag;
    if (r.midiName) S.SingleInfo = fromUtf8(*r.midiName);
    if (r.error) {
        MsgBox(fromUtf8(r.error->message()));
        return;
    }
    if (r.syncNibble) MsgBox(fromUtf8(r.syncMessage()));
    S.SingleType = static_cast<std::int16_t>(r.kind);
}

void closeSingleFile() {
    Program& p = P();
    SharedState& S = p.S;
    MainWindow& f = *p.mainWindow;
    if (S.PlayerSource > 0) releasePlayer(KillFailure::Report);
    f.lblADD->clear();
    f.lblDSKt[0]->clear();
    f.lblDSKm[0]->clear();
    f.lblDSKa[0]->clear();
    S.SingleType = 0;
    unlightRow(S.ActiveTrack);
    S.ActiveTrack = 0;
    clearSlots(0, 0);
    S.SingleInfo.clear();
    S.SinglePath.clear();
    S.SingleName.clear();
    S.SingleOpen = false;
    S.AddReady = false;
    if (S.EditState == 3)
        S.EditState = 2;
    else if (S.EditState == 1)
        S.EditState = 0;
    f.imgFILE->setPicture(f.imgP[0]);
}

void on_imgFILE_pressed(Qt::MouseButton button) {
    Program& p = P();
    SharedState& S = p.S;
    if (!S.SingleOpen || S.ActiveTrack != 0) return;
    // The left button shows the file information, which that window's own
    // procedures handle.
    if (button == Qt::LeftButton) return;
    if (S.PlayerSource == 0) return;
    if (S.Playing) {
        MsgBox(kCloseSingleWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(kCloseSingleQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    platform::showHourglass();
    closeSingleFile();

    const int count = S.Header.trackCount();
    if (S.DiskOpen && count != 0) {
        // The player goes back to the disk's first track.
        const std::span<const disk::TrackEntry> entries(S.TrackTable.data() + 1,
                                                      static_cast<std::size_t>(std::min(count, 10)));
        const int slot = disk::slotOfOrder(entries, 1);
        if (slot == 0) {
            MsgBox(kNoFirstTrack, Icon::Critical);
            platform::showDefaultPointer();
            return;
        }
        const disk::CopyResult r =
            disk::copyTrackOut(platform::fsPath(S.DiskPath), S.TrackTable[static_cast<std::size_t>(slot)],
                               platform::fsPath(S.PlayFilePath), disk::HeaderCheck::Skip);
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
        S.PlayFileMade = true;
        S.ActiveTrack = 1;
        lightRow(1);
        S.AddReady = false;
        p.editPanel->cmdADD->setEnabled(false);
        S.EditState = 2;
        S.PlayerSource = 2;
        p.ActMovi->setFileName(S.PlayFilePath);
        platform::DoEvents();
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
