// A picture of the input dialog in each of its four modes, with a disk's
// texts filled in, saved as input-<mode>.png in the folder MIVOLA_INPUT_SHOTS
// names. Run by scripts/input-shots; pictures to look at, not a test.
#include <gtest/gtest.h>

#include <QPushButton>
#include <utility>

#include "../ui/inputdialog_support.h"

using namespace mivola;
using namespace mivola::test;

TEST_F(InputDialogTest, Screenshots) {
    const QString dir = qEnvironmentVariable("MIVOLA_INPUT_SHOTS");

    prog->disk().trackCount() = 1;
    prog->disk().activeRow() = 1;
    prog->disk().entry(1).setOrderNumber(1);
    prog->disk().entry(1).setTitle("夜明けのメロディー");
    prog->disk().entry(1).setArtist("ミヴォラ楽団");
    prog->disk().header().setVolumeTitle("ベスト・セレクション ２０２６");
    prog->single().tag() = Id3Tag::cleared();
    prog->single().tag().setTagMark();
    prog->single().tag().setTitle("Morning Song");
    prog->single().tag().setArtist("The Players");
    const std::pair<InputMode, const char*> shots[] = {{InputMode::NewDisk, "newdisk"},
                                                       {InputMode::AddTrack, "add"},
                                                       {InputMode::TrackLabels, "label"},
                                                       {InputMode::VolumeTitle, "volume"}};
    for (const auto& [shotMode, name] : shots) {
        mode = shotMode;
        open([&, name = name](InputDialog& f) {
            if (f.mode() == InputMode::NewDisk) {
                type(f.txtADD, QStringLiteral("新しいディスク"));
                key(f.txtADD, Qt::Key_Return);
                type(f.txtADD_2, QStringLiteral("mydisk"));
            }
            waitUntil([] { return false; }, 200);
            EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/input-%1.png").arg(QLatin1String(name))));
            f.cmdRENEW->click();
        });
    }
}
