#include "gui/shell/Messages.h"

#include "core/disk/DiskRead.h"
#include "gui/shell/Program.h"

namespace mivola::msg {

QString failureText(const QString& head, int number, const QString& description) {
    return head + QString::number(number) + QStringLiteral("-") + description;
}

QString errorText(int number, const QString& description) { return failureText(kErrorHead, number, description); }

QString errorText(const disk::SysError& error) {
    return errorText(error.number, QString::fromStdString(error.description));
}

QString openingFailed(int number, const QString& description) {
    return errorText(number, description) + QStringLiteral("-pre");
}

QString closingFailed(int number, const QString& description) {
    return errorText(number, description) + QStringLiteral("over");
}

QString describeDamage(const disk::Violation& problem) {
    // The format's rules by their number, as the user can act on them.
    switch (problem.invariant) {
        case 1:
            return QStringLiteral("ファイルの先頭が「DSK」ではありません。");
        case 2:
            return QStringLiteral("曲数とディレクトリの大きさが合いません。");
        case 3:
            return QStringLiteral("データの長さと各曲の大きさの合計が合いません。");
        case 4:
            return QStringLiteral("曲の位置または大きさが正しくありません。");
        case 5:
            return QStringLiteral("ファイルの長さがヘッダーの示す長さと合いません。");
        case 6:
            return QStringLiteral("ディレクトリの項目に印「D」がありません。");
        case 7:
            return QStringLiteral("曲順の番号が正しくありません。");
        case 8:
            return QStringLiteral("曲の先頭バイトがチェックバイトと合いません。");
        case 9:
            return QStringLiteral("MP3 の曲に「ID3-TAG」がありません。");
        default:
            return QStringLiteral("ディスクファイルの内容が正しくありません。");
    }
}

}  // namespace mivola::msg

namespace mivola {

void reportDamagedDisk(Program& p, const disk::Violation& problem) {
    MsgBox(p, msg::kBadDisk, platform::Icon::Critical);
    MsgBox(p, msg::describeDamage(problem), platform::Icon::Critical);
}

}  // namespace mivola
