#include "gui/disk/TrackAdd.h"

#include <QFileInfo>
#include <optional>

#include "core/disk/DiskEdit.h"
#include "core/util/Util.h"
#include "gui/dialogs/InputDialog.h"
#include "gui/disk/DiskCreate.h"
#include "gui/disk/DiskOpen.h"
#include "gui/playback/Player.h"
#include "gui/shell/DiskWrites.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/WorkingWindow.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::fromUtf8;

namespace {

const QString kNeedBoth = QStringLiteral("追加ファイルとディスクファイルが必要です！　　　　");
const QString kTagQuestion = QStringLiteral(
    "この MP3ファイルには「 ID3-TAG 」がありません。\r\n\r\n"
    "（ディスクファイルに追加してからは、「 ID3-TAG 」を追加出来ません）\r\n\r\n"
    "仮設定 TAG (128 バイト)を追加しますか？");
const QString kAddBusy = QStringLiteral("とらぶる！　ディスクに追加はできません。　　　");
const QString kAddAsk = QStringLiteral("追加ファイルの「タイトル」と「アーティスト」を入力して下さい。　　　　");
const QString kCountDiffers = QStringLiteral("エラー！　INCLUDENUM <> dskINnum");
const QString kDiskMissingHead = QStringLiteral("ディスクファイル 「 ");
const QString kAddedMissingHead = QStringLiteral("追加するファイル 「 ");
const QString kMissingTail = QStringLiteral(" 」 が見つかりません！　　　　");
const QString kAdded = QStringLiteral("ディスクファイルに追加　完了　　　　");

QString summary(Program& p, const InputAnswer& in) {
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("　　******   情報確認   ******　　　　") + br + br +
           QStringLiteral("　　　タイトル名　：　") + in.title + QStringLiteral("　　") + br +
           QStringLiteral("　アーティスト名　：　") + in.artist + br + QStringLiteral("　　　再生タイム　：　") +
           p.single().timeText() + br + QStringLiteral("元のファイル名　：　") + p.single().name() + br + br +
           QStringLiteral("．．．よろしいですか？　　　　") + br;
}

// The failure of an add, named as the add's common exit names it.
void reportAddFailure(Program& p, const disk::AddResult& r) {
    auto error = [&p](int number, const QString& description) { MsgBox(p, msg::errorText(number, description)); };
    switch (r.status) {
        case disk::AddStatus::Ok:
            return;
        case disk::AddStatus::DiskNotFound:
            MsgBox(p, kDiskMissingHead + p.disk().name() + kMissingTail, Icon::Exclamation);
            return;
        case disk::AddStatus::SingleNotFound:
            MsgBox(p, kAddedMissingHead + p.single().name() + kMissingTail, Icon::Exclamation);
            return;
        case disk::AddStatus::BadMagic:
            MsgBox(p, msg::kBadDisk, Icon::Exclamation);
            error(0, QString());
            return;
        case disk::AddStatus::CountMismatch:
            error(0, QString());
            return;
        case disk::AddStatus::SecondsOverflow:
            // The play time does not fit the entry's 16-bit seconds.
            error(6, QStringLiteral("オーバーフローしました。"));
            return;
        case disk::AddStatus::Damaged:
            // The file breaks a rule of the format: appending would build on
            // the damage.
            reportDamagedDisk(p, r.problem);
            return;
        case disk::AddStatus::SingleChanged:
            error(0, QStringLiteral("追加するファイルが読み込み後に変更されました。"));
            return;
        case disk::AddStatus::NegativeDataLength:
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            error(0, QString());
            return;
        case disk::AddStatus::TooLarge:
            error(0, QStringLiteral("ディスクファイルが 2 GiB を越えます。"));
            return;
        case disk::AddStatus::DiskFull:
        case disk::AddStatus::TagNotAllowed:
            // The window never asks for these; the command's own checks
            // come first.
            error(0, QString());
            return;
        case disk::AddStatus::Busy:
            MsgBox(p, msg::diskBusy(p.disk().name()), Icon::Exclamation);
            return;
        case disk::AddStatus::ChangedOutside:
        case disk::AddStatus::IoError:
            error(r.error.number, fromUtf8(r.error.description));
            return;
    }
}

disk::AddInput addInput(Program& p, const InputAnswer& in, bool withTag) {
    disk::AddInput add;
    add.diskPath = platform::fsPath(p.disk().path());
    add.singlePath = platform::fsPath(p.single().path());
    add.header = p.disk().header();
    add.entries = p.disk().entries();
    add.single = p.single().entry();
    add.singleTag = p.single().tag();
    add.title = in.title.toStdString();
    add.artist = in.artist.toStdString();
    add.seconds = p.single().seconds();
    add.provisionalTag = withTag ? disk::ProvisionalTag::Yes : disk::ProvisionalTag::No;
    add.playFilePath = platform::fsPath(p.player().playFilePath());
    return add;
}

// Appends the single file to the disk file. Memory takes the new header,
// entry and tag only when the file holds them, so a failed add leaves
// memory matching the file it failed on. A file that holds the track but
// whose folder could not be flushed is an add done: `unflushed` says what
// failed, for the completion message to tell.
bool writeAddedTrack(Program& p, const InputAnswer& in, bool withTag, disk::SysError& unflushed) {
    if (!QFileInfo::exists(p.disk().path())) {
        MsgBox(p, kDiskMissingHead + p.disk().name() + kMissingTail, Icon::Exclamation);
        return false;
    }
    if (!QFileInfo::exists(p.single().path())) {
        MsgBox(p, kAddedMissingHead + p.single().name() + kMissingTail, Icon::Exclamation);
        return false;
    }

    // The player lets go of the single file before it is read.
    p.player().letGo();
    setBusy(p, true);
    p.workingWindow->showWorking();
    platform::processPendingEvents();

    disk::AddResult r;
    {
        const std::optional<disk::DiskLock> lock = lockDiskForWrite(p, p.disk().path());
        if (!lock) {
            p.workingWindow->hideWorking();
            platform::processPendingEvents();
            setBusy(p, false);
            p.player().handBack();
            return false;
        }
        disk::AddInput add = addInput(p, in, withTag);
        add.expected = p.disk().expectation();
        add.held = &*lock;
        r = disk::addTrack(add);
    }
    if (r.playFileWritten) p.player().setPlayFileMade(true);
    const bool inFile = r.ok() || r.replaced;
    if (inFile) {
        p.single().setEntry(r.single);
        p.disk().appendTrack(r.header, r.slot, r.entry, r.tag);
        p.disk().setSnapshot(r.after);
    }
    p.workingWindow->hideWorking();
    platform::processPendingEvents();
    setBusy(p, false);
    if (r.status == disk::AddStatus::ChangedOutside) {
        // Appending by the directory held in memory would drop what the
        // other writer wrote: the single file stays open, the disk may be
        // read again and the add tried on what it now holds.
        p.player().handBack();
        offerReadingAgain(p);
        return false;
    }
    if (r.replaced && !r.ok() && r.status == disk::AddStatus::IoError)
        unflushed = r.error;
    else if (!r.ok())
        reportAddFailure(p, r);
    // The single file is still the active entry: the player has it back.
    if (!inFile) p.player().handBack();
    return inFile;
}

// Shows the new track in its row, lit, and the disk's new totals; the
// single file is gone from the window and the player has the new track.
void finishAddTrack(Program& p, const InputAnswer& in, const disk::SysError& unflushed) {
    MainWindow& f = *p.mainWindow;
    const QString time = p.single().timeText();
    p.disk().setActiveRow(p.disk().trackCount());
    if (p.disk().full()) p.editPanel->setEnabled(EditCommand::Add, false);
    f.setSingleName(QString());
    f.clearRow(0);
    unlightRow(p, 0);
    const int row = p.disk().activeRow();
    lightRow(p, row);
    f.setRowTitle(row, paddedTitle(in.title));
    f.setRowTime(row, time);
    f.setRowArtist(row, paddedArtist(in.artist));
    f.setDiskLabel(DiskLabel::Time, fromUtf8(util::timeText(p.disk().totalSeconds())));
    f.setDiskLabel(DiskLabel::Size, fromUtf8(util::sizeText(p.disk().header().dataLength())) + QStringLiteral(" Byte"));
    platform::processPendingEvents();

    p.single().forget();
    p.ui().addReady = false;
    p.editPanel->setEnabled(EditCommand::Add, false);
    p.editPanel->setEnabled(EditCommand::Down, false);
    p.ui().adding = AddStage::None;
    f.showFileKind(0);
    p.player().handBack();
    if (unflushed.failed())
        MsgBox(p, msg::doneButNotFlushed(kAdded, unflushed), Icon::Exclamation);
    else
        MsgBox(p, kAdded, Icon::Information);
}

}  // namespace

void askAddTrack(Program& p, bool withTag) {
    if (p.ui().adding != AddStage::None) {
        MsgBox(p, kAddBusy, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kAddAsk, Icon::Information, Buttons::OkCancel) == Answer::Cancel) return;
    if (p.disk().header().trackCount() != p.disk().trackCount()) {
        MsgBox(p, kCountDiffers);
        return;
    }
    p.editPanel->setEnabled(EditCommand::Add, false);

    std::optional<KeptInput> kept;
    std::optional<InputAnswer> in;
    for (;;) {
        p.ui().adding = AddStage::Asking;
        in = showInputDialog(p, InputMode::AddTrack, kept);
        if (!in) {
            cancelCreation(p);
            return;
        }
        if (MsgBox(p, summary(p, *in), Icon::Information, Buttons::OkCancel) == Answer::Ok) break;
        kept = KeptInput{in->title, in->artist};
    }

    p.ui().adding = AddStage::Writing;
    if (p.player().playFileMade()) releasePlayer(p);
    disk::SysError unflushed;
    if (!writeAddedTrack(p, *in, withTag, unflushed)) {
        cancelCreation(p);
        return;
    }
    platform::processPendingEvents();
    finishAddTrack(p, *in, unflushed);
}

void addTrackCommand(Program& p) {
    p.editPanel->focusSink();
    if (p.play().playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    if (p.editState() != EditState::Both) {
        MsgBox(p, kNeedBoth, Icon::Exclamation);
        p.editPanel->setEnabled(EditCommand::Add, false);
        return;
    }
    if (refuseEditOfDamagedDisk(p)) return;
    bool withTag = false;
    if (disk::type::isUntaggedMpeg(p.single().entry().typeCode()))
        withTag = MsgBox(p, kTagQuestion, Icon::Information, Buttons::OkCancel) == Answer::Ok;
    askAddTrack(p, withTag);
}

}  // namespace mivola
