#include "gui/disk/SaveDirectory.h"
#include "platform/Files.h"

#include <algorithm>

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

void saveDirectory(Program& p) {
    SharedState& S = p.state;
    disk::SaveInput in;
    in.diskPath = platform::fsPath(S.disk.path);
    in.header = S.disk.header;
    in.entries = std::span<const disk::TrackEntry>(S.tracks.data() + 1,
                                                 static_cast<std::size_t>(std::clamp(S.disk.trackCount, 0, 10)));
    const disk::SaveResult r = disk::saveDirectory(in);
    switch (r.status) {
        case disk::SaveStatus::Ok:
            S.disk.directoryDirty = false;
            p.mainWindow->setWindowTitle(msg::kTitle);
            return;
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
        case disk::SaveStatus::NoTag:
        case disk::SaveStatus::Damaged:
            // The file breaks a rule of the format (or memory no longer
            // matches it): writing would carry the damage forward. The
            // system's message, then what was found.
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            MsgBox(p, QString::fromStdString(r.status == disk::SaveStatus::Damaged
                                              ? r.problem.what
                                              : "no ID3v1 tag at offset " + std::to_string(r.tagOffset)),
                   Icon::Critical);
            break;
        case disk::SaveStatus::IoError:
            // A failed write is reported, and the changes stay pending.
            MsgBox(p, msg::kErrorHead + QString::number(r.error.number) + QStringLiteral("-") +
                   QString::fromStdString(r.error.description));
            break;
    }
}

}  // namespace mivola
