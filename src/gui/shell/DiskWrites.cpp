/*
 * Takes the open disk's write lock for the shell and builds the Japanese messages shown when a
 * write cannot go ahead. lockDiskForWrite tries the lock once without waiting. Only on a Busy
 * answer does it retry every kLockRetryMs under the hourglass until Program::diskLockWait has
 * passed. It then reports the outcome through busy, through error or through a message box.
 */
#include "gui/shell/DiskWrites.h"

#include "gui/shell/Messages.h"
#include "gui/shell/Program.h"
#include "platform/Files.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Icon;

namespace {
// How often a waiting write looks at the lock again.
constexpr int kLockRetryMs = 50;
}  // namespace

std::optional<disk::DiskLock> lockDiskForWrite(Program& p, const QString& path, bool* busy,
                                               disk::SysError* error) {
    const std::string where = platform::fsPath(path);
    // A zero timeout makes acquire answer at once, so a free lock costs neither a wait nor the
    // hourglass.
    disk::LockResult r = disk::DiskLock::acquire(where, std::chrono::milliseconds(0));
    if (r.status == disk::LockStatus::Busy) {
        // Waiting in small steps keeps the windows drawn and the player
        // fed; the hourglass says why nothing answers.
        const bool hourglass = platform::hourglassShown();
        platform::showHourglass();
        // The deadline counts from the first Busy answer; for example, a diskLockWait of 2000 ms
        // allows about 40 retries of 50 ms.
        const std::int64_t deadline = platform::msNow() + p.diskLockWait.count();
        do {
            platform::waitMs(kLockRetryMs);
            r = disk::DiskLock::acquire(where, std::chrono::milliseconds(0));
        } while (r.status == disk::LockStatus::Busy && platform::msNow() < deadline);
        // The pointer is restored only if the hourglass was not already showing, so a caller's own
        // hourglass stays up.
        if (!hourglass) platform::showDefaultPointer();
    }
    // Set from the final status: true only when the wait ran out, false for Ok and for IoError.
    if (busy) *busy = r.status == disk::LockStatus::Busy;
    switch (r.status) {
        case disk::LockStatus::Ok:
            return std::move(r.lock);
        case disk::LockStatus::Busy:
            MsgBox(p, msg::diskBusy(p.disk().name()), Icon::Exclamation);
            return std::nullopt;
        case disk::LockStatus::IoError:
            // Given an error out-parameter, the caller words its own message; without one, the
            // error text is shown here.
            if (error)
                *error = r.error;
            else
                MsgBox(p, msg::errorText(r.error));
            return std::nullopt;
    }
    // Reached for any status the switch does not name.
    return std::nullopt;
}

namespace msg {

QString diskBusy(const QString& diskName) {
    return QStringLiteral("ディスクファイル 「 ") + diskName +
           QStringLiteral(" 」 は\n\nほかのプログラムが書き込み中です！　　　　\n\n"
                          "しばらくしてから、もう一度 お試し下さい。");
}

namespace {
QString changedOutsideHead(const QString& diskName) {
    return QStringLiteral("ディスクファイル 「 ") + diskName +
           QStringLiteral(" 」 は\n\nこのソフトの外で 変更されています！　　　　");
}
}  // namespace

QString changedOutsideQuestion(const QString& diskName, bool changesPending) {
    QString text = changedOutsideHead(diskName) + QStringLiteral("\n\n何も書き込みませんでした。");
    if (changesPending)
        text += QStringLiteral("\nまだ書き込んでいない変更は、読み込み直すと 破棄されます。");
    return text + QStringLiteral("\n\nディスクファイルを 読み込み直しますか？");
}

QString changedOutsideNotice(const QString& diskName) {
    return changedOutsideHead(diskName) + QStringLiteral("\n\n何も書き込みませんでした。");
}

}  // namespace msg

}  // namespace mivola
