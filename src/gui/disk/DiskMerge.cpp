/*
 * Merges another disk file into the open one after checking both files and asking the user.
 * mergeDisk first runs disk::checkMerge against the track count held in memory and shows any
 * refusal through reportRefusal. It then asks with the base, added and total counts, and only
 * after an OK rewrites the file under a write lock through disk::mergeDisk. The rewrite is given
 * the header and entries held in memory, the added header found by the check, and the disk's
 * expectation. Whenever a file was put in place, the disk is read again so the window shows what
 * the file now holds.
 */
#include "gui/disk/DiskMerge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "core/disk/DiskEdit.h"
#include "gui/disk/DiskDelete.h"
#include "gui/disk/DiskOpen.h"
#include "gui/shell/DiskWrites.h"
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
const QString kAddedNotFound = QStringLiteral("追加するディスクファイルが見つかりません！　　　　");
const QString kBaseNotFound = QStringLiteral("元になるディスクファイルが見つかりません！　　　　");
const QString kAddedBadMagic = QStringLiteral("ディスクファイル 不正！ <> DSK　　　　");
const QString kAddedEmpty = QStringLiteral("追加ディスクファイルには内容がありません！　　　　");
const QString kTooMany = QStringLiteral("制限曲数オーバー！　 ");
const QString kTooManyEnd = QStringLiteral("１０曲を越えますので追加できません！　　　　");
const QString kAddedNoDirectory = QStringLiteral("ディスクファイル 不正！ <> D　　　　");
const QString kAddedTagMissing = QStringLiteral("トラブル！　ID3-TAG <> T　　　　");
const QString kAddedFirstByte = QStringLiteral("トラブル！　ADDディスクファイル読み込み　　　　");
const QString kMerged = QStringLiteral("現在のディスクに 選択ディスク 追加完了！");

// Fills the three counts in order: for example base 3, added 4 and total 7 give a question naming
// 3, 4 and 7.
QString countsQuestion(int base, int added, int total) {
    return QStringLiteral(
               "元になるディスク内のファイル数 ＝ %1\n\n追加するディスク内のファイル数 ＝ %2\n\n"
               "合計 ＝ %3　になります。　続行しますか？　　　　")
        .arg(base)
        .arg(added)
        .arg(total);
}

// The refusals of both halves; the checks before the question and the
// rewrite share the ones about the added disk's header.
void reportRefusal(Program& p, disk::MergeStatus status, int total, const disk::MergeResult* r,
                   const disk::MergeCheck* c) {
    // Serves both halves: the check passes only c, the rewrite only r, so each case takes its
    // details from whichever pointer is set.
    switch (status) {
        case disk::MergeStatus::AddedNotFound:
            MsgBox(p, kAddedNotFound, Icon::Exclamation);
            break;
        case disk::MergeStatus::BaseNotFound:
            MsgBox(p, kBaseNotFound, Icon::Exclamation);
            break;
        case disk::MergeStatus::AddedBadMagic:
            MsgBox(p, kAddedBadMagic, Icon::Critical);
            break;
        case disk::MergeStatus::AddedEmpty:
            MsgBox(p, kAddedEmpty, Icon::Critical);
            break;
        case disk::MergeStatus::TooManyTracks:
            MsgBox(p, kTooMany + QString::number(total) + QStringLiteral("\n\n") + kTooManyEnd, Icon::Critical);
            break;
        case disk::MergeStatus::AddedDamaged:
        case disk::MergeStatus::Damaged:
            // A damaged base or added disk is described by the problem that the reporting half
            // found.
            reportDamagedDisk(p, r ? r->problem : c->problem);
            break;
        case disk::MergeStatus::AddedNoDirectory:
            MsgBox(p, kAddedNoDirectory, Icon::Critical);
            break;
        case disk::MergeStatus::AddedTruncated:
        case disk::MergeStatus::NegativeDataLength:
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            break;
        case disk::MergeStatus::AddedTagMissing:
            // Only a rewrite result names the failing slot; a refusal from the check shows 0.
            MsgBox(p, kAddedTagMissing + QString::number(r ? r->failedSlot : 0), Icon::Critical);
            break;
        case disk::MergeStatus::AddedFirstByte:
            MsgBox(p, kAddedFirstByte, Icon::Critical);
            break;
        case disk::MergeStatus::BaseBadMagic:
            MsgBox(p, msg::kBadDisk, Icon::Exclamation);
            break;
        case disk::MergeStatus::TooLarge:
            // TooLarge carries no system error, so one is built from EFBIG to give the usual error
            // text.
            MsgBox(p, msg::errorText(disk::SysError::fromErrno(EFBIG, "merge")));
            break;
        case disk::MergeStatus::Busy:
            MsgBox(p, msg::diskBusy(p.disk().name()), Icon::Exclamation);
            break;
        case disk::MergeStatus::ChangedOutside:
        case disk::MergeStatus::IoError:
            MsgBox(p, msg::errorText(r ? r->error : c->error));
            break;
        case disk::MergeStatus::Ok:
            break;
    }
}

}  // namespace

void mergeDisk(Program& p, const QString& addedDisk) {
    const std::string addedPath = platform::fsPath(addedDisk);
    const std::string basePath = platform::fsPath(p.disk().path());
    // Both files are checked before setBusy, so these returns leave nothing to undo.
    if (!disk::fileExists(addedPath)) {
        MsgBox(p, kAddedNotFound, Icon::Exclamation);
        return;
    }
    if (!disk::fileExists(basePath)) {
        MsgBox(p, kBaseNotFound, Icon::Exclamation);
        return;
    }
    setBusy(p, true);
    // The check compares against the track count of the header in memory, not a fresh read of the
    // base file.
    const disk::MergeCheck c = disk::checkMerge(basePath, addedPath, p.disk().header().trackCount());
    // Every end before the rewrite is a quiet one: memory stays untouched.
    platform::showDefaultPointer();
    if (!c.ok()) {
        reportRefusal(p, c.status, c.total, nullptr, &c);
        setBusy(p, false);
        platform::processPendingEvents();
        return;
    }
    // Anything but OK ends here as quietly as a refusal: nothing has been written and memory is
    // untouched.
    if (MsgBox(p, countsQuestion(c.baseCount, c.addedCount, c.total), Icon::Question, Buttons::OkCancel) !=
        Answer::Ok) {
        setBusy(p, false);
        platform::processPendingEvents();
        return;
    }

    platform::showHourglass();
    p.workingWindow->showWorking();
    platform::processPendingEvents();

    disk::MergeResult r;
    {
        // The lock object lives only in this block, so it has ended before any readDiskAgain
        // below. A failed lock returns without a message of its own here.
        const std::optional<disk::DiskLock> lock = lockDiskForWrite(p, p.disk().path());
        if (!lock) {
            p.workingWindow->hideWorking();
            platform::showDefaultPointer();
            setBusy(p, false);
            return;
        }
        disk::MergeInput in;
        in.basePath = basePath;
        in.addedPath = addedPath;
        in.header = p.disk().header();
        in.entries = p.disk().entries();
        // The rewrite reuses the added header the check read, so it works from the same header the
        // check examined.
        in.addedHeader = c.addedHeader;
        // With the expectation, disk::mergeDisk can tell that another writer changed the file and
        // answer ChangedOutside instead of merging.
        in.expected = p.disk().expectation();
        in.held = &*lock;
        r = disk::mergeDisk(in);
    }

    if (r.status == disk::MergeStatus::ChangedOutside) {
        // Merging by the directory held in memory would point the added
        // tracks at another writer's bytes.
        p.workingWindow->hideWorking();
        platform::showDefaultPointer();
        setBusy(p, false);
        platform::processPendingEvents();
        offerReadingAgain(p);
        return;
    }
    if (!r.ok()) {
        p.workingWindow->hideWorking();
        // The total from the check is passed on, so a TooManyTracks refusal from the rewrite shows
        // the same count the question did.
        reportRefusal(p, r.status, c.total, &r, nullptr);
        if (r.replaced) {
            // Only the flush of the folder failed: the merged file is in
            // place, and the disk is shown as the file now holds it.
            readDiskAgain(p);
        } else {
            // Nothing was written: the disk stays open as it was, its
            // pending changes with it, and the player keeps its file.
            platform::processPendingEvents();
        }
        setBusy(p, false);
        return;
    }

    // On success the merged file is read again, replacing the directory held in memory before the
    // completion message.
    readDiskAgain(p);
    setBusy(p, false);
    p.workingWindow->hideWorking();
    platform::processPendingEvents();
    MsgBox(p, kMerged);
}

}  // namespace mivola
