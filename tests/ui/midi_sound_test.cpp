// A MIDI file or a disk's MIDI track that cannot sound for want of a
// soundfont says so, naming the missing file, instead of the player's own
// error; other kinds of file still play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PlayerHarness.h"
#include "media/SoundFont.h"

using namespace mivola;
using namespace mivola::test;
using platform::Icon;

namespace {

class MidiSound : public PlayerShellTest {
protected:
    void SetUp() override {
        PlayerShellTest::SetUp();
        if (const char* v = std::getenv("MIVOLA_SOUNDFONT")) old = v;
        missing = path(QStringLiteral("gone.sf2"));
        ::setenv("MIVOLA_SOUNDFONT", missing.toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        if (old)
            ::setenv("MIVOLA_SOUNDFONT", old->c_str(), 1);
        else
            ::unsetenv("MIVOLA_SOUNDFONT");
        PlayerShellTest::TearDown();
    }
    QString expected() const {
        return QStringLiteral(
                   "MIDI を再生できません！　　　　\n\nMIVOLA_SOUNDFONT "
                   "のサウンドフォントが見つかりません：") +
               missing;
    }

    std::optional<std::string> old;
    QString missing;
};

TEST_F(MidiSound, AMidiFileOrTrackWithoutItsSoundFontSaysWhatIsMissing) {
    // A WAVE file does not need the soundfont. Its opening also has the
    // player's GStreamer up, whose registry tells whether MIDI can sound.
    openSingleAndWait(write(QStringLiteral("t.wav"), track("t").bytes));
    EXPECT_TRUE(modal->prompts().empty());
    if (!media::haveMidiSynth()) GTEST_SKIP() << "needs gstreamer1.0-plugins-bad";

    fx::MidiTune tune;
    tune.noteMillis = 50;
    Track midiTrack;
    midiTrack.bytes = fx::midi(tune);
    midiTrack.type = 30;
    midiTrack.title = "Tune";
    midiTrack.source = "tune.mid";

    struct Road {
        const char* what;
        std::function<void()> open;
    } roads[] = {
        {"a MIDI file", [&] { openAudioFile(*prog, write(QStringLiteral("tune.mid"), fx::midi(tune))); }},
        {"an RMI file", [&] { openAudioFile(*prog, write(QStringLiteral("tune.rmi"), fx::rmi(tune))); }},
        {"a disk's MIDI track",
         [&] { openDiskAsTheDialogDoes(writeDisk(QStringLiteral("m.dsk"), {midiTrack})); }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        modal->clear();
        oks(1);
        r.open();
        ASSERT_TRUE(waitUntil([&] { return !modal->prompts().empty(); }, 10000));
        ASSERT_EQ(modal->messageTexts(), QStringList{expected()});
        EXPECT_EQ(modal->prompts()[0].icon, Icon::Exclamation);
        EXPECT_EQ(modal->prompts()[0].title, QStringLiteral("ミヴォラ"));
        EXPECT_EQ(prog->player().source(), PlayerSource::Nothing);
        EXPECT_FALSE(prog->single().isOpen());
    }
}

}  // namespace
