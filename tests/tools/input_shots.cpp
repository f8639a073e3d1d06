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

    S().disk.trackCount = 1;
    S().disk.activeRow = 1;
    S().tracks[1].setOrderNumber(1);
    S().tracks[1].setTitle("夜明けのメロディー");
    S().tracks[1].setArtist("ミヴォラ楽団");
    S().disk.header.setVolumeTitle("ベスト・セレクション ２０２６");
    S().tags[0] = Id3Tag::cleared();
    S().tags[0].setTagMark();
    S().tags[0].setTitle("Morning Song");
    S().tags[0].setArtist("The Players");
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
