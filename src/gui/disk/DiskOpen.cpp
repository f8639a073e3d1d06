#include "gui/disk/DiskOpen.h"

#include <QAction>
#include <QPushButton>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "core/disk/DiskRead.h"
#include "gui/shell/EditPanel.h"
#include "gui/disk/SaveDirectory.h"
#include "gui/icon/DiskIcon.h"
#include "platform/Files.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"
#include "gui/playback/Player.h"
#include "core/util/Util.h"

namespace mivola {

using platform::Buttons;
using platform::Icon;
using platform::fromUtf8;

namespace {

// Opening and closing a disk: the messages.
const QString kBadMagic = QStringLiteral("ディスクファイル 不正！1　　　　");
const QString kNoMarker = QStringLiteral("ディスクファイル 不正！2 Q=");
const QString kTagUnreadable = QStringLiteral("トラブル！3　ID3-TAG ファイル読み込み　　　　");
const QString kNoFirstTrack = QStringLiteral("ディスクファイル 不正！4　　　　");
const QString kFirstTrackBad = QStringLiteral("トラブル！　ディスクファイル読み込み5　　　　");
const QString kIoFailure = QStringLiteral("66");
const QString kInitFailed = QStringLiteral("INIT-DSK ");
const QString kCloseWhilePlaying = QStringLiteral("再生中はディスクファイルを閉じられません！　　　　");

void clearRowTexts(Program& p, int row) {
    MainWindow& f = *p.mainWindow;
    f.lblDSKt[static_cast<std::size_t>(row)]->clear();
    f.lblDSKm[static_cast<std::size_t>(row)]->clear();
    f.lblDSKa[static_cast<std::size_t>(row)]->clear();
}

// The failure that the common exit of loadDisk reports.
void reportOpenFailure(Program& p, const disk::OpenResult& r) {
    switch (r.status) {
        case disk::OpenStatus::BadMagic:
            MsgBox(p, kBadMagic, Icon::Critical);
            break;
        case disk::OpenStatus::NoDirectoryMarker:
            MsgBox(p, kNoMarker + QString::number(r.markerOffsetPlusOne) + QString::number(r.byteFound),
                   Icon::Critical);
            break;
        case disk::OpenStatus::TooManyTracks:
            // The tables hold ten tracks: a larger count is a damaged header.
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            break;
        case disk::OpenStatus::NoFirstTrack:
            MsgBox(p, kNoFirstTrack, Icon::Critical);
            break;
        case disk::OpenStatus::FirstTrackCheck:
        case disk::OpenStatus::FirstTrackRange:
            // A first track that does not lie whole inside the file cannot
            // be read any more than one whose first byte is wrong.
            MsgBox(p, kFirstTrackBad, Icon::Critical);
            break;
        case disk::OpenStatus::IoError:
            MsgBox(p, kIoFailure + QString::number(r.error.number) + fromUtf8(r.error.description));
            break;
        default:
            break;
    }
}

}  // namespace

void loadDisk(Program& p) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;

    const std::string path = platform::fsPath(S.disk.path);
    if (!disk::fileExists(path)) {
        MsgBox(p, msg::kDiskNotFound, Icon::Exclamation);
        platform::showDefaultPointer();
        return;
    }
    if (!S.ui.listShown) showDiskList(p);
    clearSlots(p, 0, 1);

    disk::OpenOptions options;
    options.playFilePath = platform::fsPath(S.player.playFilePath);
    const disk::OpenResult r = disk::openDisk(path, options);
    if (r.status == disk::OpenStatus::NotFound) {
        MsgBox(p, msg::kDiskNotFound, Icon::Exclamation);
        platform::showDefaultPointer();
        return;
    }

    // What was read stays in memory, whether or not the disk opens.
    S.disk.header = r.header;
    for (std::size_t i = 0; i < r.entries.size() && i < 10; ++i) {
        S.tracks[i + 1] = r.entries[i];
        S.tags[i + 1] = r.tags[i];
    }
    for (const disk::TagWarning& w : r.tagWarnings)
        MsgBox(p, kTagUnreadable + QString::number(w.byteFound), Icon::Critical);

    if (!r.ok() && r.status != disk::OpenStatus::MissingOrder) {
        reportOpenFailure(p, r);
        platform::showDefaultPointer();
        return;
    }

    // The directory and the first track have passed their checks.
    S.disk.trackCount = r.count();
    if (S.disk.trackCount != 0) {
        if (r.playFileWritten) S.player.playFileMade = true;
        S.disk.activeRow = 1;
    } else {
        S.disk.activeRow = 0;
    }

    f.lblVOL[0]->setText(fromUtf8(S.disk.header.volumeTitle()));
    f.lblVOL[1]->setText(S.disk.name);
    f.lblVOL[3]->setText(fromUtf8(util::sizeText(r.fileSize)) + QStringLiteral(" byte"));
    f.lblVOL[2]->setText(fromUtf8(util::timeText(0)));
    S.disk.totalSeconds = 0;
    // Rows left from an earlier disk that failed half-way go too.
    for (int row = 1; row <= 10; ++row) clearRowTexts(p, row);

    if (S.disk.trackCount != 0) {
        const std::span<const disk::TrackEntry> entries(S.tracks.data() + 1,
                                                      static_cast<std::size_t>(S.disk.trackCount));
        for (int row = 1; row <= S.disk.trackCount; ++row) {
            const int slot = disk::slotOfOrder(entries, row);
            if (slot == 0) {
                MsgBox(p, QString::number(S.disk.trackCount + 1) + QStringLiteral("---") + QString::number(S.disk.trackCount));
                // No disk is open: nothing may take row 1 for an active
                // track (the single file could not be closed by hand).
                S.disk.activeRow = 0;
                platform::showDefaultPointer();
                return;
            }
            const disk::TrackEntry& e = S.tracks[static_cast<std::size_t>(slot)];
            f.lblDSKt[static_cast<std::size_t>(row)]->setText(fromUtf8(e.title()) + QStringLiteral("  "));
            f.lblDSKm[static_cast<std::size_t>(row)]->setText(fromUtf8(util::timeText(e.seconds())));
            f.lblDSKa[static_cast<std::size_t>(row)]->setText(QStringLiteral("  ") + fromUtf8(e.artist()));
            S.disk.totalSeconds += e.seconds();
        }
        f.lblVOL[2]->setText(fromUtf8(util::timeText(S.disk.totalSeconds)));
        unlightRow(p, 0);
        lightRow(p, S.disk.activeRow);
    }

    S.disk.open = true;
    if (S.single.open) {
        // Adding waits until the single file's row is chosen again.
        S.ui.addReady = false;
        p.editPanel->cmdADD->setEnabled(false);
    }
    showListToggle(p);
    S.disk.full = S.disk.trackCount > 9;
    if (S.disk.full) p.editPanel->cmdADD->setEnabled(false);

    showDiskIcon(p);
    if (S.disk.activeRow != 0) {
        // The pointer becomes normal when the player has opened the file.
        S.player.source = PlayerSource::PlayFile;
        p.ActMovi->setFileName(S.player.playFilePath);
        platform::processPendingEvents();
        return;
    }
    if (S.single.open) {
        S.player.source = PlayerSource::SingleFile;
        if (!S.disk.full) {
            S.ui.addReady = true;
            p.editPanel->cmdADD->setEnabled(true);
        }
    } else {
        S.player.source = PlayerSource::Nothing;
    }
    platform::showDefaultPointer();
}

void clearDisk(Program& p) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;

    if (S.player.source == PlayerSource::PlayFile) {
        if (auto failed = releasePlayer(p, KillFailure::Return)) {
            MsgBox(p, kInitFailed + QString::number(failed->number) + failed->description);
            return;
        }
    }
    if (S.editState() < EditState::Disk) return;

    for (platform::Label* l : f.lblVOL) l->clear();
    for (int row = 1; row <= S.disk.trackCount && row <= 10; ++row) {
        unlightRow(p, row);
        clearRowTexts(p, row);
    }
    S.disk.activeRow = 0;
    if (!S.single.path.isEmpty()) lightRow(p, 0);
    S.ui.addReady = false;
    p.editPanel->cmdADD->setEnabled(false);
    S.disk.trackCount = 0;
    S.disk.header = disk::DiskHeader{};
    clearSlots(p, 0, 1);
    S.disk.open = false;
    S.disk.full = false;
    S.disk.path.clear();
    S.disk.name.clear();
    showListToggle(p);
    f.imgICON->setPicture(f.imgNO_DSK);
}

void leaveDisk(Program& p) {
    SharedState& S = p.state;
    if (S.disk.open && S.disk.directoryDirty) saveDirectory(p);
    clearDisk(p);
}

void on_mnuDISK_CLOSE_triggered(Program& p) {
    SharedState& S = p.state;
    if (S.play.playing()) {
        MsgBox(p, kCloseWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::OkCancel) == platform::Answer::Cancel) return;
    platform::showHourglass();
    if (S.disk.directoryDirty) saveDirectory(p);
    clearDisk(p);
    if (S.single.open) {
        S.ui.addReady = false;
        p.editPanel->cmdADD->setEnabled(false);
        S.player.source = PlayerSource::SingleFile;
        p.ActMovi->setFileName(S.single.path);
        platform::processPendingEvents();
    }
    platform::showDefaultPointer();
}

void installDiskOpening(Program& p) {
    QObject::connect(p.mainWindow->mnuDISK_CLOSE, &QAction::triggered, &p,
                     [&p] { on_mnuDISK_CLOSE_triggered(p); });
}

}  // namespace mivola
