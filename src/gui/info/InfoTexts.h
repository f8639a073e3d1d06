/*
 * Holds every text, outer size and colour of the file information window and its tag editor as
 * inline constants, so each file that includes it shares one definition of each. The two functions
 * build texts that depend on a value: channelText turns a channel mode number into its wording,
 * and checkField wraps one of kFieldLabels into the message the commit's check shows for the field
 * that failed.
 */
#pragma once
// The file information window's texts, sizes and colours, exactly as the user
// sees them. Prompts end in full-width blanks, which belong to the text.

#include <QColor>
#include <QString>
#include <array>

namespace mivola::info {

// Outer sizes, frame included: the information only, or with the tag.
inline constexpr int kWidth = 269;
inline constexpr int kShortHeight = 146;
// addTag refuses to run while the window's outer height already equals this, and a failed commit
// of an added tag sets the height back to kShortHeight.
inline constexpr int kTallHeight = 311;

inline const QColor kYellow(255, 255, 0);
inline const QColor kCaptionText(255, 128, 255);
// setLocked gives the five text fields and the genre list this back in view mode and kEditBack in
// edit mode, always with black text.
inline const QColor kLockedBack(192, 192, 192);
inline const QColor kEditBack(255, 255, 192);
inline const QColor kHintBack(255, 255, 192);

inline const QString kCaption = QStringLiteral("ファイル情報");
inline const QString kCaptionHead = QStringLiteral("ファイル情報 * ");
inline const QString kTipQ = QStringLiteral("閉じる／TAG追加");
inline const std::array<QString, 6> kDesignCaptions = {
    QString(),
    QStringLiteral("ファイルサイズ ＝"),
    QStringLiteral("再生時間 ＝"),
    QStringLiteral("サンプルレート ＝"),
    QStringLiteral("ビットレート ＝"),
    QStringLiteral("チャンネル ＝"),
};
inline const QString kMidiFormatCaption = QStringLiteral("フォーマット ＝");
inline const QString kMidiTracksCaption = QStringLiteral("トラック数 ＝");
inline const QString kMidiDivisionCaption = QStringLiteral("分解能 ＝");
inline const QString kTagHead = QStringLiteral("***    ＩＤ３ － ＴＡＧ    ***");
// Indexed like txtS. Each caption ends in a half-width blank, which the labels in kFieldLabels
// lack.
inline const std::array<QString, 6> kFieldCaptions = {
    QStringLiteral("タイトル "), QStringLiteral("アーティスト "), QStringLiteral("アルバム "),
    QStringLiteral("年号 "),     QStringLiteral("ジャンル "),     QStringLiteral("コメント "),
};
// The names the commit's check gives the fields, by field index.
inline const std::array<QString, 6> kFieldLabels = {
    QStringLiteral("タイトル"), QStringLiteral("アーティスト"), QStringLiteral("アルバム"),
    QStringLiteral("年号"),     QStringLiteral("ジャンル"),     QStringLiteral("コメント"),
};
inline const QString kYearHint = QStringLiteral("＜ 半角数字 ４ 桁");
inline const QString kGenreHint = QStringLiteral("   ＜ 選択");
inline const QString kCancel = QStringLiteral("キャンセル");
inline const QString kEdit = QStringLiteral("編集");
inline const QString kCommit = QStringLiteral("更新");
inline const QString kClose = QStringLiteral("閉じる");

inline const QString kWaveKind = QStringLiteral("***  < RIFF >  PCM - WAVE  ***");
inline const QString kRiffMidiKind = QStringLiteral("<RIFF>  MIDI  ");
inline const QString kMidiKind = QStringLiteral("  MIDI  ");
inline const QString kUnknownMidiKind = QStringLiteral(" ？？？？ ");
inline const QString kManyTracks = QStringLiteral("255 トラック 以上");
inline const QString kMono = QStringLiteral("モノラル");
inline const QString kStereo = QStringLiteral("ステレオ");

// Mode 0 is stereo, 1 joint stereo and 2 dual channel; any other value, negative ones included,
// gives the single-channel text, so channelText(7) returns シングル.
inline QString channelText(int mode) {
    switch (mode) {
        case 0:
            return kStereo;
        case 1:
            return QStringLiteral("ジョイントステレオ");
        case 2:
            return QStringLiteral("デュアルチャンネル");
        default:
            return QStringLiteral("シングル");
    }
}

// The opening switch.
inline const QString kNoInfo = QStringLiteral("ファイル情報を取得できません！　　　　");
inline const QString kNoAiffInfo = QStringLiteral("ＡＩＦファイル情報は表示できません！　　　");
inline const QString kOddSingle = QStringLiteral("おはよう？！　　　");
inline const QString kOddTrack = QStringLiteral("こんばんわ？！　　　");
inline const QString kNoAccessWhilePlaying = QStringLiteral("再生中はアクセスできません！　　　　");

// The tag editor.
inline const QString kNoEditWhilePlaying = QStringLiteral("再生中は編集できません！　　　　");
inline const QString kCannotAddTag = QStringLiteral("このファイルには「 ID3-TAG 」を追加できません！　　　　");
inline const QString kNoTagEditWhilePlaying = QStringLiteral("再生中は ID3TAG を編集できません！　　　　");
inline const QString kAskAddTag = QStringLiteral("ID3TAG をファイルに追加します。\n\nよろしいですか？");
// fieldChanged shows this after cutting a text field to 30 bytes, and kYearDigits after cutting a
// year of five or more characters to 4.
inline const QString kOver30Bytes = QStringLiteral("入力は３０バイト以内で！　　　　");
inline const QString kYearDigits = QStringLiteral("入力は半角数字４桁で！　　　　");
inline const QString kDigitsOnly = QStringLiteral("入力は半角数字のみです！　　　　");
inline const QString kChooseFromList = QStringLiteral("右の「▼」一覧から選択して下さい！　　　　");
// The commit shows this while the player plays and leaves edit mode, so the typed changes are
// dropped.
inline const QString kNoCommitWhilePlaying = QStringLiteral("再生中は更新できません！　キャンセルします。　　　　");
inline const QString kAskCommit = QStringLiteral("設定を更新します。　よろしいですか？　　　　");
inline QString checkField(const QString& label) {
    return QStringLiteral("エラー！　「") + label + QStringLiteral("」の設定を確認して下さい。　　　　");
}
inline const QString kBadId = QStringLiteral("ID ディスクファイル 不正！　　　　");
inline const QString kEmptyDisk = QStringLiteral("INCLUDENUM = 0 ディスクファイル 不正！　　　　");
inline const QString kCountMismatch = QStringLiteral("INCLUDENUM<>NUM ディスクファイル 不正！　　　　");
// The disk and single-file writes append the byte they found as a decimal number to this text and
// to the three after it, so a found value of 84 reads as kCheckByte followed by 84.
inline const QString kCheckByte = QStringLiteral("トラブル！ infoSPEC FID-");
inline const QString kTrackNoTag = QStringLiteral("トラブル！ infoSPEC T <> ");
inline const QString kNotMpeg = QStringLiteral("トラブル！ FF <> ");
inline const QString kFileNoTag = QStringLiteral("トラブル！  T <> ");
// Asked only for a disk track whose list row differs from the fields in title or artist; the
// single file's row is always rewritten without asking.
inline const QString kAskListUpdate = QStringLiteral("ディスク・リストを更新しますか　　　　");
inline const QString kTagDone = QStringLiteral("ID3-TAG 更新完了！　　　　");
inline const QString kCancelChanges = QStringLiteral("設定をキャンセルします！　　　　\n\nよろしいですか？");

}  // namespace mivola::info
