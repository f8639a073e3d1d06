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

void markDirectoryDirty(Program& p) {
    p.state.disk.directoryDirty = true;
    p.mainWindow->setWindowTitle(msg::kDirtyTitle);
}

// Tracks whose tag record in TagTable mirrors the tag at the track's end.
bool hasCopiedTag(int typeCode) { return typeCode >= 60 && typeCode <= 67; }
}  // namespace

void on_lblVOL_pressed(Program& p, int index, Qt::MouseButton button) {
    SharedState& S = p.state;
    if (index != 0 || button != Qt::RightButton || !S.disk.open) return;
    if (S.play.playing()) {
        MsgBox(p, msg::kNoSelectWhilePlaying, platform::Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kAskVolumeChange, platform::Icon::Information, platform::Buttons::OkCancel) !=
        platform::Answer::Ok)
        return;

    const std::optional<InputAnswer> answer = showInputDialog(p, InputMode::VolumeTitle);
    if (!answer) return;
    if (trimBlanks(answer->volume) == trimBlanks(p.mainWindow->lblVOL[0]->text())) return;

    markDirectoryDirty(p);
    // The dialog keeps the title within the field's 30 bytes.
    S.disk.header.setVolumeTitle(answer->volume.toStdString());
    p.mainWindow->lblVOL[0]->setText(answer->volume);
}

void editTrackLabel(Program& p, int row) {
    SharedState& S = p.state;
    const int count = std::clamp(S.disk.trackCount, 0, disk::kMaxTracks);
    if (row < 1 || row > count || row != S.disk.activeRow) return;

    const std::optional<InputAnswer> answer = showInputDialog(p, InputMode::TrackLabels);
    if (!answer) return;
    MainWindow& f = *p.mainWindow;
    if (trimBlanks(f.lblDSKt[row]->text()) == trimBlanks(answer->title) &&
        trimBlanks(f.lblDSKa[row]->text()) == trimBlanks(answer->artist))
        return;

    const int slot =
        disk::slotOfOrder(std::span(S.tracks).subspan(1, static_cast<std::size_t>(count)), S.disk.activeRow);
    if (slot == 0) return;  // the active track always has a slot; a damaged table changes nothing
    TrackEntry& entry = S.tracks[static_cast<std::size_t>(slot)];

    markDirectoryDirty(p);
    entry.setTitle(answer->title.toStdString());
    entry.setArtist(answer->artist.toStdString());
    f.lblDSKt[row]->setText(answer->title + QStringLiteral("  "));
    f.lblDSKa[row]->setText(QStringLiteral("  ") + answer->artist);

    if (hasCopiedTag(entry.typeCode()) &&
        MsgBox(p, kAskTagToo, platform::Icon::Question, platform::Buttons::OkCancel) == platform::Answer::Ok) {
        // Only the record in memory: the file information window shows it
        // and its tag editor writes it.
        Id3Tag& tag = S.tags[static_cast<std::size_t>(slot)];
        const auto title = entry.titleField();
        const auto artist = entry.artistField();
        std::copy(title.begin(), title.end(), tag.titleField().begin());
        std::copy(artist.begin(), artist.end(), tag.artistField().begin());
    }
}

void installLabelEdits(Program& p) {
    QObject::connect(p.mainWindow, &MainWindow::lblVOLPressed, p.mainWindow, &on_lblVOL_pressed);
    p.editTrackLabel = &editTrackLabel;
}

}  // namespace mivola
