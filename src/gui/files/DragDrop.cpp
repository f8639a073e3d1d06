#include "gui/files/DragDrop.h"

#include <QTimer>

#include "core/util/Util.h"
#include "gui/disk/DiskMerge.h"
#include "gui/disk/DiskOpen.h"
#include "gui/files/OpenFiles.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kWhilePlaying = QStringLiteral("再生中はドラッグ・ドロップできません！　　　");
const QString kSeveralFiles = QStringLiteral("複数のドラッグ・ドラッグは処理できません！　　　");
const QString kAlreadyOpenHead = QStringLiteral("「 ");
const QString kAlreadyOpenTail = QStringLiteral(" 」 は現在 既に 開いています！　　　");
const QString kCopyRefused = QStringLiteral("エラー！　Drag&Drop　　　　");
const QString kBadType = QStringLiteral("ファイル形式が適切ではありません！　　　　");
const QString kMergeCopyRefused =
    QStringLiteral("エラー！「ファイル読み込み」ボタンから再試行して下さい。　　　　");

// The last four characters of the dropped path, as dropped.
QString lastFour(const QString& path) { return path.right(4); }

}  // namespace

void openDroppedFiles(Program& p, const platform::DropData& data) {
    if (p.play().playing()) {
        MsgBox(p, kWhilePlaying, Icon::Exclamation);
        return;
    }
    if (data.files.size() >= 2) {
        MsgBox(p, kSeveralFiles, Icon::Exclamation);
        return;
    }
    if (!data.hasFiles || data.files.isEmpty()) return;
    const QString dropped = data.files.front();

    if (dropped == p.single().path()) {
        MsgBox(p, kAlreadyOpenHead + p.single().name() + kAlreadyOpenTail, Icon::Exclamation);
        return;
    }
    // A disk that failed to open is not open: it may be dropped again.
    if (p.disk().isOpen() && dropped == p.disk().path()) {
        MsgBox(p, kAlreadyOpenHead + p.disk().name() + kAlreadyOpenTail, Icon::Exclamation);
        return;
    }

    switch (util::extensionClass(dropped.toStdString())) {
        case util::ExtClass::Audio:
            if (!data.copyAllowed) {
                MsgBox(p, kCopyRefused, Icon::Exclamation);
                return;
            }
            openDroppedSingle(p, dropped);
            platform::processPendingEvents();
            return;
        case util::ExtClass::Invalid:
            MsgBox(p, kBadType + QString::fromStdString(util::upperExtension(dropped.toStdString())),
                   Icon::Exclamation);
            return;
        case util::ExtClass::Disk:
            break;
    }

    if (p.disk().isOpen()) {
        const Answer a = MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::YesNoCancel);
        if (a == Answer::No) return;
        if (a == Answer::Cancel) {
            // The third answer keeps the open disk and offers to add the
            // dropped disk's tracks to it.
            if (MsgBox(p, msg::kMergeAllQuestion, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
            if (!data.copyAllowed) {
                MsgBox(p, kMergeCopyRefused, Icon::Exclamation);
                return;
            }
            mergeDisk(p, dropped);
            return;
        }
    }
    p.disk().setOpenedExt(lastFour(dropped));
    if (!data.copyAllowed) {
        MsgBox(p, kCopyRefused, Icon::Exclamation);
        return;
    }
    openDroppedDisk(p, dropped);
    platform::processPendingEvents();
}

void openDroppedSingle(Program& p, const QString& path) {
    platform::showHourglass();
    closeSingleFile(p);
    openAudioFile(p, path);
}

void openDroppedDisk(Program& p, const QString& path) {
    platform::showHourglass();
    // Pending changes of the disk being replaced are written first, as
    // closing it does; they are not dropped with it.
    if (!leaveDisk(p)) {
        platform::showDefaultPointer();
        return;
    }
    openDiskFile(p, path);
}

void installDragDrop(Program& p) {
    // The drop event returns (and the file manager learns that the drop was
    // taken) before the handler asks its questions.
    // Only lblVOL(0) takes drops, so the label's index says nothing more.
    const auto later = [&p](const platform::DropData& d) {
        QTimer::singleShot(0, &p, [&p, d] { openDroppedFiles(p, d); });
    };
    QObject::connect(p.mainWindow, &MainWindow::lblADDDropped, &p, later);
    QObject::connect(p.mainWindow, &MainWindow::lblVOLDropped, &p,
                     [later](int, const platform::DropData& d) { later(d); });
}

}  // namespace mivola
