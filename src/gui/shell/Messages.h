#pragma once
// The application shell's texts, exactly as the user sees them. Prompts end
// in full-width blanks, which belong to the text.

#include <QString>

namespace mivola::disk {
struct SysError;
struct Violation;
}  // namespace mivola::disk

namespace mivola {
class Program;
}  // namespace mivola

namespace mivola::msg {

inline const QString kTitle = QStringLiteral("ミヴォラ");
inline const QString kDirtyTitle = QStringLiteral("ミヴォラ　＜更新＞");
inline const QString kFatalTitle = QStringLiteral("エラー＝強制終了！");

inline const QString kAlreadyRunning = QStringLiteral("「 Mivola ミヴォラ」は既に起動しています！　　　");
inline const QString kRegionDataFailed = QStringLiteral("リージョンデータ読み込み失敗！　　　　");
inline const QString kSplashFailed = QStringLiteral("スプラッシュ作成失敗！　　　　");
inline const QString kLeftoverPlayFile =
    QStringLiteral("エラー！\n\nソフトのフォルダに前回のテンポラリファイルが残っています。");
inline const QString kFileNotFound = QStringLiteral("ファイルが見つかりません！　　　");


// Messages several procedures of the main window show.
inline const QString kBadDisk = QStringLiteral("ディスクファイル 不正！　　　　");
inline const QString kDiskNotFound = QStringLiteral("ディスクファイルが見つかりません！　　　　");
inline const QString kNoSelectWhilePlaying = QStringLiteral("再生中は選択できません！　　　　");
// Asked before the open disk is closed, by the pop-up menu and before
// another disk is opened in its place.
inline const QString kCloseDiskQuestion =
    QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　");
inline const QString kErrorHead = QStringLiteral("エラー！　");
// A routine's failure named by its fixed tag, then the failure's number
// and description: head number "-" description.
QString failureText(const QString& head, int number, const QString& description);
// The routines' common failure message: "エラー！　" number "-" description.
QString errorText(int number, const QString& description);
QString errorText(const disk::SysError& error);
// The first failed step of the opening and of the closing sequence, reported
// at their ends: the common failure message, then "-pre" or "over".
QString openingFailed(int number, const QString& description);
QString closingFailed(int number, const QString& description);
// A change that reached the disk file, whose folder could not be flushed
// afterwards: the completion message, then what failed, in one message.
QString doneButNotFlushed(const QString& done, const disk::SysError& error);
// What is wrong with a damaged disk, in the user's words: the rule the file
// breaks and where.
QString describeDamage(const disk::Violation& problem);
// Every command that changes what is open or what a disk holds waits for
// the player to stop.
inline const QString kStopFirst = QStringLiteral("再生を停止して下さい！　　　　");
// The third answer to kCloseDiskQuestion (Cancel) offers to merge instead:
// asked by the open dialog and by dropping a disk file.
inline const QString kMergeAllQuestion = QStringLiteral(
    "現在のディスクファイルに「選択されたディスクファイルの全曲」を　　　　\n\n"
    "追加します。　よろしいですか？");

// The main window.
inline const QString kOpenButton = QStringLiteral("≪  ファイル読み込み");
inline const QString kEditButton = QStringLiteral("  編集  ≫");
inline const QString kEndButton = QStringLiteral("ソフト終了");
inline const QString kListHeading = QStringLiteral("ディスク ：  タイトル  ／ アーティスト");
inline const QString kTipFile = QStringLiteral("ファイル情報／閉じる");
inline const QString kTipActive = QStringLiteral("アクティブ");
inline const QString kTipRow = QStringLiteral("アクティブ／タイトル編集");
inline const QString kTipPlayer = QStringLiteral("再生PS／コントロール");
inline const QString kTipVolume = QStringLiteral("　／タイトル編集");
inline const QString kTipAuto[3] = {QStringLiteral("AUTO／リピート"), QStringLiteral("解除／リピート"),
                                    QStringLiteral("　解除　")};
inline const QString kTipClose = QStringLiteral("　閉じる　");
inline const QString kTipOpen = QStringLiteral("　開く　");
inline const QString kMenuDiskClose = QStringLiteral("ディスクファイルを閉じる");
inline const QString kMenuIconEdit = QStringLiteral("関連づけアイコン登録");
inline const QString kMenuRefresh = QStringLiteral("リフレッシュ(アイコン更新)");

// The edit panel.
inline const QString kPanelCaption = QStringLiteral("編集");
inline const QString kNewDisk = QStringLiteral("新規ディスク作成");
inline const QString kAddToDisk = QStringLiteral("ディスクに追加");
inline const QString kShowList = QStringLiteral("ディスク表示 ▽");
inline const QString kHideList = QStringLiteral("ディスク非表示 △");
inline const QString kMoveUp = QStringLiteral("▲上に移動");
inline const QString kWriteOut = QStringLiteral("書出");
inline const QString kMoveDown = QStringLiteral("▼下に移動");
inline const QString kDelete = QStringLiteral("削除");
inline const QString kClosePanel = QStringLiteral("．．．閉じる");
inline const QString kFileInfo = QStringLiteral("ファイル情報");

}  // namespace mivola::msg

namespace mivola {
// A damaged disk refused: the system's message "ディスクファイル 不正！", then
// what was found, both critical.
void reportDamagedDisk(Program& p, const disk::Violation& problem);
// An edit of a disk whose damage the opening found is refused at once, with
// the damaged-disk messages: true when it was refused.
bool refuseEditOfDamagedDisk(Program& p);
}  // namespace mivola
