#include "gui/disk/DiskOpen.h"

#include <QAction>
#include <QPushButton>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "core/disk/DiskRead.h"
#include "gui/shell/DiskWrites.h"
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

namespace {

// The rows, the volume labels and the total of a disk whose directory has
// passed its checks; false (after its message) when a row has no track.
bool showTracks(Program& p, std::int64_t fileSize) {
    MainWindow& f = *p.mainWindow;
    const OpenDisk& disk = p.disk();
    f.setDiskLabel(DiskLabel::Title, fromUtf8(disk.header().volumeTitle()));
    f.setDiskLabel(DiskLabel::Name, disk.name());
    f.setDiskLabel(DiskLabel::Size, fromUtf8(util::sizeText(fileSize)) + QStringLiteral(" byte"));
    f.setDiskLabel(DiskLabel::Time, fromUtf8(util::timeText(0)));
    // Rows left from an earlier disk that failed half-way go too.
    for (int row = 1; row <= 10; ++row) f.clearRow(row);
    if (disk.trackCount() == 0) return true;

    for (int row = 1; row <= disk.trackCount(); ++row) {
        const int slot = disk.slotOfRow(row);
        if (slot == 0) {
            MsgBox(p, QString::number(disk.trackCount() + 1) + QStringLiteral("---") +
                          QString::number(disk.trackCount()));
            return false;
        }
        const disk::TrackEntry& e = disk.entry(slot);
        f.setRowTitle(row, paddedTitle(fromUtf8(e.title())));
        f.setRowTime(row, fromUtf8(util::timeText(e.seconds())));
        f.setRowArtist(row, paddedArtist(fromUtf8(e.artist())));
    }
    f.setDiskLabel(DiskLabel::Time, fromUtf8(util::timeText(disk.totalSeconds())));
    unlightRow(p, 0);
    lightRow(p, disk.activeRow());
    return true;
}

}  // namespace

void loadDisk(Program& p) {
    OpenDisk& disk = p.disk();
    const std::string path = platform::fsPath(disk.path());
    if (!disk::fileExists(path)) {
        MsgBox(p, msg::kDiskNotFound, Icon::Exclamation);
        platform::showDefaultPointer();
        return;
    }
    if (!p.ui().listShown) showDiskList(p);

    disk::OpenOptions options;
    options.playFilePath = platform::fsPath(p.player().playFilePath());
    const disk::OpenResult r = disk::openDisk(path, options);
    if (r.status == disk::OpenStatus::NotFound) {
        MsgBox(p, msg::kDiskNotFound, Icon::Exclamation);
        platform::showDefaultPointer();
        return;
    }

    // What was read stays in memory, whether or not the disk opens.
    disk.holdRead(r.header, r.entries, r.tags);
    disk.setSnapshot(r.snapshot);
    for (const disk::TagWarning& w : r.tagWarnings)
        MsgBox(p, kTagUnreadable + QString::number(w.byteFound), Icon::Critical);
    if (!r.tagWarnings.empty()) {
        // The disk opens and plays, but no change of it could be written.
        const disk::TagWarning& w = r.tagWarnings.front();
        const disk::TrackEntry& e = disk.entry(w.slot);
        disk.markDamaged(disk::makeViolation(disk::Problem::TagMissing, w.slot, e.typeCode(), w.byteFound,
                                             std::int64_t{e.position()} - 1 + e.size() - 128));
    }

    if (!r.ok() && r.status != disk::OpenStatus::MissingOrder) {
        reportOpenFailure(p, r);
        platform::showDefaultPointer();
        return;
    }

    // The directory and the first track have passed their checks.
    disk.setTrackCount(r.count());
    if (r.count() != 0 && r.playFileWritten) p.player().setPlayFileMade(true);
    disk.setActiveRow(r.count() != 0 ? 1 : 0);
    if (!showTracks(p, r.fileSize)) {
        // No disk is open: nothing may take row 1 for an active track (the
        // single file could not be closed by hand).
        disk.setActiveRow(0);
        platform::showDefaultPointer();
        return;
    }

    disk.markOpen();
    if (p.single().isOpen()) {
        // Adding waits until the single file's row is chosen again.
        p.ui().addReady = false;
        p.editPanel->setEnabled(EditCommand::Add, false);
    }
    showListToggle(p);
    if (disk.full()) p.editPanel->setEnabled(EditCommand::Add, false);

    showDiskIcon(p);
    if (disk.activeRow() == 0 && p.single().isOpen() && !disk.full()) {
        p.ui().addReady = true;
        p.editPanel->setEnabled(EditCommand::Add, true);
    }
    // The player gets the first track or, on an empty disk, the single file
    // back; the pointer becomes normal when the player has opened the play
    // file.
    p.player().handBack();
    if (p.player().source() != PlayerSource::PlayFile) platform::showDefaultPointer();
}

void clearDisk(Program& p) {
    if (p.player().source() == PlayerSource::PlayFile) {
        if (auto failed = releasePlayer(p, KillFailure::Return)) {
            MsgBox(p, kInitFailed + QString::number(failed->number) + failed->description);
            return;
        }
    }
    if (p.editState() < EditState::Disk) return;

    MainWindow& f = *p.mainWindow;
    f.clearDiskLabels();
    for (int row = 1; row <= p.disk().trackCount() && row <= 10; ++row) {
        unlightRow(p, row);
        f.clearRow(row);
    }
    p.disk().setActiveRow(0);
    if (!p.single().path().isEmpty()) lightRow(p, 0);
    p.ui().addReady = false;
    p.editPanel->setEnabled(EditCommand::Add, false);
    p.disk().close();
    showListToggle(p);
    f.showNoDiskIcon();
}

bool leaveDisk(Program& p) {
    if (p.disk().isOpen() && p.disk().pending()) {
        // A rewrite of the disk file: the user sees that the program works.
        const bool wasBusy = platform::hourglassShown();
        platform::showHourglass();
        const WriteBack w = saveDirectory(p);
        if (!wasBusy) platform::showDefaultPointer();
        if (w == WriteBack::Kept) return false;
    }
    clearDisk(p);
    return true;
}

void readDiskAgain(Program& p) {
    p.disk().clearPending();
    const QString path = p.disk().path();
    const QString name = p.disk().name();
    // The player lets go of the play file, which the opening writes anew.
    releasePlayer(p);
    clearDisk(p);
    p.disk().setPlace(path, name);
    platform::showHourglass();
    loadDisk(p);
}

bool offerReadingAgain(Program& p) {
    const QString question = msg::changedOutsideQuestion(p.disk().name(), p.disk().pending());
    if (MsgBox(p, question, Icon::Exclamation, Buttons::OkCancel) != platform::Answer::Ok) return false;
    readDiskAgain(p);
    platform::showDefaultPointer();
    return true;
}

void closeDisk(Program& p) {
    if (p.play().playing()) {
        MsgBox(p, kCloseWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::OkCancel) == platform::Answer::Cancel) return;
    platform::showHourglass();
    // Changes another writer kept from the file stay with the open disk
    // unless the user chose to read it again.
    if (p.disk().pending() && saveDirectory(p) == WriteBack::Kept) {
        platform::showDefaultPointer();
        return;
    }
    clearDisk(p);
    if (p.single().isOpen()) {
        p.ui().addReady = false;
        p.editPanel->setEnabled(EditCommand::Add, false);
        p.player().handBack();
    }
    platform::showDefaultPointer();
}

void installDiskOpening(Program& p) {
    QObject::connect(p.mainWindow, &MainWindow::mnuDISK_CLOSETriggered, &p, [&p] { closeDisk(p); });
}

}  // namespace mivola
