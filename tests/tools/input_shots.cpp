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

    disk::DiskHeader header;
    header.setVolumeTitle("ベスト・セレクション ２０２６");
    disk::TrackEntry entry;
    entry.setOrderNumber(1);
    entry.setTitle("夜明けのメロディー");
    entry.setArtist("ミヴォラ楽団");
    holdDisk(header, {entry}, 1, false);
    disk::Id3Tag tag = disk::Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle("Morning Song");
    tag.setArtist("The Players");
    prog->single().setTag(tag);
    const std::pair<InputMode, const char*> shots[] = {{InputMode::NewDisk, "newdisk"},
                                                       {InputMode::AddTrack, "add"},
                                                       {InputMode::TrackLabels, "label"},
                                                       {InputMode::VolumeTitle, "volume"}};
    for (const auto& [shotMode, name] : shots) {
        mode = shotMode;
        open([&, name = name](InputDialog& f) {
            if (f.mode() == InputMode::NewDisk) {
                type(txtADD(f), QStringLiteral("新しいディスク"));
                key(txtADD(f), Qt::Key_Return);
                type(txtADD_2(f), QStringLiteral("mydisk"));
            }
            waitUntil([] { return false; }, 200);
            EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/input-%1.png").arg(QLatin1String(name))));
            cmdRENEW(f)->click();
        });
    }
}
