// Disks out into a folder and back into a new disk: names, texts, the
// refusals that write nothing, and the round trip that must give back every
// track as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/AudioFixtures.h"
#include "core/audio/Id3v2Text.h"
#include "core/disk/DiskRead.h"
#include "core/text/Cp932.h"
#include "core/transfer/DiskTransfer.h"

using namespace mivola;
using namespace mivola::transfer;
namespace fx = mivola::fixtures;
namespace fs = std::filesystem;

namespace {

// Creates a unique directory under the system temp path with mkdtemp, and removes it with
// everything in it when destroyed.
class Scratch {
public:
    Scratch() {
        std::string tmpl = (fs::temp_directory_path() / "mivola-transfer-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the template in place, which is why a mutable buffer is
        // passed.
        dir_ = ::mkdtemp(tmpl.data());
    }
    ~Scratch() { fs::remove_all(dir_); }
    // Joins a name onto the directory with a slash, as in s / "out".
    std::string operator/(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
};

// Gives the CP932 bytes of a UTF-8 text, for fixtures whose fields hold raw legacy bytes.
fx::Bytes sjis(const std::string& utf8) { return text::encode(utf8); }
std::string sjisText(const std::string& utf8) {
    auto b = sjis(utf8);
    return std::string(b.begin(), b.end());
}

// One file of each kind, with Japanese texts where the kind carries them.
std::vector<std::string> writeAlbum(const std::string& dir) {
    fs::create_directories(dir);
    std::vector<std::string> files;
    // Records each path and writes the file, failing the test if the write fails.
    auto put = [&](const std::string& name, const fx::Bytes& bytes) {
        files.push_back(dir + "/" + name);
        EXPECT_TRUE(fx::writeFile(files.back(), bytes));
    };
    fx::Bytes v2 = fx::id3v2Tag(4, {{"TIT2", fx::textFrame(3, fx::bytesOf("夜明けの歌～序"))},
                                    {"TPE1", fx::textFrame(3, fx::bytesOf("山田①"))}});
    fx::append(v2, fx::mpegFrames({.seconds = 1.0}));
    put("1 first.mp3", v2);
    put("2 wave.wav", fx::wave(fx::Tone{.seconds = 0.3}));
    put("10 last.aif", fx::aiff(fx::Tone{.seconds = 0.3}));
    // The MIDI track name and the ID3v1 title are passed as CP932 bytes, which is how those
    // formats store their text.
    put("3 tune.mid", fx::midi(fx::MidiTune{.trackName = sjisText("ﾊﾝｶｸの曲")}));
    put("4 tagged.mp3", fx::withId3v1(fx::mpegFrames({.seconds = 0.5}),
                                      fx::Id3v1{sjisText("旧タグ"), "Old", "", "", "", 255}));
    return files;
}

ExportOptions exportWith(bool playlist, bool force) {
    ExportOptions o;
    o.playlist = playlist;
    o.force = force;
    return o;
}

struct Track {
    std::string title, artist;
    int seconds = 0;
    fx::Bytes bytes;
    bool operator==(const Track&) const = default;
};

// Reads a disk's tracks in play order. Each order number is mapped to its 1-based slot, and the
// entry's 1-based position and size select the track's bytes in the file.
std::vector<Track> tracksOf(const std::string& diskPath) {
    const auto r = disk::openDisk(diskPath);
    EXPECT_TRUE(r.ok()) << diskPath;
    const auto v = disk::verifyDisk(diskPath);
    // verifyDisk must also find the disk consistent. On failure, the first violation is printed.
    EXPECT_TRUE(v.consistent()) << diskPath << ": " << (v.violations.empty() ? "" : v.violations[0].what);
    const auto file = fx::readFile(diskPath);
    std::vector<Track> out;
    for (int order = 1; order <= r.count(); ++order) {
        const auto& e = r.entries[static_cast<std::size_t>(disk::slotOfOrder(r.entries, order) - 1)];
        const auto from = file.begin() + e.position() - 1;
        out.push_back({e.title(), e.artist(), e.seconds(), fx::Bytes(from, from + e.size())});
    }
    return out;
}

TEST(Transfer, NamesOfExportedFiles) {
    struct Case {
        int order;
        std::string title, source;
        int type;
        std::string want;
    } cases[] = {
        {1, "夜明け", "a.mp3", 62, "01 夜明け.mp3"},
        {2, "  a/b:c?  ", "x.wav", 10, "02 a_b_c_.wav"},
        {3, "", "source name.mid", 30, "03 source name.mid"},
        {4, "", "", 70, "04.aif"},
        {10, "end.", "", 20, "10 end.rmi"},
    };
    // The order becomes two digits. Blanks around the title are trimmed, and /, : and ? become _.
    // With no title the source name is used, and with neither only the number remains. The type
    // code picks the extension, and a title's trailing dot is not doubled.
    for (const auto& c : cases)
        EXPECT_EQ(trackFileName(c.order, c.title, c.source, c.type), c.want) << c.title;
    // A playlist is named after the volume title with / replaced. When the title is empty, it
    // takes the disk file's name without .dsk.
    EXPECT_EQ(playlistFileName("My/Album", "x.dsk"), "My_Album.m3u8");
    EXPECT_EQ(playlistFileName("", "/d/Volume.dsk"), "Volume.m3u8");
    // A 300-character title is shortened so the name stays under 255 bytes.
    EXPECT_LT(trackFileName(1, std::string(300, 'a'), "", 50).size(), 255u);
}

TEST(Transfer, NaturalOrderComparesDigitsAsNumbers) {
    std::vector<std::string> names = {"10 a", "2 b", "1 c", "02 a", "b", "a10", "a9"};
    std::sort(names.begin(), names.end(), naturalLess);
    // Runs of digits compare by value, so 2 sorts before 10 and a9 before a10. 02 and 2 are equal
    // numbers, so the rest of the name decides.
    EXPECT_EQ(names, (std::vector<std::string>{"1 c", "02 a", "2 b", "10 a", "a9", "a10", "b"}));
}

TEST(Transfer, Id3v24TagCarriesTheUtf8Texts) {
    const auto tag = id3v24Tag("夜明け", "山田", "アルバム", 3, 9);
    const auto t = audio::parseId3v2Texts(tag);
    EXPECT_EQ(t.title.value_or(""), "夜明け");
    EXPECT_EQ(t.artist.value_or(""), "山田");
    // A character outside CP932 becomes a full-width question mark.
    EXPECT_EQ(replaceUnmappable("a😀b"), "a？b");
}

// A disk made from a folder, written out with a playlist and read back from
// that playlist is the same disk: bytes, texts, play times and order.
TEST(Transfer, RoundTripGivesBackEveryTrack) {
    Scratch s;
    writeAlbum(s / "アルバム");
    // The volume title comes from the folder name. Files are taken in natural order, so 10
    // last.aif comes fifth.
    auto first = importDisk(s / "a.dsk", {s / "アルバム"}, {});
    ASSERT_TRUE(first.ok()) << first.error.text();
    EXPECT_EQ(first.volumeTitle, "アルバム");
    const auto a = tracksOf(s / "a.dsk");
    ASSERT_EQ(a.size(), 5u);
    // Natural order, texts from ID3v2, then ID3v1, then the MIDI name, then the name.
    EXPECT_EQ(a[0].title, "夜明けの歌～序");
    EXPECT_EQ(a[0].artist, "山田①");
    EXPECT_EQ(a[1].title, "wave");
    EXPECT_EQ(a[2].title, "ﾊﾝｶｸの曲");
    EXPECT_EQ(a[3].title, "旧タグ");
    EXPECT_EQ(a[3].artist, "Old");
    EXPECT_EQ(a[4].title, "last");

    fs::create_directory(s / "out");
    auto out = exportDisk(s / "a.dsk", s / "out", exportWith(true, false));
    ASSERT_TRUE(out.ok()) << out.error.text();
    // Exported names use the disk titles and renumber from 01, so 10 last.aif becomes 05 last.aif.
    EXPECT_EQ(out.playlistName, "アルバム.m3u8");
    EXPECT_EQ(out.files[0].name, "01 夜明けの歌～序.mp3");
    EXPECT_EQ(out.files[2].name, "03 ﾊﾝｶｸの曲.mid");
    EXPECT_TRUE(fs::exists(s / "out/05 last.aif"));

    // Importing the playlist must give the same bytes, titles, artists and seconds, in the same
    // order.
    auto back = importDisk(s / "b.dsk", {s / "out/アルバム.m3u8"}, {});
    ASSERT_TRUE(back.ok()) << back.error.text();
    EXPECT_EQ(back.volumeTitle, "アルバム");
    EXPECT_EQ(tracksOf(s / "b.dsk"), a);
}

// A playlist's own texts stand in for files that carry none, and a WAVE
// track keeps its artist through a round trip that way.
TEST(Transfer, PlaylistTextsNameUntaggedFiles) {
    Scratch s;
    fx::writeFile(s / "w.wav", fx::wave(fx::Tone{.seconds = 0.2}));
    // #EXTINF text in the form artist - title supplies the texts the WAVE file lacks. The volume
    // title comes from the playlist's file name.
    fx::writeFile(s / "list.m3u", fx::bytesOf("#EXTM3U\r\n#EXTINF:1,歌手 - 題名\r\nw.wav\r\n"));
    auto r = importDisk(s / "d.dsk", {s / "list.m3u"}, {});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.volumeTitle, "list");
    const auto t = tracksOf(s / "d.dsk");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].title, "題名");
    EXPECT_EQ(t[0].artist, "歌手");
}

TEST(Transfer, PlaylistEntriesAsOtherPlayersWriteThem) {
    const std::string text =
        "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:3,a - b - c\r\nsub/x.mp3\r\n"
        "#EXTINF:1,\x82\xA0\x82\xA2\n/abs/y.wav\n# a comment\n\n"
        "file:///m/a%20b.mid\nhttp://example.org/z.mp3\n#EXTINF:9,dropped\n";
    // Relative paths are resolved against the given folder /list.
    const auto e = parsePlaylist(text, "/list");
    // The BOM, CRLF line ends, comments and blank lines are skipped. The trailing #EXTINF has no
    // entry after it and yields nothing, which leaves four entries.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].path, "/list/sub/x.mp3");
    EXPECT_EQ(e[0].artist.value_or("-"), "a");
    // Only the first " - " splits the artist from the title.
    EXPECT_EQ(e[0].title.value_or("-"), "b - c");
    EXPECT_EQ(e[1].path, "/abs/y.wav");
    EXPECT_EQ(e[1].title.value_or("-"), "あい");  // an old playlist in CP932
    EXPECT_FALSE(e[1].artist);
    EXPECT_EQ(e[2].path, "/m/a b.mid");
    EXPECT_FALSE(e[2].title);  // an #EXTINF names only the entry after it
    EXPECT_FALSE(e[3].local);
}

TEST(Transfer, RefusalsListEverySourceAndWriteNothing) {
    Scratch s;
    fs::create_directory(s / "dir");
    for (int i = 1; i <= 11; ++i) fx::writeFile(s / ("dir/" + std::to_string(i) + ".wav"), fx::wave());
    // 5.wav is overwritten with text so it is not recognised, and 3.wav is renamed with an emoji
    // that CP932 cannot hold.
    fx::writeFile(s / "dir/5.wav", fx::bytesOf("not audio at all"));
    fs::rename(s / "dir/3.wav", s / "dir/3 歌😀.wav");
    fx::writeFile(s / "tune.mid", fx::midi());

    auto r = importDisk(s / "d.dsk", {s / "dir", s / "tune.mid"}, {});
    EXPECT_EQ(r.status, ImportStatus::Refused);
    // Refusals come in source order: first the emoji title taken from the file name, then the
    // unrecognised file, then tune.mid as the eleventh recognised file, past the ten-track limit.
    ASSERT_EQ(r.refused.size(), 3u);
    EXPECT_EQ(r.refused[0].why, Refusal::Unmappable);
    EXPECT_EQ(r.refused[0].field, "title");
    EXPECT_EQ(r.refused[0].detail, "歌😀");
    EXPECT_EQ(r.refused[1].why, Refusal::Unrecognised);
    EXPECT_EQ(r.refused[1].path, s / "dir/5.wav");
    EXPECT_EQ(r.refused[2].why, Refusal::TooMany);  // the eleventh recognised file
    EXPECT_EQ(r.refused[2].path, s / "tune.mid");
    // A refused import writes no disk at all.
    EXPECT_FALSE(fs::exists(s / "d.dsk"));

    // Knowingly: the unrecognised file left out, the emoji replaced.
    fs::remove(s / "dir/11.wav");
    ImportOptions knowingly;
    knowingly.skipUnrecognised = true;
    knowingly.replaceUnmappable = true;
    r = importDisk(s / "d.dsk", {s / "dir", s / "tune.mid"}, knowingly);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.skipped.size(), 1u);
    ASSERT_EQ(r.tracks.size(), 10u);
    // Natural order puts the renamed 3.wav third, with its emoji replaced by a full-width question
    // mark.
    EXPECT_EQ(r.tracks[2].title, "歌？");

    // An existing disk is kept without force.
    const auto before = fx::readFile(s / "d.dsk");
    // Without force, an existing target is reported and its bytes are kept.
    r = importDisk(s / "d.dsk", {s / "dir/1.wav"}, {});
    EXPECT_EQ(r.status, ImportStatus::TargetExists);
    EXPECT_EQ(fx::readFile(s / "d.dsk"), before);
}

TEST(Transfer, ExportRefusesWhatIsInTheWay) {
    Scratch s;
    fx::writeFile(s / "a.wav", fx::wave());
    fx::writeFile(s / "b.wav", fx::wave(fx::Tone{.frequency = 220}));
    ASSERT_TRUE(importDisk(s / "d.dsk", {s / "a.wav", s / "b.wav"}, {}).ok());
    fs::create_directory(s / "out");
    fx::writeFile(s / "out/01 a.wav", fx::bytesOf("keep me"));
    // An existing file at 01 a.wav blocks the whole export, so 02 b.wav is not written either.
    auto r = exportDisk(s / "d.dsk", s / "out", {});
    EXPECT_EQ(r.status, ExportStatus::TargetsInTheWay);
    EXPECT_FALSE(fs::exists(s / "out/02 b.wav"));  // nothing written, not even the free names
    // With force, the existing file is replaced by the track's bytes.
    r = exportDisk(s / "d.dsk", s / "out", exportWith(false, true));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(fx::readFile(s / "out/01 a.wav"), fx::readFile(s / "a.wav"));

    // A folder at a target is never replaced, force or not.
    fs::remove(s / "out/02 b.wav");
    fs::create_directory(s / "out/02 b.wav");
    r = exportDisk(s / "d.dsk", s / "out", exportWith(false, true));
    EXPECT_EQ(r.status, ExportStatus::TargetsInTheWay);
    // Both targets are reported: the file now at 01 a.wav, and the directory, which is not a
    // regular file.
    ASSERT_EQ(r.blocked.size(), 2u);
    EXPECT_FALSE(r.blocked[1].regular);
    EXPECT_TRUE(fs::is_directory(s / "out/02 b.wav"));
}

}  // namespace
