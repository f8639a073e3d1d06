/*
 * Opens files from three sources: the open dialog, the command line, and the close request on the
 * single file's picture. The dialog and command-line openings both run inside trapped, so a
 * failure anywhere in them restores the pointer and is reported. Each path is routed by the class
 * of its extension. An audio path is probed, and a recognised file is handed to the player. A disk
 * path may be refused as already open, or the user may choose to merge it, or leaveDisk runs
 * before openDiskFile reads it. Closing the single file resets the window and the active row, and
 * then may load the disk's first track again.
 */
#include "gui/files/OpenFiles.h"

#include <cerrno>
#include <cstring>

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
        MsgBox(p, msg::failureText(kOpenFailed, trap.number(), trap.description()));
    }
}

void openDisk(Program& p, const QString& path) {
    // The opened extension is set before the disk is read, because openDiskFile relies on the
    // caller having set it.
    p.disk().setOpenedExt(upperExt(path));
    openDiskFile(p, path);
}

void openChosen(Program& p, const QString& path) {
    switch (util::extensionClass(path.toStdString())) {
        case util::ExtClass::Audio:
            // The match is exact, so the same file under a differently written path is opened
            // again.
            if (path == p.single().path()) {
                MsgBox(p, kAlreadyOpenHead + p.single().name() + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            platform::showHourglass();
            // There is a single file to close only when the edit state is not Nothing.
            if (p.editState() != EditState::Nothing) closeSingleFile(p);
            openAudioFile(p, path);
            return;
        case util::ExtClass::Invalid:
            MsgBox(p, kBadExtension + upperExt(path));
            return;
        case util::ExtClass::Disk:
            // A disk that failed to open is not open: it may be chosen again.
            if (p.disk().isOpen() && path == p.disk().path()) {
                MsgBox(p, kAlreadyOpenHead + p.disk().name() + kAlreadyOpenTail, Icon::Exclamation);
                return;
            }
            if (p.disk().isOpen()) {
                // Yes goes on to replace the open disk, No leaves everything as it is, and Cancel
                // leads to the merge question.
                const Answer a = MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::YesNoCancel);
                if (a == Answer::No) return;
                if (a == Answer::Cancel) {
                    // The third answer keeps the open disk and offers to add
                    // the chosen disk's tracks to it.
                    if (MsgBox(p, msg::kMergeAllQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
                    mergeDisk(p, path);
                    return;
                }
            }
            platform::showHourglass();
            // When leaveDisk returns false, the open disk stays and the chosen one is not opened.
            // The hourglass set above is put back.
            if (!leaveDisk(p)) {
                platform::showDefaultPointer();
                return;
            }
            openDisk(p, path);
            return;
    }
}

}  // namespace

void openAudioFile(Program& p, const QString& path) {
    p.single().setProbePath(path, shortName(path));
    probeSingleFile(p);
    // A type of 0 ends the opening here: the player is not given the file, and the pointer returns
    // to normal.
    if (p.single().type() != 0) {
        // This is marked before the player starts opening, since the player's open completion
        // finishes the work.
        p.single().beginOpening();
        p.player().openSingle(p.single().path());
    } else {
        platform::showDefaultPointer();
    }
}

void openDiskFile(Program& p, const QString& path) {
    p.disk().setPlace(path, shortName(path));
    loadDisk(p);
}

QString openFilter() {
    return QStringLiteral(
               "対応オーディオファイル (MP3, MID, WAV, DSK, D_? "
               "etc)|*.wav;*.mid;*.rmi;*.mp3;*.rmp;*.mp2;*.mp1") +
           QStringLiteral(";*.mpg;*.aif;*.dsk;*.d_?");
}

void openCommand(Program& p) {
    p.mainWindow->focusSink();
    if (p.play().playing()) {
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
        // An empty result means the dialog was cancelled, so nothing is opened.
        if (chosen.isEmpty()) return;
        openChosen(p, chosen);
    });
}

void openCommandLine(Program& p, const QString& path) {
    trapped(p, [&] {
        switch (util::extensionClass(path.toStdString())) {
            case util::ExtClass::Audio:
                // Nothing is open yet at start-up, so no single file is closed and no disk is left
                // first.
                platform::showHourglass();
                openAudioFile(p, path);
                return;
            case util::ExtClass::Invalid:
                MsgBox(p, kBadExtension + upperExt(path), Icon::Exclamation);
                return;
            case util::ExtClass::Disk:
                platform::showHourglass();
                // No already-open check or leaveDisk is needed here, for the same reason.
                openDisk(p, path);
                return;
        }
    });
}

void probeSingleFile(Program& p) {
    SingleFile& single = p.single();
    // With no probe path the kind keeps its earlier value.
    if (single.probePath().isEmpty()) return;
    // The kind is set to 0 first, so an error return below leaves 0 and openAudioFile stops. Only
    // a probe that ends without error stores the real kind.
    single.setKind(0);
    // The window system gets its turn once before the file is read.
    platform::processPendingEvents();
    const audio::ProbeResult r =
        audio::probeFile(platform::fsPath(single.probePath()), single.name().toStdString());
    const QString info = r.midiName ? fromUtf8(*r.midiName) : QString();
    // The entry, tag and MIDI name are kept even when the probe reports an error.
    single.setProbed(r.entry, r.tag, info);
    if (r.error) {
        MsgBox(p, fromUtf8(r.error->message()));
        return;
    }
    // A sync message is only shown: the file is still accepted and its kind set.
    if (r.syncNibble) MsgBox(p, fromUtf8(r.syncMessage()));
    single.setKind(static_cast<std::int16_t>(r.kind));
}

void closeSingleFile(Program& p) {
    MainWindow& f = *p.mainWindow;
    // The player is released only when it holds a file, and a failure to stop it is reported
    // rather than ending the close.
    if (p.player().holdsFile()) releasePlayer(p, KillFailure::Report);
    f.setSingleName(QString());
    f.clearRow(0);
    // Unlighting uses the old active row, so it has to come before the row is set to 0.
    unlightRow(p, p.disk().activeRow());
    p.disk().setActiveRow(0);
    p.single().forget();
    p.ui().addReady = false;
    f.showFileKind(0);
}

namespace {

// The disk's first track back in the play file and the player, after the
// single file was closed.
void activateFirstTrack(Program& p) {
    const OpenDisk& disk = p.disk();
    // A slot of 0 means row 1 holds no track.
    const int slot = disk.slotOfRow(1);
    if (slot == 0) {
        MsgBox(p, kNoFirstTrack, Icon::Critical);
        return;
    }
    // The header check is skipped: the track is copied straight from its entry into the play file.
    const disk::CopyResult r = disk::copyTrackOut(platform::fsPath(disk.path()), disk.entry(slot),
                                                  platform::fsPath(p.player().playFilePath()), disk::HeaderCheck::Skip);
    // On these two results the play file is not marked made and the player is not handed back.
    if (r.status == disk::CopyStatus::CheckMismatch || r.status == disk::CopyStatus::OutOfRange) {
        MsgBox(p, msg::kBadDisk, Icon::Critical);
        return;
    }
    // For a NotFound result, ENOENT's number and the C library's text for it are shown.
    if (r.status == disk::CopyStatus::NotFound) {
        MsgBox(p, QString::number(ENOENT) + QString::fromLocal8Bit(std::strerror(ENOENT)));
    } else if (!r.ok()) {
        MsgBox(p, QString::number(r.error.number) + fromUtf8(r.error.description));
    }
    p.player().setPlayFileMade(true);
    p.disk().setActiveRow(1);
    lightRow(p, 1);
    p.ui().addReady = false;
    p.editPanel->setEnabled(EditCommand::Add, false);
    p.player().handBack();
}

}  // namespace

void closeSingleFileAsked(Program& p) {
    // This only runs while the single file is the active item (row 0) and the player holds it.
    if (!p.single().isOpen() || p.disk().activeRow() != 0) return;
    if (!p.player().holdsFile()) return;
    if (p.play().playing()) {
        MsgBox(p, kCloseSingleWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kCloseSingleQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    platform::showHourglass();
    closeSingleFile(p);
    // The first track is loaded again only when an open disk has at least one track.
    if (p.disk().isOpen() && p.disk().header().trackCount() != 0) activateFirstTrack(p);
    platform::showDefaultPointer();
}

void installFileOpening(Program& p) {
    QObject::connect(p.mainWindow, &MainWindow::cmdOPENClicked, &p, [&p] { openCommand(p); });
    // The left button on the file's picture shows the file information,
    // which that window's own part handles.
    QObject::connect(p.mainWindow, &MainWindow::imgFILEPressed, &p, [&p](Qt::MouseButton b) {
        // Any button other than the left one asks to close the single file.
        if (b != Qt::LeftButton) closeSingleFileAsked(p);
    });
}

}  // namespace mivola
