// A picture of the input dialog in each of its four modes, with a disk's
// texts filled in, saved as input-<mode>.png in the folder MIVOLA_INPUT_SHOTS
// names. Run by scripts/input-shots; pictures to look at, not a test.
#include <gtest/gtest.h>

#include <QPushButton>
#include <utility>

#include "../ui/inputdialog_support.h"

using namespace mivola;
using namespace mivola::test;

namespace {

// As the input dialog's tests set the shared state for each mode.
enum class Mode { NewDisk, Add, TrackLabel, Volume };

void setMode(SharedState& S, Mode m) {
    S.NewDiskState = m == Mode::NewDisk ? 1 : 0;
    S.InputMode = m == Mode::Add ? 1 : m == Mode::TrackLabel ? 10 : m == Mode::Volume ? 20 : 0;
}

}  // namespace

TEST_F(InputDialogTest, Screenshots) {
    const QString dir = qEnvironmentVariable("MIVOLA_INPUT_SHOTS");

    S().dskINnum = 1;
    S().ActiveTrack = 1;
    S().TrackTable[1].setOrderNumber(1);
    S().TrackTable[1].setTitle("夜明けのメロディー");
    S().TrackTable[1].setArtist("ミヴォラ楽団");
    S().Header.setVolumeTitle("ベスト・セレクション ２０２６");
    S().TagTable[0] = Id3Tag::cleared();
    S().TagTable[0].setTagMark();
    S().TagTable[0].setTitle("Morning Song");
    S().TagTable[0].setArtist("The Players");
    const std::pair<Mode, const char*> shots[] = {{Mode::NewDisk, "newdisk"},
                                                  {Mode::Add, "add"},
                                                  {Mode::TrackLabel, "label"},
                                                  {Mode::Volume, "volume"}};
    for (const auto& [mode, name] : shots) {
        setMode(S(), mode);
        open([&, name = name, mode = mode](Form4& f) {
            if (mode == Mode::NewDisk) {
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
