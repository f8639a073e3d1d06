#include "gui/dialogs/LabelEdits.h"

#include <algorithm>

#include "gui/dialogs/InputDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"

namespace mivola {

namespace {
const QString kAskVolumeChange =
    QStringLiteral("ディスクファイルのボリューム（タイトル）を変更します。　　　　");
const QString kAskTagToo = QStringLiteral("変更を「 ID3TAG 」に反映させますか？　　　　");

// The caption tells that memory holds changes the disk file has not received.

// Tracks whose tag record in TagTable mirrors the tag at the track's end.
bool hasCopiedTag(int typeCode) { return typeCode >= 60 && typeCode <= 67; }

// The tag record of `slot` takes the entry's title and artist byte for byte;
// only the record in memory: the file information window shows it and its
// tag editor writes it.
void copyTextsToTag(Program& p, int slot) {
    const disk::TrackEntry& entry = p.disk().entry(slot);
    disk::Id3Tag tag = p.disk().tag(slot);
    std::ranges::copy(entry.titleField(), tag.titleField().begin());
    std::ranges::copy(entry.artistField(), tag.artistField().begin());
    p.disk().setTag(slot, tag);
}
}  // namespace

void editVolumeTitle(Program& p) {
    if (!p.disk().isOpen()) return;
    if (p.play().playing()) {
        MsgBox(p, msg::kNoSelectWhilePlaying, platform::Icon::Exclamation);
        return;
    }
    if (refuseEditOfDamagedDisk(p)) return;
    if (MsgBox(p, kAskVolumeChange, platform::Icon::Information, platform::Buttons::OkCancel) !=
        platform::Answer::Ok)
        return;

    const std::optional<InputAnswer> answer = showInputDialog(p, InputMode::VolumeTitle);
    if (!answer) return;
    MainWindow& f = *p.mainWindow;
    if (trimBlanks(answer->volume) == trimBlanks(f.diskLabel(DiskLabel::Title))) return;

    // The dialog keeps the title within the field's 30 bytes.
    p.disk().setVolumeTitle(answer->volume.toStdString());
    f.setDiskLabel(DiskLabel::Title, answer->volume);
}

void editTrackTexts(Program& p, int row) {
    if (row < 1 || row > p.disk().trackCount() || row != p.disk().activeRow()) return;
    if (refuseEditOfDamagedDisk(p)) return;

    const std::optional<InputAnswer> answer = showInputDialog(p, InputMode::TrackLabels);
    if (!answer) return;
    MainWindow& f = *p.mainWindow;
    if (trimBlanks(f.rowTitle(row)) == trimBlanks(answer->title) &&
        trimBlanks(f.rowArtist(row)) == trimBlanks(answer->artist))
        return;

    const int slot = p.disk().slotOfRow(row);
    if (slot == 0) return;  // the active track always has a slot; a damaged table changes nothing

    p.disk().setTrackTexts(slot, answer->title.toStdString(), answer->artist.toStdString());
    f.setRowTitle(row, paddedTitle(answer->title));
    f.setRowArtist(row, paddedArtist(answer->artist));

    if (hasCopiedTag(p.disk().entry(slot).typeCode()) &&
        MsgBox(p, kAskTagToo, platform::Icon::Question, platform::Buttons::OkCancel) == platform::Answer::Ok)
        copyTextsToTag(p, slot);
}

void installLabelEdits(Program& p) {
    QObject::connect(p.mainWindow, &MainWindow::lblVOLPressed, &p, [&p](int index, Qt::MouseButton button) {
        if (index == 0 && button == Qt::RightButton) editVolumeTitle(p);
    });
}

}  // namespace mivola
