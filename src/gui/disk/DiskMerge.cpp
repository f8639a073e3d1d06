#include "gui/disk/DiskMerge.h"

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "core/disk/DiskEdit.h"
#include "gui/shell/EditPanel.h"
#include "platform/Files.h"
#include "platform/Waits.h"
#include "gui/playback/Player.h"

namespace mivola {

using platform::Buttons;
using platform::Icon;

namespace {
const QString kAddedNotFound = QStringLiteral("追加するディスクファイルが見つかりません！　　　　");
const QString kBaseNotFound = QStringLiteral("元になるディスクファイルが見つかりません！　　　　");
const QString kAddedBadMagic = QStringLiteral("ディスクファイル 不正！ <> DSK　　　　");
const QString kAddedEmpty = QStringLiteral("追加ディスクファイルには内容がありません！　　　　");
const QString kTooMany = QStringLiteral("制限曲数オーバー！　 ");
const QString kTooManyEnd = QStringLiteral("１０曲を越えますので追加できません！　　　　");

QString countsQuestion(int base, int added, int total) {
    return QStringLiteral(
               "元になるディスク内のファイル数 ＝ %1\n\n追加するディスク内のファイル数 ＝ %2\n\n"
               "合計 ＝ %3　になります。　続行しますか？　　　　")
        .arg(base)
        .arg(added)
        .arg(total);
}

}  // namespace

void mergeDisk() {
    SharedState& S = P().state;
    const std::string addedPath = platform::fsPath(S.disk.mergePath);
    const std::string basePath = platform::fsPath(S.disk.path);
    if (!disk::fileExists(addedPath)) {
        MsgBox(kAddedNotFound, Icon::Exclamation);
        return;
    }
    if (!disk::fileExists(basePath)) {
        MsgBox(kBaseNotFound, Icon::Exclamation);
        return;
    }
    setBusy(true);
    const disk::MergeCheck c = disk::checkMerge(basePath, addedPath, S.disk.header.trackCount());
    // Every end before the rewrite is a quiet one: memory stays untouched.
    switch (c.status) {
        case disk::MergeStatus::Ok:
            platform::showDefaultPointer();
            // The rewrite after the question comes with the merge's window
            // work; until then OK changes nothing either.
            MsgBox(countsQuestion(c.baseCount, c.addedCount, c.total), Icon::Question, Buttons::OkCancel);
            break;
        case disk::MergeStatus::AddedBadMagic:
            MsgBox(kAddedBadMagic, Icon::Critical);
            break;
        case disk::MergeStatus::AddedDamaged:
            platform::showDefaultPointer();
            MsgBox(msg::kBadDisk, Icon::Critical);
            MsgBox(QString::fromStdString(c.problem.what), Icon::Critical);
            break;
        case disk::MergeStatus::AddedEmpty:
            platform::showDefaultPointer();
            MsgBox(kAddedEmpty, Icon::Critical);
            break;
        case disk::MergeStatus::TooManyTracks:
            platform::showDefaultPointer();
            MsgBox(kTooMany + QString::number(c.total) + QStringLiteral("\n\n") + kTooManyEnd,
                   Icon::Critical);
            break;
        case disk::MergeStatus::AddedNotFound:
            MsgBox(kAddedNotFound, Icon::Exclamation);
            break;
        case disk::MergeStatus::BaseNotFound:
            MsgBox(kBaseNotFound, Icon::Exclamation);
            break;
        default:
            platform::showDefaultPointer();
            MsgBox(msg::kErrorHead + QString::number(c.error.number) + QStringLiteral("-") +
                   QString::fromStdString(c.error.description));
            break;
    }
    setBusy(false);
    platform::processPendingEvents();
}

}  // namespace mivola
