#include "gui/disk/WriteOut.h"

#include <cerrno>
#include <cstring>

#include "core/disk/DiskRead.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/Program.h"
#include "platform/Files.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Icon;

namespace {
const QString kNoSuchTrack = QStringLiteral("エラー！　該当ファイルが見つかりません。　　　　");
const QString kKeepExtension = QStringLiteral("拡張子は変更しないで下さい！　　　　");
const QString kWritten = QStringLiteral("書き出しファイル保存 完了！　　　　");
}  // namespace

QString writeOutFilter() {
    return QStringLiteral(
        "対応オーディオファイル (MP3, MID, WAV etc)|*.wav;*.mid;*.rmi;*.mp3;*.rmp;*.mp2;*.mp1;*.mpg;*.aif");
}

void writeOutActiveTrack(Program& p) {
    const int slot = p.disk().slotOfRow(p.disk().activeRow());
    if (slot == 0) {
        MsgBox(p, kNoSuchTrack, Icon::Exclamation);
        return;
    }
    // The name the track came from; it carries that file's extension, which
    // the written file keeps.
    const QString stored = QString::fromStdString(p.disk().entry(slot).sourceName());
    p.editPanel->setScratchText(stored);

    QString target;
    for (;;) {
        platform::FileRequest req;
        req.kind = platform::FileRequest::Kind::Save;
        req.filter = writeOutFilter();
        req.fileName = stored;
        req.askOverwrite = true;
        target = p.modal().fileDialog(req).trimmed();
        if (target.isEmpty()) return;
        // Case counts: a track from a.mp3 is not written as b.MP3.
        if (target.right(4) == stored.right(4)) break;
        MsgBox(p, kKeepExtension, Icon::Exclamation);
        platform::processPendingEvents();
    }

    setBusy(p, true);
    p.player().letGo();

    // Replaced whole through a file beside it: a longer earlier file leaves
    // nothing behind, and a failed copy leaves it as it was. Only regular
    // files are replaced.
    disk::CopyResult r = disk::copyWholeFile(platform::fsPath(p.player().playFilePath()), platform::fsPath(target));
    if (r.status == disk::CopyStatus::NotFound) r.error = disk::SysError::fromErrno(ENOENT, "open play file");
    if (!r.ok()) {
        // The player stays empty: it is given a file again when a track is
        // chosen.
        setBusy(p, false);
        MsgBox(p, QString::number(r.error.number) + QString::fromStdString(r.error.description));
        return;
    }

    setBusy(p, false);
    p.player().handBack();
    MsgBox(p, kWritten, Icon::Information);
}

}  // namespace mivola
