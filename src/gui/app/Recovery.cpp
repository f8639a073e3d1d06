/*
 * Keeps and reports changes that could not be written into the disk as the program ended.
 * keepUnwrittenChanges appends a plain-text record to dsk.rcv in the play file's folder: a
 * heading, the time, the disk path, the reasons, the volume title, and each slot's order, title
 * and artist. At the next start, reportKeptChanges renames that file to a time-stamped name and
 * tells the user where it is. Both take the path from recoveryFilePath.
 */
#include "gui/app/Recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "gui/shell/Program.h"
#include "platform/Controls.h"

namespace mivola {

namespace {

const QString kRecoveryName = QStringLiteral("dsk.rcv");
const QString kHeading = QStringLiteral("ミヴォラ：終了時にディスクファイルへ書き込めなかった変更");
const QString kKeptNotice = QStringLiteral(
    "前回の終了時に、ディスクファイルへ書き込めなかった変更があります。　　　　\n\n"
    "変更の内容は次のファイルに残しました（ディスクファイルには反映していません）：\n");

QString quoted(const std::string& utf8) {
    return QStringLiteral("「") + platform::fromUtf8(utf8) + QStringLiteral("」");
}

}  // namespace

QString recoveryFilePath(const Program& p) {
    return QFileInfo(p.player().playFilePath()).dir().filePath(kRecoveryName);
}

bool keepUnwrittenChanges(Program& p, const QStringList& reasons) {
    const OpenDisk& disk = p.disk();
    // Appended: the changes of an earlier end that nobody has read yet
    // stay. Like the play file, it is never written through a symbolic link.
    const int fd = ::open(QFile::encodeName(recoveryFilePath(p)).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A false result leaves the changes pending; the callers in Shutdown.cpp clear them only on
    // true.
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QTextStream out(&file);
    out << kHeading << '\n';
    out << QStringLiteral("日時：") << QDateTime::currentDateTime().toString(Qt::ISODate) << '\n';
    out << QStringLiteral("ディスクファイル：") << disk.path() << '\n';
    for (const QString& reason : reasons) out << QStringLiteral("理由：") << reason.trimmed() << '\n';
    out << QStringLiteral("ボリューム（タイトル）：") << quoted(disk.header().volumeTitle()) << '\n';
    for (int slot = 1; slot <= disk.trackCount(); ++slot) {
        const disk::TrackEntry& e = disk.entry(slot);
        out << QStringLiteral("スロット ") << slot << QStringLiteral("：順番 ") << int{e.orderNumber()}
            << QStringLiteral("　タイトル") << quoted(e.title()) << QStringLiteral("　アーティスト")
            << quoted(e.artist()) << '\n';
    }
    out << '\n';
    out.flush();
    // The program ends right after: the text must outlive it.
    return out.status() == QTextStream::Ok && file.flush() && ::fsync(fd) == 0;
}

void reportKeptChanges(Program& p) {
    const QString kept = recoveryFilePath(p);
    if (!QFileInfo::exists(kept)) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString named = QFileInfo(kept).dir().filePath(QStringLiteral("mivola-recovery-%1.txt").arg(stamp));
    // After the rename the next start no longer finds dsk.rcv, so each record is announced once.
    // If the rename fails, the old path is shown instead.
    const QString shown = QFile::rename(kept, named) ? named : kept;
    MsgBox(p, kKeptNotice + shown, platform::Icon::Exclamation);
}

}  // namespace mivola
