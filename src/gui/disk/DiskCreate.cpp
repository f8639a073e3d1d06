#include "gui/disk/DiskCreate.h"

#include <QFileInfo>
#include <QPushButton>
#include <optional>

#include "core/disk/DiskEdit.h"
#include "core/util/Util.h"
#include "gui/dialogs/InputDialog.h"
#include "gui/disk/DiskOpen.h"
#include "gui/icon/DiskIcon.h"
#include "gui/playback/Player.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "gui/shell/WorkingWindow.h"
#include "platform/Files.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::fromUtf8;

namespace {

// The save dialog's filter: every extension a disk file may have.
QString saveFilter() {
    return QStringLiteral(
               "対応ディスク統合ファイル (.DSK, "
               ".D_?)|*.dsk;*.d_a;*.d_b;*.d_c;*.d_d;*.d_e;*.d_f;*.d_g;*.d_h") +
           QStringLiteral(
               ";*.d_i;*.d_j;*.d_k;*.d_l;*.d_m;*.d_n;*.d_o;*.d_p;*.d_q;*.d_r;*.d_s;*.d_t;*.d_u;*.d_v;*.d_w;"
               "*.d_x;*.d_y;*.d_z");
}

// Creating a disk.
const QString kCreationBusy = QStringLiteral("とらぶる！　新規ディスク作成不可。　　　　");
const QString kCreationAsk = QStringLiteral(
    "新規ディスクの 「 ボリューム （ タイトル ） 」 と 「 保存するファイル名 」 を入力して下さい。　　　　");
const QString kDiscardQuestion = QStringLiteral("設定を破棄しますか？　　　　");
const QString kDiscarded = QStringLiteral("設定を破棄します。　　　　");
const QString kBadFileName = QStringLiteral("ファイル名が不正です！　設定を破棄します。　　　　");
const QString kBadExtension = QStringLiteral("ファイル拡張子無効 ＝ ");
const QString kCreateFailed = QStringLiteral("CREATE_DISK エラー！　");
const QString kCreated = QStringLiteral("新規 ディスク統合ファイル 作成完了！　　　　");

// Adding the single file.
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

// The last four characters in upper case, as the extension checks read them.
QString lastFourUpper(const QString& s) { return s.right(4).toUpper(); }

bool isLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

void focusPanelSink() { p.editPanel->Command1->setFocus(); }

// ---- a new disk ---------------------------------------------------------

// Writes the new disk's header at DiskPath; false (after its message) when
// the file could not be written.
bool writeNewDisk(Program& p, const QString& volume) {
    SharedState& S = p.state;
    const disk::CreateResult r = disk::createDisk(platform::fsPath(S.disk.path), volume.toStdString());
    if (r.ok || r.replaced) {
        // With `replaced` only the flush of the folder failed: the new file
        // is in place, so the disk is open like any other.
        S.disk.header = r.header;
        if (r.ok) return true;
    }
    MsgBox(p, kCreateFailed + QString::number(r.error.number) + QStringLiteral("-") + fromUtf8(r.error.description));
    return r.replaced;
}

// Asks for the volume title and the file name, then for the place; writes
// the disk and makes it the open one.
void workNew(Program& p) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;
    if (S.ui.creating != DiskCreation::None) {
        MsgBox(p, kCreationBusy, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kCreationAsk, Icon::Information, Buttons::OkCancel) == Answer::Cancel) return;
    if (!S.ui.listShown) showDiskList(p);

    p.editPanel->cmdNEW->setEnabled(false);
    S.ui.creating = DiskCreation::Asking;
    const std::optional<InputAnswer> typed = showInputDialog(p, InputMode::NewDisk);
    if (!typed || typed->fileName.isEmpty()) {
        cancelCreation(p);
        return;
    }
    const QString volume = typed->volume;
    S.disk.name = proposedDiskName(typed->fileName);

    f.lblVOL[0]->setText(volume);
    f.lblVOL[2]->setText(fromUtf8(util::timeText(0)));
    f.lblVOL[1]->setText(S.disk.name);
    f.lblVOL[3]->setText(QStringLiteral("38 Byte"));
    S.disk.totalSeconds = 0;

    S.ui.creating = DiskCreation::Saving;
    for (;;) {
        const std::optional<QString> chosen = askNewDiskPath(p, S.disk.name);
        platform::processPendingEvents();
        if (!chosen) {
            if (MsgBox(p, kDiscardQuestion, Icon::Exclamation, Buttons::OkCancel) == Answer::Ok) {
                cancelCreation(p);
                return;
            }
            continue;
        }
        S.disk.path = *chosen;
        S.disk.name = fromUtf8(util::shortDisplayName(chosen->toStdString()));
        f.lblVOL[1]->setText(S.disk.name);
        platform::processPendingEvents();
        if (chosen->size() < 4 || chosen->at(chosen->size() - 4) != QLatin1Char('.')) {
            MsgBox(p, kBadFileName, Icon::Information);
            cancelCreation(p);
            return;
        }
        if (isDiskExtension(*chosen)) break;
        MsgBox(p, kBadExtension + lastFourUpper(*chosen));
    }

    S.disk.openedExt = S.disk.path.right(4);
    platform::showHourglass();
    if (!writeNewDisk(p, volume)) {
        MsgBox(p, kDiscarded, Icon::Information);
        cancelCreation(p);
        return;
    }

    platform::showDefaultPointer();
    p.editPanel->cmdNEW->setEnabled(true);
    S.ui.creating = DiskCreation::None;
    S.disk.open = true;
    S.disk.trackCount = 0;
    S.disk.activeRow = 0;
    S.disk.full = false;
    if (S.single.open) {
        // The single file is the active entry of the empty disk: it can be
        // added at once.
        S.ui.addReady = true;
        p.editPanel->cmdADD->setEnabled(true);
    }
    showListToggle(p);
    showDiskIcon(p);
    if (S.player.source == PlayerSource::Nothing && S.single.open && !S.single.path.isEmpty()) {
        S.player.source = PlayerSource::SingleFile;
        p.ActMovi->setFileName(S.single.path);
    }
    MsgBox(p, kCreated, Icon::Information);
}

// ---- adding the single file ---------------------------------------------

QString summary(Program& p, const InputAnswer& in) {
    const SharedState& S = p.state;
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("　　******   情報確認   ******　　　　") + br + br +
           QStringLiteral("　　　タイトル名　：　") + in.title + QStringLiteral("　　") + br +
           QStringLiteral("　アーティスト名　：　") + in.artist + br + QStringLiteral("　　　再生タイム　：　") +
           S.single.timeText + br + QStringLiteral("元のファイル名　：　") + S.single.name + br + br +
           QStringLiteral("．．．よろしいですか？　　　　") + br;
}

// The failure of an add, named as the add's common exit names it.
void reportAddFailure(Program& p, const disk::AddResult& r) {
    const SharedState& S = p.state;
    auto error = [](int number, const QString& description) {
        MsgBox(p, msg::kErrorHead + QString::number(number) + QStringLiteral("-") + description);
    };
    switch (r.status) {
        case disk::AddStatus::Ok:
            return;
        case disk::AddStatus::DiskNotFound:
            MsgBox(p, kDiskMissingHead + S.disk.name + kMissingTail, Icon::Exclamation);
            return;
        case disk::AddStatus::SingleNotFound:
            MsgBox(p, kAddedMissingHead + S.single.name + kMissingTail, Icon::Exclamation);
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
            // the damage. The system's message, then what was found.
            MsgBox(p, msg::kBadDisk, Icon::Critical);
            MsgBox(p, fromUtf8(r.problem.what), Icon::Critical);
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
        case disk::AddStatus::IoError:
            error(r.error.number, fromUtf8(r.error.description));
            return;
    }
}

// Appends the single file to the disk file. Memory takes the new header,
// entry and tag only when the file holds them, so a failed add leaves
// memory matching the file it failed on.
bool writeAdd(Program& p, const InputAnswer& in, bool withTag) {
    SharedState& S = p.state;
    if (!QFileInfo::exists(S.disk.path)) {
        MsgBox(p, kDiskMissingHead + S.disk.name + kMissingTail, Icon::Exclamation);
        return false;
    }
    if (!QFileInfo::exists(S.single.path)) {
        MsgBox(p, kAddedMissingHead + S.single.name + kMissingTail, Icon::Exclamation);
        return false;
    }

    // The player lets go of the single file before it is read.
    S.player.source = PlayerSource::Nothing;
    p.ActMovi->setFileName(QString());
    platform::processPendingEvents();

    setBusy(p, true);
    p.workingWindow->showWorking();
    platform::processPendingEvents();

    disk::AddInput add;
    add.diskPath = platform::fsPath(S.disk.path);
    add.singlePath = platform::fsPath(S.single.path);
    add.header = S.disk.header;
    add.entries = std::span<const disk::TrackEntry>(S.tracks.data() + 1, static_cast<std::size_t>(S.disk.trackCount));
    add.single = S.tracks[0];
    add.singleTag = S.tags[0];
    add.title = in.title.toStdString();
    add.artist = in.artist.toStdString();
    add.seconds = S.single.seconds;
    add.provisionalTag = withTag ? disk::ProvisionalTag::Yes : disk::ProvisionalTag::No;
    add.playFilePath = platform::fsPath(S.player.playFilePath);
    const disk::AddResult r = disk::addTrack(add);

    if (r.playFileWritten) S.player.playFileMade = true;
    const bool inFile = r.ok() || r.replaced;
    if (inFile) {
        S.disk.trackCount = r.slot;
        S.disk.header = r.header;
        S.tracks[0] = r.single;
        S.tracks[static_cast<std::size_t>(r.slot)] = r.entry;
        S.tags[static_cast<std::size_t>(r.slot)] = r.tag;
    }
    p.workingWindow->hideWorking();
    platform::processPendingEvents();
    setBusy(p, false);
    if (!r.ok()) reportAddFailure(p, r);
    if (!inFile) {
        // The single file is still the active entry: the player has it back.
        S.player.source = PlayerSource::SingleFile;
        p.ActMovi->setFileName(S.single.path);
    }
    return inFile;
}

// Shows the new track in its row, lit, and the disk's new totals.
void afterAdd(Program& p, const InputAnswer& in) {
    SharedState& S = p.state;
    MainWindow& f = *p.mainWindow;
    S.single.path.clear();
    f.lblADD->clear();
    f.lblDSKt[0]->clear();
    f.lblDSKm[0]->clear();
    f.lblDSKa[0]->clear();
    unlightRow(p, 0);
    const auto row = static_cast<std::size_t>(S.disk.activeRow);
    lightRow(p, S.disk.activeRow);
    f.lblDSKt[row]->setText(in.title + QStringLiteral("  "));
    f.lblDSKm[row]->setText(S.single.timeText);
    f.lblDSKa[row]->setText(QStringLiteral("  ") + in.artist);
    S.disk.totalSeconds += S.tracks[static_cast<std::size_t>(S.disk.trackCount)].seconds();
    f.lblVOL[2]->setText(fromUtf8(util::timeText(S.disk.totalSeconds)));
    f.lblVOL[3]->setText(fromUtf8(util::sizeText(S.disk.header.dataLength())) + QStringLiteral(" Byte"));
}

void workAdd(Program& p, bool withTag) {
    SharedState& S = p.state;
    if (S.ui.adding != AddStage::None) {
        MsgBox(p, kAddBusy, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kAddAsk, Icon::Information, Buttons::OkCancel) == Answer::Cancel) return;
    if (S.disk.header.trackCount() != S.disk.trackCount) {
        MsgBox(p, kCountDiffers);
        return;
    }
    p.editPanel->cmdADD->setEnabled(false);

    std::optional<KeptInput> kept;
    std::optional<InputAnswer> in;
    for (;;) {
        S.ui.adding = AddStage::Asking;
        in = showInputDialog(p, InputMode::AddTrack, kept);
        if (!in) {
            cancelCreation(p);
            return;
        }
        if (MsgBox(p, summary(p, *in), Icon::Information, Buttons::OkCancel) == Answer::Ok) break;
        kept = KeptInput{in->title, in->artist};
    }

    S.ui.adding = AddStage::Writing;
    if (S.player.playFileMade) releasePlayer(p);
    if (!writeAdd(p, *in, withTag)) {
        cancelCreation(p);
        return;
    }

    platform::processPendingEvents();
    S.disk.activeRow = static_cast<std::int16_t>(S.disk.trackCount);
    if (S.disk.trackCount > 9) {
        S.disk.full = true;
        p.editPanel->cmdADD->setEnabled(false);
    }
    afterAdd(p, *in);
    platform::processPendingEvents();

    S.single.open = false;
    S.disk.open = true;
    S.ui.addReady = false;
    p.editPanel->cmdADD->setEnabled(false);
    p.editPanel->cmdDOWN->setEnabled(false);
    S.ui.adding = AddStage::None;
    p.mainWindow->imgFILE->setPicture(p.mainWindow->imgP[0]);

    S.player.source = PlayerSource::PlayFile;
    p.ActMovi->setFileName(S.player.playFilePath);
    platform::processPendingEvents();
    MsgBox(p, kAdded, Icon::Information);
}

}  // namespace

QString proposedDiskName(const QString& typed) {
    const QString t = lastFourUpper(typed);
    const QString stem = typed.left(typed.size() - 4);
    if (typed.size() >= 4 && t == QStringLiteral(".DSK")) return stem + QStringLiteral(".dsk");
    if (typed.size() >= 4 && t.startsWith(QStringLiteral(".D_"))) {
        if (isLetter(t.at(3))) return stem + QStringLiteral(".d_") + t.at(3).toLower();
        return stem + QStringLiteral(".dsk");
    }
    return typed + QStringLiteral(".dsk");
}

bool isDiskExtension(const QString& path) {
    const QString t = lastFourUpper(path);
    if (path.size() < 4) return false;
    if (t == QStringLiteral(".DSK")) return true;
    return t.startsWith(QStringLiteral(".D_")) && isLetter(t.at(3));
}

void on_cmdNEW_clicked(Program& p) {
    SharedState& S = p.state;
    focusPanelSink();
    if (S.play.playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    if (S.disk.open) {
        if (MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::OkCancel) == Answer::Cancel) {
            focusPanelSink();
            return;
        }
    }
    // The disk left for the new one keeps its pending changes: they are
    // written back before it goes.
    leaveDisk(p);
    workNew(p);
}

void on_cmdADD_clicked(Program& p) {
    SharedState& S = p.state;
    focusPanelSink();
    if (S.play.playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    if (S.editState() != EditState::Both) {
        MsgBox(p, kNeedBoth, Icon::Exclamation);
        p.editPanel->cmdADD->setEnabled(false);
        return;
    }
    bool withTag = false;
    if (disk::type::isUntaggedMpeg(S.tracks[0].typeCode()))
        withTag = MsgBox(p, kTagQuestion, Icon::Information, Buttons::OkCancel) == Answer::Ok;
    workAdd(p, withTag);
}

void cancelCreation(Program& p) {
    SharedState& S = p.state;
    if (S.ui.creating != DiskCreation::None) {
        for (platform::Label* l : p.mainWindow->lblVOL) l->clear();
        S.disk.header = disk::DiskHeader{};
        S.ui.addReady = false;
        p.editPanel->cmdADD->setEnabled(false);
        S.disk.path.clear();
        S.disk.name.clear();
        S.disk.openedExt.clear();
        p.editPanel->cmdNEW->setEnabled(true);
        S.ui.creating = DiskCreation::None;
    } else if (S.ui.adding != AddStage::None) {
        p.editPanel->cmdADD->setEnabled(true);
        S.ui.adding = AddStage::None;
    }
    platform::showDefaultPointer();
    p.mainWindow->setEnabled(true);
    p.editPanel->setEnabled(true);
}

void installDiskCreation(Program& p) {
    EditPanel& f3 = *p.editPanel;
    QObject::connect(f3.cmdNEW, &QPushButton::clicked, &p, [&p] { on_cmdNEW_clicked(p); });
    QObject::connect(f3.cmdADD, &QPushButton::clicked, &p, [&p] { on_cmdADD_clicked(p); });
}

std::optional<QString> askNewDiskPath(Program& p, const QString& proposedName) {
    platform::FileRequest req;
    req.kind = platform::FileRequest::Kind::Save;
    req.filter = saveFilter();
    req.fileName = proposedName;
    req.askOverwrite = true;
    const QString chosen = p.modal().fileDialog(req);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

}  // namespace mivola
