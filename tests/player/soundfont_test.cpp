// Where MIDI's soundfont comes from, and what the player does with the
// choice: the variable, the settings file and the folders in scratch places,
// then MIDI files played through the real player with a soundfont the
// variable names, one it names that is missing, and no synthesizer at all.
#include "media/SoundFont.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/AudioFixtures.h"
#include "../support/TempDir.h"
#include "../support/Wait.h"
#include "gui/playback/MidiSound.h"
#include "media/MediaPlayer.h"

namespace fs = std::filesystem;
namespace fx = mivola::fixtures;
using mivola::media::MediaPlayer;
using mivola::media::SoundFontChoice;
using mivola::media::SoundFontPlaces;
using From = SoundFontChoice::From;

namespace {

constexpr char kInstalledFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Creates any missing parent folders, then writes the text with a truncating stream, so a second
// call replaces the file's text rather than adding to it; the lookup test uses it both for fake
// soundfonts and for the settings file.
void touch(const fs::path& p, const std::string& text = "sfbk") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is read before anything is changed, so the destructor can restore it; a
    // nullopt value unsets the variable for the scope.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // An old_ left empty means the variable was unset before, so it is unset again rather than set
    // to an empty string. Nested guards on one name unwind correctly because locals are destroyed
    // in reverse order.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// One tree of fake fonts serves every case. In sf2, ".hidden.sf2" sorts before "Alpha.SF2" by byte
// value, so the expected Alpha.SF2 shows that hidden names, and names without a soundfont
// extension such as notes.txt, are passed over.
TEST(SoundFontLookup, TheVariableThenTheSettingsThenTheFolders) {
    fx::TempDir tmp;
    const fs::path root = tmp.path();
    // The folder named empty exists and holds nothing; root / "missing" is never created, so the
    // last case covers both kinds of empty folder.
    const fs::path sf2 = root / "sf2", sf3 = root / "sf3", empty = root / "empty", home = root / "home";
    fs::create_directories(empty);
    touch(sf2 / "zeta.sf2");
    touch(sf2 / "Alpha.SF2");
    touch(sf2 / "notes.txt");
    touch(sf2 / ".hidden.sf2");
    touch(sf3 / "FluidR3_GM.sf3");
    touch(root / "mine.sf2");
    touch(home / "fonts/h.sf2");
    touch(root / "conf/rel.sf2");
    // The settings file sits in root/conf beside rel.sf2, so the relative setting "rel.sf2" is
    // expected to resolve to root/conf/rel.sf2.
    const std::string conf = (root / "conf/mivola.conf").string();

    // A nullopt variable means it is unset. A found of false with a non-empty path means the
    // lookup stopped at the named place even though no file is there.
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::optional<std::string> settings;  // the settings file's text; nullopt: no file
        std::vector<fs::path> folders;
        From from;
        std::string path;
        bool found;
    } cases[] = {
        {"the variable wins",
         (root / "mine.sf2").string(),
         "soundfont=" + (sf2 / "zeta.sf2").string(),
         {sf3},
         From::Variable,
         (root / "mine.sf2").string(),
         true},
        {"a missing file the variable names is not passed over",
         (root / "gone.sf2").string(),
         std::nullopt,
         {sf2},
         From::Variable,
         (root / "gone.sf2").string(),
         false},
        {"the variable naming a folder is no soundfont",
         root.string(),
         std::nullopt,
         {sf2},
         From::Variable,
         root.string(),
         false},
        {"the settings' soundfont line",
         std::nullopt,
         "# mine\nsoundfont=" + (root / "mine.sf2").string() + "\n",
         {sf2},
         From::Settings,
         (root / "mine.sf2").string(),
         true},
        {"in the [General] group, quoted, blanks around",
         std::nullopt,
         "[General]\n  soundfont = \"" + (root / "mine.sf2").string() + "\"\n",
         {sf2},
         From::Settings,
         (root / "mine.sf2").string(),
         true},
        {"another group's soundfont is not ours",
         std::nullopt,
         "[Other]\nsoundfont=/x.sf2\n",
         {sf2},
         From::Folder,
         (sf2 / "Alpha.SF2").string(),
         true},
        {"a home-relative path",
         std::nullopt,
         "soundfont=~/fonts/h.sf2",
         {},
         From::Settings,
         (home / "fonts/h.sf2").string(),
         true},
        {"a relative path is the settings folder's",
         std::nullopt,
         "soundfont=rel.sf2",
         {},
         From::Settings,
         (root / "conf/rel.sf2").string(),
         true},
        {"a missing file the settings name",
         std::nullopt,
         "soundfont=/nowhere/x.sf2",
         {sf2},
         From::Settings,
         "/nowhere/x.sf2",
         false},
        {"an empty setting falls through",
         std::nullopt,
         "soundfont=\n",
         {sf3},
         From::Folder,
         (sf3 / "FluidR3_GM.sf3").string(),
         true},
        {"a known General MIDI set before the alphabet, in any folder",
         std::nullopt,
         std::nullopt,
         {sf2, sf3},
         From::Folder,
         (sf3 / "FluidR3_GM.sf3").string(),
         true},
        {"otherwise alphabetical, either case of extension",
         std::nullopt,
         std::nullopt,
         {empty, sf2},
         From::Folder,
         (sf2 / "Alpha.SF2").string(),
         true},
        {"nothing anywhere", std::nullopt, std::nullopt, {empty, root / "missing"}, From::Nowhere, "", false},
    };
    // The settings file is removed before each case, so a case with no settings never sees the
    // previous case's file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(conf);
        if (c.settings) touch(conf, *c.settings);
        // The third field is what "~" expands to: "~/fonts/h.sf2" is expected to become
        // home/fonts/h.sf2. The folders start empty and are filled from the case in order, because
        // the order matters to the expected choice.
        SoundFontPlaces places{c.variable, conf, home.string(), {}};
        for (const auto& f : c.folders) places.folders.push_back(f.string());
        const SoundFontChoice got = mivola::media::findSoundFont(places);
        EXPECT_EQ(got.from, c.from);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.found, c.found);
    }
}

// Reads the real process environment; the ScopedEnv guards restore MIVOLA_SOUNDFONT, HOME and
// XDG_CONFIG_HOME when the test ends.
TEST(SoundFontLookup, ThePlacesOfTheProcess) {
    const ScopedEnv font("MIVOLA_SOUNDFONT", "/a/b.sf2");
    const ScopedEnv home("HOME", "/home/u");
    {
        // An absolute XDG_CONFIG_HOME is used as given: "/cfg" is expected to yield
        // "/cfg/mivola/mivola.conf".
        const ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        const SoundFontPlaces p = mivola::media::soundFontPlaces();
        EXPECT_EQ(p.variable, std::optional<std::string>("/a/b.sf2"));
        EXPECT_EQ(p.settingsFile, "/cfg/mivola/mivola.conf");
        EXPECT_EQ(p.folders, (std::vector<std::string>{"/usr/share/sounds/sf2", "/usr/share/sounds/sf3",
                                                       "/usr/share/soundfonts"}));
    }
    // An unset or relative XDG_CONFIG_HOME means ~/.config; an empty
    // variable is no choice.
    for (const std::optional<std::string>& config :
         {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        // This guard is declared before the one below, so it is destroyed after it, and both
        // variables are back to their outer values before the next iteration.
        const ScopedEnv c("XDG_CONFIG_HOME", config);
        const ScopedEnv empty("MIVOLA_SOUNDFONT", "");
        const SoundFontPlaces p = mivola::media::soundFontPlaces();
        EXPECT_EQ(p.settingsFile, "/home/u/.config/mivola/mivola.conf");
        EXPECT_FALSE(p.variable.has_value());
    }
}

// Passes the settings path in explicitly, so the expected messages do not depend on the
// environment. A working synth with a found font gives an empty string; every other case starts
// with head.
TEST(SoundFontLookup, TheMessageNamesWhatIsMissing) {
    const QString conf = QStringLiteral("/home/u/.config/mivola/mivola.conf");
    const QString head = QStringLiteral("MIDI を再生できません！　　　　\n\n");
    const QString noSynth = QStringLiteral(
        "GStreamer の FluidSynth エレメント（fluiddec）がありません。gstreamer1.0-plugins-bad "
        "を入れて下さい。");
    const QString noFont = QStringLiteral(
        "サウンドフォントが見つかりません。timgm6mb-soundfont などのサウンドフォントを入れるか、"
        "環境変数 MIVOLA_SOUNDFONT か設定ファイルの soundfont= "
        "でサウンドフォントのファイルを指定して下さい。");
    // Built by a function rather than as nested aggregates: GCC 12 at -O3
    // takes the table's strings for uninitialised otherwise.
    auto choice = [](From from, const char* path, bool found) {
        SoundFontChoice c;
        c.from = from;
        c.path = path;
        c.found = found;
        return c;
    };
    struct Case {
        bool synth;
        SoundFontChoice font;
        QString text;
    };
    // When both are missing, the synth text comes first, then a newline, then the font text. A
    // missing named file is reported with its path, and a settings choice also names the settings
    // file passed in.
    const std::vector<Case> cases = {
        {true, choice(From::Folder, "/f.sf2", true), QString()},
        {false, choice(From::Variable, "/f.sf2", true), head + noSynth},
        {true, choice(From::Nowhere, "", false), head + noFont},
        {false, choice(From::Nowhere, "", false), head + noSynth + "\n" + noFont},
        {true,
         choice(From::Variable, "/x/ない.sf2", false),
         head + QStringLiteral("MIVOLA_SOUNDFONT のサウンドフォントが見つかりません：/x/ない.sf2")},
        {true,
         choice(From::Settings, "/y.sf2", false),
         head + conf + QStringLiteral(" の soundfont= のサウンドフォントが見つかりません：/y.sf2")},
    };
    // Streaming the path into the failure message identifies which case failed, since the cases
    // have no names.
    for (const Case& c : cases)
        EXPECT_EQ(mivola::midiMissingText(c.synth, c.font, conf), c.text) << c.font.path;
}

// ---- the real player -------------------------------------------------------------

class MidiPlayer : public ::testing::Test {
protected:
    // The player is an optional that is only emplaced after this check, so a skipped test
    // constructs no MediaPlayer and TearDown finds nothing to close.
    void SetUp() override {
        // Asked before a player starts GStreamer on its own thread.
        if (!fs::exists(kInstalledFont) || !mivola::media::haveMidiSynth())
            GTEST_SKIP() << "needs timgm6mb-soundfont and gstreamer1.0-plugins-bad";
        player.emplace();
        midi = (fs::path(tmp.path()) / "tune.mid").string();
        fx::MidiTune tune;
        // Four default notes at 50 ms each give a tune of 0.2 s by midiSeconds.
        tune.noteMillis = 50;
        ASSERT_TRUE(fx::writeFile(midi, fx::midi(tune)));
        // Connected once per test; open() resets the counters before each attempt, so the counts
        // reflect only the latest file.
        QObject::connect(&*player, &MediaPlayer::openComplete, [this] { ++opened; });
        QObject::connect(&*player, &MediaPlayer::error, [this](int, const QString& text) {
            ++errors;
            errorText = text;
        });
    }
    void TearDown() override {
        if (player) player->setFileName(QString());
    }

    // Opens the MIDI file: true when it opened, false on an error.
    bool open() {
        // Waits up to 10 s for either outcome, then closes the file so the next open starts from
        // no file. A timeout returns false, and the EXPECT records it as a failure.
        opened = errors = 0;
        player->setFileName(QString::fromStdString(midi));
        EXPECT_TRUE(mivola::test::waitUntil([&] { return opened + errors > 0; }, 10000));
        player->setFileName(QString());
        return opened > 0;
    }

    fx::TempDir tmp;
    std::string midi;
    std::optional<MediaPlayer> player;
    int opened = 0, errors = 0;
    QString errorText;
};

TEST_F(MidiPlayer, PlaysWithTheSoundFontTheVariableNamesAndFailsWhenItIsMissing) {
    // A copy under a name of our own, in a folder of our own.
    const std::string copy = (fs::path(tmp.path()) / "chosen font.sf2").string();
    // The copy's name contains a space, so a path that is passed through unquoted or split would
    // not open.
    fs::copy_file(kInstalledFont, copy);
    {
        const ScopedEnv font("MIVOLA_SOUNDFONT", copy);
        EXPECT_TRUE(open()) << errorText.toStdString();
        // The no-argument form is expected to reflect the environment at the time of the call:
        // empty here, and naming the missing path in the next block.
        EXPECT_EQ(mivola::midiMissingText(), QString());
    }
    {
        // The installed soundfont is not taken instead of the one named.
        const ScopedEnv font("MIVOLA_SOUNDFONT", copy + ".gone");
        // The installed font still exists in the default folders, so a failed open shows that the
        // named but missing file is not replaced by a folder find.
        EXPECT_FALSE(open());
        EXPECT_TRUE(mivola::midiMissingText().contains(QString::fromStdString(copy + ".gone")));
    }
    {
        // The settings file names it when the variable does not.
        const ScopedEnv font("MIVOLA_SOUNDFONT", std::nullopt);
        // With the variable unset, the choice falls to the settings file, which this places at
        // tmp/mivola/mivola.conf. touch then replaces its text between the two opens.
        const ScopedEnv config("XDG_CONFIG_HOME", tmp.path());
        touch(fs::path(tmp.path()) / "mivola/mivola.conf", "soundfont=" + copy + ".gone\n");
        EXPECT_FALSE(open());
        touch(fs::path(tmp.path()) / "mivola/mivola.conf", "soundfont=" + copy + "\n");
        EXPECT_TRUE(open()) << errorText.toStdString();
    }
}

// Without GStreamer's FluidSynth element a MIDI file cannot open, and the
// program can tell why. The element is taken out of this process's registry
// for the test and put back after.
TEST_F(MidiPlayer, WithoutTheSynthesizerMidiFailsAndTheReasonNamesIt) {
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* fluid = gst_registry_find_feature(registry, "fluiddec", GST_TYPE_ELEMENT_FACTORY);
    // An ASSERT failure here returns before the registry is touched. After removal only EXPECTs
    // follow, so the feature is always added back.
    ASSERT_NE(fluid, nullptr);
    gst_registry_remove_feature(registry, fluid);
    EXPECT_FALSE(mivola::media::haveMidiSynth());
    EXPECT_FALSE(open());
    EXPECT_TRUE(mivola::midiMissingText().contains(QStringLiteral("fluiddec")));
    // Restores the element to this process's registry, so later tests in the same run still find
    // the synthesizer.
    gst_registry_add_feature(registry, fluid);
    EXPECT_TRUE(mivola::media::haveMidiSynth());
}

}  // namespace
