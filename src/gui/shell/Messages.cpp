/*
 * Builds the shell's user-facing failure and damage texts and shows the damaged-disk messages. The
 * error texts nest: failureText joins head, number and description, errorText fixes the head to
 * kErrorHead, and openingFailed and closingFailed append a suffix to errorText. describeDamage
 * turns each disk::Violation problem into one sentence, filling its slot and numbers in.
 * reportDamagedDisk and refuseEditOfDamagedDisk show those texts through MsgBox.
 */
#include "gui/shell/Messages.h"

#include "core/disk/DiskRead.h"
#include "gui/shell/Program.h"

namespace mivola::msg {

QString failureText(const QString& head, int number, const QString& description) {
    return head + QString::number(number) + QStringLiteral("-") + description;
}

QString errorText(int number, const QString& description) { return failureText(kErrorHead, number, description); }

// Converts the description with fromStdString, which reads it as UTF-8.
QString errorText(const disk::SysError& error) {
    return errorText(error.number, QString::fromStdString(error.description));
}

QString openingFailed(int number, const QString& description) {
    return errorText(number, description) + QStringLiteral("-pre");
}

QString closingFailed(int number, const QString& description) {
    return errorText(number, description) + QStringLiteral("over");
}

QString describeDamage(const disk::Violation& v) {
    using disk::Problem;
    // All four numbers are formatted up front, whichever problem needs them, so each case only
    // picks its markers.
    const QString slot = QString::number(v.slot);
    const QString a = QString::number(v.a), b = QString::number(v.b), c = QString::number(v.c),
                  d = QString::number(v.d);
    // Multi-argument arg fills the lowest-numbered markers in order, so each argument list follows
    // the marker numbers, not their order in the sentence.
    switch (v.problem) {
        case Problem::ShorterThanHeader:
            return QStringLiteral("ファイルの長さが %1 バイトで、ヘッダー（38 バイト）より短くなっています。").arg(a);
        case Problem::BadMagic:
            return QStringLiteral("ファイルの先頭が「DSK」ではありません。");
        case Problem::TooManyTracks:
            return QStringLiteral("曲数（INCLUDENUM）が %1 で、10 を越えています。").arg(a);
        case Problem::NegativeDataLength:
            return QStringLiteral("データの長さが負の値（%1）になっています。").arg(a);
        case Problem::DirectorySize:
            return QStringLiteral("曲数（INCLUDENUM）は %1 ですが、データの後ろに %2 バイトあります。").arg(a, b);
        case Problem::FileSize:
            return QStringLiteral("ファイルの長さが %1 バイトで、38 ＋ %2 ＋ 100 × %3 ＝ %4 バイトと合いません。")
                .arg(a, b, c, d);
        case Problem::DataWithoutEntries:
            return QStringLiteral("曲がないのに、データの長さが %1 バイトあります。").arg(a);
        case Problem::SizesDoNotAddUp:
            return QStringLiteral("データの長さは %1 バイトですが、各曲の大きさの合計は %2 バイトです。").arg(a, b);
        case Problem::NegativeSize:
            return QStringLiteral("%1 番目の曲の大きさが負の値（%2）になっています。").arg(slot, a);
        case Problem::WrongPosition:
            return QStringLiteral("%1 番目の曲の位置が %2 で、%3 であるべきところと違います。").arg(slot, a, b);
        case Problem::NoEntryMarker:
            return QStringLiteral("%1 番目の曲の情報が「D」で始まっていません（%2）。").arg(slot, a);
        case Problem::OrderOutOfRange:
            return QStringLiteral("%1 番目の曲の曲順 %2 が 1 から %3 の範囲にありません。").arg(slot, a, b);
        case Problem::OrderRepeated:
            return QStringLiteral("曲順 %1 が重なっています（%2 番目の曲）。").arg(a, slot);
        case Problem::OrderMissing:
            return QStringLiteral("曲順 %1 の曲がありません。").arg(a);
        case Problem::FirstByteOutside:
            return QStringLiteral("%1 番目の曲の先頭（位置 %2）がファイルの外にあります。").arg(slot, a);
        case Problem::CheckByteMismatch:
            return QStringLiteral("%1 番目の曲のチェックバイトは %2 ですが、先頭のバイトは %3 です。").arg(slot, a, b);
        // arg(slot, a, b, c) puts c at %4, which stands before %3 in this sentence, so the
        // position shows before the byte found.
        case Problem::TagMissing:
            return QStringLiteral("%1 番目の曲（種類 %2）の「ID3-TAG」の位置 %4 に「T」がありません（%3）。")
                .arg(slot, a, b, c);
    }
    // Reached only by a problem value that no case above handles, so the user still gets a general
    // damage message.
    return QStringLiteral("ディスクファイルの内容が正しくありません。");
}

// The completion text comes first, then a blank line and the warning, then the error on its own
// line after the CRLF.
QString doneButNotFlushed(const QString& done, const disk::SysError& error) {
    return done + QStringLiteral(
                      "\r\n\r\nただし、フォルダへの書き込みを確定できませんでした。"
                      "電源が切れると、この変更が失われることがあります。\r\n") +
           errorText(error);
}

}  // namespace mivola::msg

namespace mivola {

// Shows two critical boxes one after the other: the general refusal, then the specific rule that
// was broken.
void reportDamagedDisk(Program& p, const disk::Violation& problem) {
    MsgBox(p, msg::kBadDisk, platform::Icon::Critical);
    MsgBox(p, msg::describeDamage(problem), platform::Icon::Critical);
}

bool refuseEditOfDamagedDisk(Program& p) {
    // A disk with no recorded damage lets the edit go ahead without any message.
    if (!p.disk().damage()) return false;
    reportDamagedDisk(p, *p.disk().damage());
    return true;
}

}  // namespace mivola
