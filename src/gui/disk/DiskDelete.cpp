#include "gui/disk/DiskDelete.h"

#include <algorithm>
#include <optional>

#include "core/disk/DiskEdit.h"
#include "gui/disk/DiskOpen.h"
#include "gui/disk/WriteOut.h"
#include "gui/playback/Player.h"
#include "gui/shell/DiskWrites.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/WorkingWindow.h"
#include "platform/Files.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kAskHead = QStringLiteral("ディスクファイルから、現在のファイル\n\n「 ");
const QString kAskDelete = QStringLiteral(" 」\n\nを 削除します。　よろしいですか？　　　　");
const QString kAskWrite = QStringLiteral(" 」\n\nを 書き出します。　よろしいですか？　　　　");
const QString kNoSuchTrack = QStringLiteral("エラー！　intADD");
const QString kBadDiskByte = QStringLiteral("ディスクファイル 不正！ ");
const QString kBadBefore = QStringLiteral("ディスクファイル 不正！ pre");
const QString kBadAfter = QStringLiteral("ディスクファイル 不正！ aft");
const QString kDeleted = QStringLiteral("ディスクファイルからの 削除 完了！　　　　");

enum class TrackCommand { Delete, WriteOut };

// What both commands do before their own work; false when they stop here.
bool startTrackCommand(Program& p, TrackCommand cmd) {
    p.editPanel->focusSink();
    if (p.disk().activeRow() == 0 || p.editState() < EditState::Disk) return false;
    if (p.play().playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return false;
    }
    const QString title = p.mainWindow->rowTitle(std::clamp(p.disk().activeRow(), 1, 10)).trimmed();
    const QString question = kAskHead + title + (cmd == TrackCommand::Delete ? kAskDelete : kAskWrite);
    return MsgBox(p, question, Icon::Question, Buttons::OkCancel) == Answer::Ok;
}

// The end of a deletion that did not replace the file: everything as it was.
void endUnchanged(Program& p) {
    setBusy(p, false);
    p.workingWindow->hideWorking();
    platform::processPendingEvents();
}

void reportRefusal(Program& p, const disk::DeleteResult& r) {
    switch (r.status) {
        case disk::DeleteStatus::NoSuchTrack:
            MsgBox(p, kNoSuchTrack);
            break;
        case disk::DeleteStatus::BadHeader:
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            break;
        case disk::DeleteStatus::CheckMismatch:
            MsgBox(p, kBadDiskByte + QString::number(r.byteFound), Icon::Critical);
            break;
        case disk::DeleteStatus::BadBefore:
            MsgBox(p, kBadBefore + QString::number(r.byteFound), Icon::Critical);
            break;
        case disk::DeleteStatus::BadAfter:
            MsgBox(p, kBadAfter + QString::number(r.byteFound), Icon::Critical);
            break;
        case disk::DeleteStatus::Truncated:
            // The file ends inside bytes the new file would keep: rewriting
            // it would fill them with nothing.
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            break;
        case disk::DeleteStatus::Damaged:
            // A rewrite would carry the damage forward.
            reportDamagedDisk(p, r.problem);
            break;
        case disk::DeleteStatus::Busy:
            MsgBox(p, msg::diskBusy(p.disk().name()), Icon::Exclamation);
            break;
        default:
            break;
    }
}

}  // namespace

void deleteActiveTrack(Program& p) {
    setBusy(p, true);
    p.workingWindow->showWorking();
    platform::processPendingEvents();

    disk::DeleteResult r;
    {
        const std::optional<disk::DiskLock> lock = lockDiskForWrite(p, p.disk().path());
        if (!lock) {
            endUnchanged(p);
            return;
        }
        disk::DeleteInput in;
        in.diskPath = platform::fsPath(p.disk().path());
        in.header = p.disk().header();
        in.entries = p.disk().entries();
        in.activeTrack = p.disk().activeRow();
        in.expected = p.disk().expectation();
        in.held = &*lock;
        r = disk::deleteTrack(in);
    }

    if (r.status == disk::DeleteStatus::ChangedOutside) {
        // Deleting by the directory held in memory would drop what the
        // other writer added, or cut the wrong bytes.
        endUnchanged(p);
        offerReadingAgain(p);
        return;
    }

    if (r.status == disk::DeleteStatus::IoError) {
        endUnchanged(p);
        MsgBox(p, QString::number(disk::stageNumber(r.stage)) + QStringLiteral("-ERR-") +
               QString::number(r.error.number) + QString::fromStdString(r.error.description));
        // Only the flush of the folder failed: the new file is in place, so
        // the disk is shown as the file now holds it.
        if (r.replaced) {
            readDiskAgain(p);
            platform::showDefaultPointer();
        }
        return;
    }
    if (!r.ok()) {
        p.workingWindow->hideWorking();
        reportRefusal(p, r);
        endUnchanged(p);
        return;
    }

    readDiskAgain(p);
    setBusy(p, false);
    p.workingWindow->hideWorking();
    platform::processPendingEvents();
    MsgBox(p, kDeleted, Icon::Information);
}

void deleteTrackCommand(Program& p) {
    if (!startTrackCommand(p, TrackCommand::Delete)) return;
    // Opening the rewritten disk sets the track commands again.
    p.editPanel->setEnabled(EditCommand::Delete, false);
    deleteActiveTrack(p);
}

void writeOutCommand(Program& p) {
    if (!startTrackCommand(p, TrackCommand::WriteOut)) return;
    p.editPanel->setEnabled(EditCommand::WriteOut, false);
    writeOutActiveTrack(p);
    p.editPanel->setEnabled(EditCommand::WriteOut, true);
}

void installTrackRemoval(Program& p) {
    QObject::connect(p.editPanel, &EditPanel::cmdDELETEClicked, &p, [&p] { deleteTrackCommand(p); });
    QObject::connect(p.editPanel, &EditPanel::cmdWRITEClicked, &p, [&p] { writeOutCommand(p); });
}

}  // namespace mivola
