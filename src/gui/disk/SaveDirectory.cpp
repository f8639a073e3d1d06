#include "gui/disk/SaveDirectory.h"

#include <optional>

#include "gui/disk/DiskOpen.h"
#include "gui/shell/DiskWrites.h"
#include "platform/Files.h"

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "core/disk/DiskEdit.h"
#include "gui/playback/Player.h"

namespace mivola {

using platform::Icon;

namespace {
const QString kBadMagic = QStringLiteral("IDTAG ディスクファイル 不正！　　　　");
const QString kEmptyDisk = QStringLiteral("INCLUDENUM = 0 ディスクファイル 不正！　　　　");
const QString kCountMismatch = QStringLiteral("INCLUDENUM<>NUM ディスクファイル 不正！　　　　");
const QString kNoMarker = QStringLiteral("トラブル！ infoSPEC ID-");
}  // namespace

WriteBack saveDirectory(Program& p, OutsideChange onChange) {
    disk::SaveResult r;
    {
        // The lock is held for the rewrite only, never across a message.
        bool busy = false;
        const std::optional<disk::DiskLock> lock = lockDiskForWrite(p, p.disk().path(), &busy);
        if (!lock) return busy ? WriteBack::Kept : WriteBack::Failed;
        disk::SaveInput in;
        in.diskPath = platform::fsPath(p.disk().path());
        in.header = p.disk().header();
        in.entries = p.disk().entries();
        in.expected = p.disk().expectation();
        in.held = &*lock;
        r = disk::saveDirectory(in);
    }
    switch (r.status) {
        case disk::SaveStatus::Ok:
            p.disk().setSnapshot(r.after);
            p.disk().clearPending();
            return WriteBack::Written;
        case disk::SaveStatus::ChangedOutside:
            if (onChange == OutsideChange::Tell) {
                MsgBox(p, msg::changedOutsideNotice(p.disk().name()), Icon::Exclamation);
                return WriteBack::Kept;
            }
            return offerReadingAgain(p) ? WriteBack::Written : WriteBack::Kept;
        case disk::SaveStatus::Busy:
            MsgBox(p, msg::diskBusy(p.disk().name()), Icon::Exclamation);
            return WriteBack::Kept;
        case disk::SaveStatus::BadMagic:
            MsgBox(p, kBadMagic, Icon::Critical);
            break;
        case disk::SaveStatus::EmptyDisk:
            MsgBox(p, kEmptyDisk, Icon::Critical);
            break;
        case disk::SaveStatus::CountMismatch:
            MsgBox(p, kCountMismatch, Icon::Critical);
            break;
        case disk::SaveStatus::NoDirectoryMarker:
            MsgBox(p, kNoMarker + QString::number(r.byteFound), Icon::Critical);
            break;
        case disk::SaveStatus::DirectoryMisplaced:
            // The file is longer or shorter than its header says: writing
            // the directory where the end points would overwrite track data.
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            break;
        case disk::SaveStatus::NoTag: {
            // A tagged track whose tag is not where its entry puts it.
            const int slot = r.tagSlot >= 1 && r.tagSlot <= p.disk().trackCount() ? r.tagSlot : 0;
            const int type = slot != 0 ? p.disk().entry(slot).typeCode() : 0;
            reportDamagedDisk(p, disk::makeViolation(disk::Problem::TagMissing, r.tagSlot, type, r.byteFound,
                                                     r.tagOffset));
            break;
        }
        case disk::SaveStatus::Damaged:
            // The file breaks a rule of the format (or memory no longer
            // matches it): writing would carry the damage forward.
            reportDamagedDisk(p, r.problem);
            break;
        case disk::SaveStatus::IoError:
            // A failed write is reported, and the changes stay pending.
            MsgBox(p, msg::errorText(r.error));
            break;
    }
    return WriteBack::Failed;
}

}  // namespace mivola
