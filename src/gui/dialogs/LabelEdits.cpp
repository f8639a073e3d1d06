#include "gui/dialogs/LabelEdits.h"

#include <algorithm>
#include <span>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/dialogs/InputDialog.h"
#include "core/disk/DiskRead.h"

namespace mivola {

namespace {
const QString kAskVolumeChange =
    QStringLiteral("ディスクファイルのボリューム（タイトル）を変更します。　　　　");
const QString kAskTagToo = QStringLiteral("変更を「 ID3TAG 」に反映させますか？　　　　");

void markDirectoryDirty() {
    P().S.DirectoryDirty = true;
    P().mainWindow->setWindowTitle(msg::kDirtyTitle);
}

// Tracks whose tag record in TagTable mirrors the tag at the track's end.
bool hasCopiedTag(int typeCode) { return typeCode >= 60 && typeCode <= 67; }
}  // namespace

void on_lblVOL_pressed(int index, Qt::MouseButton button) {
    Program& p = P();
    SharedState& S = p.S;
    if (index != 0 || button != Qt::RightButton || !S.DiskOpen) return;
    if (S.Playing) {
        MsgBox(msg::kNoSelectWhilePlaying, platform::Icon::Exclamation);
        return;
    }
    if (MsgBox(kAskVolumeChange, platform::Icon::Information, platform::Buttons::OkCancel) !=
        platform::Answer::Ok)
        return;

    S.InputMode = 20;
    showInputDialog();
    S.InputMode = 0;
    if (S.Cancelled) {
        S.Cancelled = false;
        return;
    }
    if (trimBlanks(S.InputTitle) == trimBlanks(p.mainWindow->lblVOL[0]->text())) return;

    markDirectoryDirty();
    // The dialog keeps the title within the field's 30 bytes.
    S.Header.setVolumeTitle(S.InputTitle.toStdString());
    p.mainWindow->lblVOL[0]->setText(S.InputTitle);
}

void editTrackLabel(int row) {
    Program& p = P();
    SharedState& S = p.S;
    const int count = std::clamp(S.dskINnum, 0, disk::kMaxTracks);
    if (row < 1 || row > count || row != S.ActiveTrack) return;

    S.InputMode = 10;
    showInputDialog();
    S.InputMode = 0;
    if (S.Cancelled) {
        S.Cancelled = false;
        return;
    }
    MainWindow& f = *p.mainWindow;
    if (trimBlanks(f.lblDSKt[row]->text()) == trimBlanks(S.InputTitle) &&
        trimBlanks(f.lblDSKa[row]->text()) == trimBlanks(S.InputArtist))
        return;

    const int slot =
        disk::slotOfOrder(std::span(S.TrackTable).subspan(1, static_cast<std::size_t>(count)), S.ActiveTrack);
    if (slot == 0) return;  // the active track always has a slot; a damaged table changes nothing
    TrackEntry& entry = S.TrackTable[static_cast<std::size_t>(slot)];

    markDirectoryDirty();
    entry.setTitle(S.InputTitle.toStdString());
    entry.setArtist(S.InputArtist.toStdString());
    f.lblDSKt[row]->setText(S.InputTitle + QStringLiteral("  "));
    f.lblDSKa[row]->setText(QStringLiteral("  ") + S.InputArtist);

    if (hasCopiedTag(entry.typeCode()) &&
        MsgBox(kAskTagToo, platform::Icon::Question, platform::Buttons::OkCancel) == platform::Answer::Ok) {
        // Only the record in memory: the file information window shows it
        // and its tag editor writes it.
        Id3Tag& tag = S.TagTable[static_cast<std::size_t>(slot)];
        const auto title = entry.titleField();
        const auto artist = entry.artistField();
        std::copy(title.begin(), title.end(), tag.titleField().begin());
        std::copy(artist.begin(), artist.end(), tag.artistField().begin());
    }
}

void installLabelEdits(Program& program) {
    QObject::connect(program.mainWindow, &MainWindow::lblVOLPressed, program.mainWindow, &on_lblVOL_pressed);
    program.editTrackLabel = &editTrackLabel;
}

}  // namespace mivola
