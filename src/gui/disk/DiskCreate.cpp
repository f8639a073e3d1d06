#include "gui/disk/DiskCreate.h"

#include <optional>

#include "core/disk/DiskEdit.h"
#include "core/util/Util.h"
#include "gui/dialogs/InputDialog.h"
#include "gui/disk/DiskOpen.h"
#include "gui/disk/TrackAdd.h"
#include "gui/icon/DiskIcon.h"
#include "gui/shell/DiskWrites.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::fromUtf8;

namespace {

const QString kCreationBusy = QStringLiteral("とらぶる！　新規ディスク作成不可。　　　　");
const QString kCreationAsk = QStringLiteral(
    "新規ディスクの 「 ボリューム （ タイトル ） 」 と 「 保存するファイル名 」 を入力して下さい。　　　　");
const QString kDiscardQuestion = QStringLiteral("設定を破棄しますか？　　　　");
const QString kDiscarded = QStringLiteral("設定を破棄します。　　　　");
const QString kBadFileName = QStringLiteral("ファイル名が不正です！　設定を破棄します。　　　　");
const QString kBadExtension = QStringLiteral("ファイル拡張子無効 ＝ ");
const QString kCreateFailed = QStringLiteral("CREATE_DISK エラー！　");
const QString kCreated = QStringLiteral("新規 ディスク統合ファイル 作成完了！　　　　");

// The save dialog's filter: every extension a disk file may have.
QString saveFilter() {
    return QStringLiteral(
               "対応ディスク統合ファイル (.DSK, "
               ".D_?)|*.dsk;*.d_a;*.d_b;*.d_c;*.d_d;*.d_e;*.d_f;*.d_g;*.d_h") +
           QStringLiteral(
               ";*.d_i;*.d_j;*.d_k;*.d_l;*.d_m;*.d_n;*.d_o;*.d_p;*.d_q;*.d_r;*.d_s;*.d_t;*.d_u;*.d_v;*.d_w;"
               "*.d_x;*.d_y;*.d_z");
}

// The last four characters in upper case, as the extension checks read
// them: the core's rule, which changes ASCII letters only, so that no
// letter outside A to Z ("ı", "ſ") passes for one.
QString lastFourUpper(const QString& s) { return fromUtf8(util::upperExtension(s.toStdString())); }

// Writes the new disk's header at the open disk's place; false (after its
// message) when the file could not be written. A file in place whose folder
// could not be flushed is a new disk: `unflushed` says what failed, for the
// completion message to tell.
bool createDisk(Program& p, const QString& volume, disk::SysError& unflushed) {
    disk::CreateResult r;
    {
        // Creating over an existing disk replaces it: another writer of
        // that file is waited for like any other.
        bool busy = false;
        const std::optional<disk::DiskLock> lock = lockDiskForWrite(p, p.disk().path(), &busy, &r.error);
        if (!lock) {
            // A folder that cannot hold the lock file cannot hold the disk
            // either: the creation's own failure message says why.
            if (!busy) MsgBox(p, msg::failureText(kCreateFailed, r.error.number, fromUtf8(r.error.description)));
            return false;
        }
        r = disk::createDisk(platform::fsPath(p.disk().path()), volume.toStdString(), nullptr, &*lock);
    }
    // With `replaced` only the flush of the folder failed: the new file is
    // in place, so the disk is open like any other.
    if (r.ok || r.replaced) {
        p.disk().markCreated(r.header);
        p.disk().setSnapshot(r.after);
    }
    if (r.ok) return true;
    if (r.replaced) {
        unflushed = r.error;
        return true;
    }
    MsgBox(p, msg::failureText(kCreateFailed, r.error.number, fromUtf8(r.error.description)));
    return false;
}

// Asks for the place until the user gives one with a disk's extension;
// false when the creation was given up (cancelCreation has run).
bool askNewDiskPlace(Program& p) {
    MainWindow& f = *p.mainWindow;
    p.ui().creating = DiskCreation::Saving;
    for (;;) {
        const std::optional<QString> chosen = askNewDiskPath(p, p.disk().name());
        platform::processPendingEvents();
        if (!chosen) {
            if (MsgBox(p, kDiscardQuestion, Icon::Exclamation, Buttons::OkCancel) == Answer::Ok) {
                cancelCreation(p);
                return false;
            }
            continue;
        }
        p.disk().setPlace(*chosen, fromUtf8(util::shortDisplayName(chosen->toStdString())));
        f.setDiskLabel(DiskLabel::Name, p.disk().name());
        platform::processPendingEvents();
        if (chosen->size() < 4 || chosen->at(chosen->size() - 4) != QLatin1Char('.')) {
            MsgBox(p, kBadFileName, Icon::Information);
            cancelCreation(p);
            return false;
        }
        if (isDiskExtension(*chosen)) return true;
        MsgBox(p, kBadExtension + lastFourUpper(*chosen));
    }
}

// The new disk is written: it is the open one, empty.
void showCreatedDisk(Program& p, const disk::SysError& unflushed) {
    platform::showDefaultPointer();
    p.editPanel->setEnabled(EditCommand::New, true);
    p.ui().creating = DiskCreation::None;
    if (p.single().isOpen()) {
        // The single file is the active entry of the empty disk: it can be
        // added at once.
        p.ui().addReady = true;
        p.editPanel->setEnabled(EditCommand::Add, true);
    }
    showListToggle(p);
    showDiskIcon(p);
    if (!p.player().holdsFile()) p.player().handBack();
    if (unflushed.failed())
        MsgBox(p, msg::doneButNotFlushed(kCreated, unflushed), Icon::Exclamation);
    else
        MsgBox(p, kCreated, Icon::Information);
}

}  // namespace

QString proposedDiskName(const QString& typed) {
    std::string name = typed.toStdString();
    return fromUtf8(util::proposeDiskName(name));
}

bool isDiskExtension(const QString& path) {
    return util::extensionClass(path.toStdString()) == util::ExtClass::Disk;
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

void askNewDisk(Program& p) {
    MainWindow& f = *p.mainWindow;
    if (p.ui().creating != DiskCreation::None) {
        MsgBox(p, kCreationBusy, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kCreationAsk, Icon::Information, Buttons::OkCancel) == Answer::Cancel) return;
    if (!p.ui().listShown) showDiskList(p);

    p.editPanel->setEnabled(EditCommand::New, false);
    p.ui().creating = DiskCreation::Asking;
    const std::optional<InputAnswer> typed = showInputDialog(p, InputMode::NewDisk);
    if (!typed || typed->fileName.isEmpty()) {
        cancelCreation(p);
        return;
    }
    const QString volume = typed->volume;
    p.disk().setPlace(QString(), proposedDiskName(typed->fileName));
    f.setDiskLabel(DiskLabel::Title, volume);
    f.setDiskLabel(DiskLabel::Time, fromUtf8(util::timeText(0)));
    f.setDiskLabel(DiskLabel::Name, p.disk().name());
    f.setDiskLabel(DiskLabel::Size, QStringLiteral("38 Byte"));

    if (!askNewDiskPlace(p)) return;
    p.disk().setOpenedExt(p.disk().path().right(4));
    platform::showHourglass();
    disk::SysError unflushed;
    if (!createDisk(p, volume, unflushed)) {
        MsgBox(p, kDiscarded, Icon::Information);
        cancelCreation(p);
        return;
    }
    showCreatedDisk(p, unflushed);
}

void newDiskCommand(Program& p) {
    p.editPanel->focusSink();
    if (p.play().playing()) {
        MsgBox(p, msg::kStopFirst, Icon::Exclamation);
        return;
    }
    if (p.disk().isOpen() &&
        MsgBox(p, msg::kCloseDiskQuestion, Icon::Question, Buttons::OkCancel) == Answer::Cancel) {
        p.editPanel->focusSink();
        return;
    }
    // The disk left for the new one keeps its pending changes: they are
    // written back before it goes.
    if (!leaveDisk(p)) {
        p.editPanel->focusSink();
        return;
    }
    askNewDisk(p);
}

void cancelCreation(Program& p) {
    if (p.ui().creating != DiskCreation::None) {
        p.mainWindow->clearDiskLabels();
        p.disk().close();
        p.disk().setOpenedExt(QString());
        p.ui().addReady = false;
        p.editPanel->setEnabled(EditCommand::Add, false);
        p.editPanel->setEnabled(EditCommand::New, true);
        p.ui().creating = DiskCreation::None;
    } else if (p.ui().adding != AddStage::None) {
        p.editPanel->setEnabled(EditCommand::Add, true);
        p.ui().adding = AddStage::None;
    }
    // Whatever the creation or the add took from the player goes back to it.
    if (!p.player().holdsFile()) p.player().handBack();
    platform::showDefaultPointer();
    p.mainWindow->setEnabled(true);
    p.editPanel->setEnabled(true);
}

void installDiskCreation(Program& p) {
    QObject::connect(p.editPanel, &EditPanel::cmdNEWClicked, &p, [&p] { newDiskCommand(p); });
    QObject::connect(p.editPanel, &EditPanel::cmdADDClicked, &p, [&p] { addTrackCommand(p); });
}

}  // namespace mivola
