// Files dropped on the main window: the checks in their order, the
// classification by extension, the questions of a disk dropped onto an open
// disk, and the drop as the labels receive it from the window system.
#include "gui/files/DragDrop.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "PlayerHarness.h"
#include "core/disk/DiskRead.h"
#include "gui/disk/DiskOpen.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::DropData;
using platform::Icon;

namespace {

// Expected whenever a drop that would otherwise be taken comes from a source that does not offer a
// copy; it is shared by the table cases and the window-system test below.
const QString kCopyRefused = QStringLiteral("エラー！　Drag&Drop　　　　");
const QString kCloseDisk = QStringLiteral("現在のディスクファイルを閉じます。　よろしいですか？　　　　");
const QString kMerge = QStringLiteral(
    "現在のディスクファイルに「選択されたディスクファイルの全曲」を　　　　\n\n追加します。　よろしいですか"
    "？");

// The first field is true only when there are paths, so an empty list reads as a drop that is not
// a file list. The copy flag defaults to true, as from a source that offers a copy.
DropData files(QStringList paths, bool copy = true) { return {!paths.isEmpty(), paths, copy}; }

// Fixture whose helpers write test files, drop them with scripted answers, and collect the
// messages as text and icon pairs.
class DragDrop : public PlayerShellTest {
protected:
    // Writes a short generated wave under `name` and returns its path, so each test drops a real
    // audio file.
    QString wave(const QString& name) { return write(name, fx::wave(fx::Tone{440, 0.3, 0.2, 8000, 1, 8})); }
    // Drops and lets the openings it starts finish.
    void drop(const DropData& d, std::initializer_list<Answer> answers = {}) {
        // Answers are queued before the call because the questions come up inside
        // openDroppedFiles. They are taken in order, one per prompt.
        for (Answer a : answers) modal->answer(a);
        // Goes straight to the drop handler, without the widget events the last two tests send.
        openDroppedFiles(*prog, d);
        // Lets an opening that goes on after openDroppedFiles returns reach its end before the
        // test checks the program.
        waitForPlayer(3000);
    }
    // The messages since the last clear, text and icon.
    std::vector<std::pair<QString, Icon>> seen() {
        std::vector<std::pair<QString, Icon>> out;
        // Every prompt, questions included, must carry the program's title. The result keeps only
        // text and icon so that tables can compare with a plain vector.
        for (const auto& p : modal->prompts()) {
            EXPECT_EQ(p.title, QStringLiteral("ミヴォラ"));
            out.emplace_back(p.text, p.icon);
        }
        return out;
    }
};

// Each case starts with song.wav open as the single file and no disk. After the drop, the expected
// messages alone must have appeared, the same single file must still be open, and no disk and no
// hourglass may be left.
TEST_F(DragDrop, RefusalsComeInTheirOrderAndChangeNothing) {
    const QString song = wave(QStringLiteral("song.wav"));
    const QString other = wave(QStringLiteral("other.wav"));
    drop(files({song}));
    ASSERT_TRUE(prog->single().isOpen());
    // A copy under a name differing only in letter case, dropped at the end to show that the
    // open-file check compares paths case-sensitively.
    const QString sameInOtherCase = path(QStringLiteral("SONG.wav"));
    // QFile::copy does not overwrite, but SONG.wav is new in the test folder.
    QFile::copy(song, sameInOtherCase);

    struct Case {
        const char* what;
        bool playing;
        DropData data;
        std::vector<std::pair<QString, Icon>> messages;
    } cases[] = {
        {"playing comes first, even before two files",
         true,
         files({other, song}),
         {{QStringLiteral("再生中はドラッグ・ドロップできません！　　　"), Icon::Exclamation}}},
        {"two files",
         false,
         files({other, song}),
         {{QStringLiteral("複数のドラッグ・ドラッグは処理できません！　　　"), Icon::Exclamation}}},
        {"text, not a file list", false, DropData{false, {}, true}, {}},
        {"the open single file",
         false,
         files({song}),
         {{QStringLiteral("「 song.wav 」 は現在 既に 開いています！　　　"), Icon::Exclamation}}},
        {"the already-open check comes before the copy check",
         false,
         files({song}, false),
         {{QStringLiteral("「 song.wav 」 は現在 既に 開いています！　　　"), Icon::Exclamation}}},
        {"an audio file from a source that only moves",
         false,
         files({other}, false),
         {{kCopyRefused, Icon::Exclamation}}},
        {".d_1",
         false,
         files({path(QStringLiteral("x.d_1"))}),
         {{QStringLiteral("ファイル形式が適切ではありません！　　　　.D_1"), Icon::Exclamation}}},
        {".dsx, refused before the copy check",
         false,
         files({path(QStringLiteral("x.dsx"))}, false),
         {{QStringLiteral("ファイル形式が適切ではありません！　　　　.DSX"), Icon::Exclamation}}},
        {".mpeg: the last four characters",
         false,
         files({path(QStringLiteral("x.mpeg"))}),
         {{QStringLiteral("ファイル形式が適切ではありません！　　　　MPEG"), Icon::Exclamation}}},
        {"a disk from a source that only moves",
         false,
         files({writeDisk(QStringLiteral("m.dsk"), tracks(1))}, false),
         {{kCopyRefused, Icon::Exclamation}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this case's prompts are compared.
        modal->clear();
        // Marks playback as running, so the playing refusal is checked ahead of the two-file
        // refusal.
        if (c.playing) prog->play().started();
        // Queues one OK per expected message, so every message box shown is answered.
        oks(static_cast<int>(c.messages.size()));
        drop(c.data);
        // Called in every case, so a case that started playback leaves the next one idle.
        prog->play().stopped();
        EXPECT_EQ(seen(), c.messages);
        // The single file is still song.wav after every refusal, so nothing was half opened.
        EXPECT_EQ(prog->single().path(), song);
        EXPECT_TRUE(prog->single().isOpen());
        EXPECT_FALSE(prog->disk().isOpen());
        EXPECT_FALSE(platform::hourglassShown());
    }

    // The same path in other letters is another file, and opens.
    modal->clear();
    // The same song under other letters passes the open-file check and replaces song.wav as the
    // single file, with no message.
    drop(files({sameInOtherCase}));
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(prog->single().path(), sameInOtherCase);
    // The add label shows the new file name as written, in capitals.
    EXPECT_EQ(label(f1(), "lblADD")->text(), QStringLiteral("SONG.wav"));
}

// An .Mp3 and a .d_q with mixed-case extensions both open, each into its own slot.
TEST_F(DragDrop, AudioAndDiskExtensionsOpenWhateverTheirCase) {
    const QString song = write(QStringLiteral("tune.Mp3"), fx::mpegFrames({2, 128, 44100, false, 0.3}));
    drop(files({song}));
    EXPECT_TRUE(prog->single().isOpen());
    EXPECT_EQ(prog->single().path(), song);
    EXPECT_EQ(prog->player().source(), PlayerSource::SingleFile);
    EXPECT_EQ(prog->player().player().fileName(), song);

    // A two-track disk file. The drop is classified by its extension, whatever its letter case.
    const QString disk = writeDisk(QStringLiteral("box.d_q"), tracks(2));
    drop(files({disk}));
    EXPECT_TRUE(prog->disk().isOpen());
    EXPECT_EQ(prog->disk().path(), disk);
    EXPECT_EQ(prog->disk().name(), QStringLiteral("box.d_q"));
    // The disk keeps its extension in the case it was dropped with, here lower case.
    EXPECT_EQ(prog->disk().openedExt(), QStringLiteral(".d_q")) << "as dropped, case unchanged";
    EXPECT_EQ(prog->disk().trackCount(), 2);
    // After the disk opens, the player's file holds the bytes of the disk's first track.
    EXPECT_EQ(playFile(), tracks(2)[0].bytes);
    EXPECT_EQ(prog->single().path(), song) << "the single file stays beside the disk";
    EXPECT_TRUE(modal->prompts().empty());
    EXPECT_FALSE(platform::hourglassShown());
}

// An .mp3 that is 64 zero bytes passes the extension check but fails to open. It takes the open
// single file down with it, yet shows no message of its own.
TEST_F(DragDrop, AnUnrecognisedAudioFileClosesTheSingleFileWithoutOpeningItself) {
    const QString song = wave(QStringLiteral("good.wav"));
    drop(files({song}));
    ASSERT_TRUE(prog->single().isOpen());
    const QString junk = write(QStringLiteral("junk.mp3"), fx::Bytes(64, 0));
    // Called without the waiting of drop(), and nothing is answered, because no prompt is
    // expected.
    openDroppedFiles(*prog, files({junk}));
    EXPECT_TRUE(modal->prompts().empty()) << "the drop has no message of its own";
    EXPECT_FALSE(prog->single().isOpen());
    EXPECT_TRUE(prog->single().path().isEmpty());
    EXPECT_TRUE(label(f1(), "lblADD")->text().isEmpty());
    EXPECT_FALSE(platform::hourglassShown());
}

// Walks the answers to the two questions for a disk dropped on an open disk: No, Cancel then
// Cancel, Cancel then OK from a move-only source, Cancel then OK then Cancel at the counts, and
// finally Yes.
TEST_F(DragDrop, ADiskDroppedOnAnOpenDiskAsksAndTakesTheChosenRoad) {
    const QString first = writeDisk(QStringLiteral("first.dsk"), tracks(3));
    const QString second = writeDisk(QStringLiteral("second.dsk"), tracks(2));
    drop(files({first}));
    ASSERT_EQ(prog->disk().path(), first);
    // Leaves a title change pending on the open disk. The declined drops must not write it, and
    // Yes must write it before replacing the disk.
    prog->disk().setVolumeTitle("改題");
    const auto firstBytes = disktest::readFile(first.toStdString());

    // No keeps the disk; Cancel then Cancel does nothing.
    modal->clear();
    drop(files({second}), {Answer::No});
    // No ends after one question, while Cancel leads to the merge question. That gives three
    // prompts in all: close, close, merge.
    drop(files({second}), {Answer::Cancel, Answer::Cancel});
    EXPECT_EQ(seen(),
              (std::vector<std::pair<QString, Icon>>{
                  {kCloseDisk, Icon::Question}, {kCloseDisk, Icon::Question}, {kMerge, Icon::Question}}));
    EXPECT_EQ(modal->prompts()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(modal->prompts()[2].buttons, Buttons::OkCancel);
    EXPECT_EQ(prog->disk().path(), first);
    // The pending title was not written by No or Cancel.
    EXPECT_EQ(disktest::readFile(first.toStdString()), firstBytes);

    // Cancel then OK from a source that only moves: asked first, then
    // refused before any merge (no counts question).
    modal->clear();
    // Three answers: Cancel to closing, OK to merging, and OK for the refusal message that
    // follows, since the source will not copy.
    drop(files({second}, false), {Answer::Cancel, Answer::Ok, Answer::Ok});
    EXPECT_EQ(seen(), (std::vector<std::pair<QString, Icon>>{
                          {kCloseDisk, Icon::Question},
                          {kMerge, Icon::Question},
                          {QStringLiteral("エラー！「ファイル読み込み」ボタンから再試行して下さい。　　　　"),
                           Icon::Exclamation}}));

    // Cancel then OK merges: the merge takes the dropped disk, whose two
    // tracks its counts question names.
    modal->clear();
    // Cancel at the counts question ends the merge. The counts are 3 tracks on the open disk plus
    // 2 on the dropped one, 3 + 2 = 5.
    drop(files({second}), {Answer::Cancel, Answer::Ok, Answer::Cancel});
    // seen() is read again on the next line. Each call re-reads all prompts and checks the title
    // again.
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_EQ(seen().back(),
              std::make_pair(QStringLiteral("元になるディスク内のファイル数 ＝ 3\n\n追加するディスク内のファイル数 ＝ 2"
                                            "\n\n合計 ＝ 5　になります。　続行しますか？　　　　"),
                             Icon::Question));
    EXPECT_EQ(prog->disk().path(), first) << "the open disk stays open";
    modal->clear();

    // Yes opens the dropped disk, and the pending title of the disk it
    // replaces is written, not lost.
    drop(files({second}), {Answer::Yes});
    // Yes replaces the open disk with the dropped one.
    EXPECT_EQ(prog->disk().path(), second);
    EXPECT_EQ(prog->disk().trackCount(), 2);
    // The pending title is written before the old disk goes, so nothing is left pending.
    EXPECT_FALSE(prog->disk().pending());
    // Reads first.dsk back from disk to show that the pending title reached the file.
    const disk::OpenResult written = disk::openDisk(first.toStdString());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.header.volumeTitle(), "改題");
}

// The labels as the window system drives them: only lblADD and lblVOL(0)
// take drops, and a drop is handled once its event has returned.
TEST_F(DragDrop, OnlyTheTwoLabelsTakeDropsAndHandleThemAfterTheEvent) {
    QStringList takers;
    // Collects every child that accepts drops; sorting fixes the order for the comparison.
    for (QWidget* w : f1().findChildren<QWidget*>())
        if (w->acceptDrops()) takers << w->objectName();
    takers.sort();
    // Index 0 of lblVOL carries the object name lblVOL_0.
    EXPECT_EQ(takers, (QStringList{QStringLiteral("lblADD"), QStringLiteral("lblVOL_0")}));
    // The window itself takes no drops, so drops elsewhere on it go nowhere.
    EXPECT_FALSE(f1().acceptDrops());

    const QString song = wave(QStringLiteral("a.wav"));
    const QString disk = writeDisk(QStringLiteral("a.dsk"), tracks(1));
    // The wave goes to the add label and the disk to the first volume label.
    for (auto [label, file] : {std::pair{label(f1(), "lblADD"), song}, std::pair{label(f1(), "lblVOL", 0), disk}}) {
        SCOPED_TRACE(label->objectName().toStdString());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // The enter event must be accepted first, as the window system sends no drop to a widget
        // that refused the drag.
        QDragEnterEvent enter(QPoint(2, 2), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(2, 2), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &e);
        EXPECT_TRUE(e.isAccepted());
        // Copy is answered even though Move is also offered, so the source keeps its original.
        EXPECT_EQ(e.dropAction(), Qt::CopyAction);
        // The drop is handled only after the event has returned, so the test polls until the file
        // shows up in either the single slot or the disk slot.
        waitUntil([&] { return prog->single().path() == file || prog->disk().path() == file; }, 3000);
        waitForPlayer(3000);
    }
    EXPECT_EQ(prog->single().path(), song);
    EXPECT_EQ(prog->disk().path(), disk);
    EXPECT_TRUE(modal->prompts().empty());
}

// A source that offers only a move (or a link) gets no action back, so it
// never deletes its original; the message still says why nothing happened.
TEST_F(DragDrop, AMoveOnlyDropIsAnsweredWithNoActionThenRefused) {
    const QString song = wave(QStringLiteral("moved.wav"));
    // Move alone, then Link alone: neither offers a copy.
    for (Qt::DropActions actions : {Qt::DropActions(Qt::MoveAction), Qt::DropActions(Qt::LinkAction)}) {
        modal->clear();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(song)});
        // The drag is let in, so that the drop comes and its message can be
        // shown.
        QDragEnterEvent enter(QPoint(2, 2), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label(f1(), "lblADD"), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(2, 2), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label(f1(), "lblADD"), &e);
        // The drop itself is refused and answered with no action. The message comes afterwards.
        EXPECT_FALSE(e.isAccepted());
        EXPECT_EQ(e.dropAction(), Qt::IgnoreAction);
        // Queued after the event because the refusal message appears only once the event has
        // returned; waitUntil polls for it.
        modal->answer(Answer::Ok);
        ASSERT_TRUE(waitUntil([&] { return !modal->prompts().empty(); }, 3000));
        EXPECT_EQ(modal->prompts()[0].text, kCopyRefused);
        EXPECT_FALSE(prog->single().isOpen());
        // With no action answered, the source leaves the original in place.
        EXPECT_TRUE(QFileInfo::exists(song));
    }
}

// The open disk dropped again is named and nothing changes; the same path
// in other letters is another file, which asks before the open disk goes.
TEST_F(DragDrop, TheOpenDiskDroppedAgainIsNamedAndKept) {
    const QString disk = writeDisk(QStringLiteral("open.dsk"), tracks(2));
    drop(files({disk}));
    ASSERT_TRUE(prog->disk().isOpen());
    const auto playing = playFile();
    modal->clear();

    // The OK answers the exclamation that names the disk already open.
    drop(files({disk}), {Answer::Ok});
    EXPECT_EQ(seen(), (std::vector<std::pair<QString, Icon>>{
                          {QStringLiteral("「 open.dsk 」 は現在 既に 開いています！　　　"), Icon::Exclamation}}));
    EXPECT_EQ(prog->disk().path(), disk);
    // The player's file is unchanged, so the open disk's track was not reloaded.
    EXPECT_EQ(playFile(), playing);

    modal->clear();
    const QString otherCase = path(QStringLiteral("OPEN.dsk"));
    QFile::copy(disk, otherCase);
    // The copy under a different case counts as another file, so it reaches the close question. No
    // keeps the open disk.
    drop(files({otherCase}), {Answer::No});
    EXPECT_EQ(seen(), (std::vector<std::pair<QString, Icon>>{{kCloseDisk, Icon::Question}}));
    EXPECT_EQ(prog->disk().path(), disk);
}

}  // namespace
