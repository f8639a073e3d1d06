/*
 * Tests the genre table, the building and checking of 128-byte tag records from user fields, and
 * the writing of such a tag onto a single MPEG file. Fields go through buildTag or updateTag into
 * an Id3Tag, and firstBadField decides whether a commit may go ahead. writeSingleFileTag then
 * either replaces the last 128 bytes or appends them, and refuses files that are not MPEG or lack
 * a tag to overwrite. Files are written into a TempDir and read back whole, so any stray byte
 * change fails a test. probeFile then confirms that the written tag and type code match what the
 * entry predicts.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../support/AudioFixtures.h"
#include "../support/TempDir.h"
#include "core/audio/Genres.h"
#include "core/audio/Probe.h"
#include "core/audio/TagWrite.h"
#include "core/text/Cp932.h"
#include "probe_fixtures.h"

using namespace mivola::audio;
using fixtures::Bytes;
using mivola::disk::Id3Tag;
using mivola::fixtures::readFile;
using mivola::fixtures::TempDir;

namespace {

// Concatenates byte blocks in order. It is used to put ID3v2 tags before audio and an old tag
// after it.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Fills the audio with a pattern so that a stray write anywhere shows.
Bytes patterned(std::size_t n) {
    // Only the first four bytes form the frame header. The value i*7+3, cut to a byte, varies over
    // the rest, so bytes copied to a shifted place would not match.
    Bytes b = fixtures::mpeg({0xFF, 0xFB, 0x90, 0x64}, n);
    for (std::size_t i = 4; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// A fixed tag with a Japanese title and genre 17, used wherever a test needs some valid record to
// write.
Id3Tag someTag() {
    TagFields f;
    f.title = "新しい題";
    f.artist = "Artist";
    f.genre = 17;
    return buildTag(f);
}

}  // namespace

TEST(Genres, TableIsTheProgramsListInItsOwnSpelling) {
    auto names = genreNames();
    // There are 149 entries, numbered 0 to 148, and the last one, 148, is Unknown.
    ASSERT_EQ(names.size(), 149u);
    const std::pair<int, const char*> spot[] = {
        {0, "Bluse"},  {1, "Classis Rock"}, {7, "Hip-Pop"},        {22, "Deach Metal"},  {67, "Psychadelic"},
        {85, "Bedob"}, {90, "Avantagarde"}, {118, "Rhytmic Soul"}, {127, "Drum & Bass"}, {145, "Anime"},
        {146, "JPop"}, {147, "Synthpop"},   {148, "Unknown"},
    };
    for (auto [n, name] : spot) EXPECT_EQ(genreName(n), name) << n;

    // Every name leads back to its own number, so no two names are alike.
    for (int n = 0; n < kGenreCount; ++n) EXPECT_EQ(genreNumber(names[static_cast<std::size_t>(n)]), n);
    EXPECT_EQ(genreNumber("Blues"), std::nullopt);  // the common spelling is not the program's
    EXPECT_EQ(genreNumber("bluse"), std::nullopt);

    // Any byte past the list, 255 included, is shown as Unknown (148).
    EXPECT_EQ(shownGenre(255), 148);
    EXPECT_EQ(shownGenre(149), 148);
    EXPECT_EQ(shownGenre(147), 147);
    EXPECT_EQ(shownGenre(148), 148);  // as older files of the program store it
    // "Unknown" is stored as the byte other readers take as no genre.
    EXPECT_EQ(storedGenre(148), 255);
    EXPECT_EQ(storedGenre(147), 147);
    EXPECT_EQ(genreName(255), "Unknown");
    // Empty list text means Unknown. The text is not trimmed, so a trailing blank finds nothing.
    EXPECT_EQ(genreFromListText(""), 148);
    EXPECT_EQ(genreFromListText("Rock"), 17);
    EXPECT_EQ(genreFromListText("Rock "), std::nullopt);
}

TEST(TagBuild, RecordHoldsTrimmedCp932TextsZeroFilled) {
    TagFields f;
    // Blanks before and after are dropped before encoding, so the stored title is shorter than the
    // typed one.
    f.title = "  ミヴォラ  ";
    f.artist = "Artist";
    f.album = "アルバム";
    f.year = "1999";
    f.comment = " c ";
    f.genre = 146;
    Id3Tag t = buildTag(f);
    EXPECT_TRUE(t.hasTagMark());
    Bytes title = mivola::text::encode("ミヴォラ");
    EXPECT_TRUE(std::equal(title.begin(), title.end(), t.raw.begin() + 3));
    // Every byte after the encoded title, up to the artist field at 33, must be zero.
    EXPECT_TRUE(std::all_of(t.raw.begin() + 3 + static_cast<long>(title.size()), t.raw.begin() + 33,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(t.title(), "ミヴォラ");
    EXPECT_EQ(t.artist(), "Artist");
    EXPECT_EQ(t.album(), "アルバム");
    EXPECT_EQ(t.year(), "1999");
    // The comment " c " is trimmed to the single byte at 97, followed by a zero.
    EXPECT_EQ(t.raw[97], 'c');
    EXPECT_EQ(t.raw[98], 0);
    EXPECT_EQ(t.genre(), 146);

    // Empty fields stay zero; only "TAG" and the genre are set. "Unknown"
    // is stored as 255, which other readers take as no genre.
    Id3Tag empty = buildTag(TagFields{});
    Id3Tag expected;
    expected.setTagMark();
    expected.setGenre(255);
    EXPECT_EQ(empty, expected);
}

TEST(TagBuild, CommitRefusesTheFirstFieldOverItsLimit) {
    // Each あ is two CP932 bytes, so wide15 is exactly the 30-byte limit and wide16 is 32 bytes.
    std::string wide15, wide16;
    for (int i = 0; i < 15; ++i) wide15 += "あ";
    wide16 = wide15 + "あ";
    struct Check {
        const char* name;
        TagFields fields;
        std::optional<TagField> bad;
    };
    const Check checks[] = {
        {"all within", {wide15, std::string(30, 'a'), "", "2024", std::string(30, 'c'), 0}, std::nullopt},
        {"title of 16 double-byte characters", {wide16, "", "", "", "", 148}, TagField::Title},
        {"half-width katakana are one byte each",
         {"ｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺ", "", "", "", "", 148},
         std::nullopt},
        // Checked as typed: blanks count even though the record drops them.
        {"blanks count", {"", " " + std::string(30, 'a'), "", "", "", 148}, TagField::Artist},
        {"year of five", {"", "", "", "20240", "", 148}, TagField::Year},
        {"first in order wins",
         {"", "", std::string(31, 'a'), "", std::string(31, 'c'), 148},
         TagField::Album},
        {"comment", {"", "", "", "", std::string(31, 'c'), 148}, TagField::Comment},
        {"genre past the list", {"", "", "", "", "", 149}, TagField::Genre},
        {"negative genre", {"", "", "", "", "", -1}, TagField::Genre},
    };
    // Fields are checked in the order title, artist, album, year, comment, genre, and the first
    // one that fails is reported. The genre must lie between 0 and 148.
    for (const Check& c : checks) EXPECT_EQ(firstBadField(c.fields), c.bad) << c.name;

    // A year is either empty or up to four ASCII digits. Full-width digits are refused.
    const std::pair<const char*, bool> years[] = {{"", true},       {"1999", true},  {"99", true},
                                                  {"19999", false}, {"19a9", false}, {"１９９９", false}};
    for (auto [y, ok] : years) EXPECT_EQ(isTagYear(y), ok) << y;
}

TEST(TagWrite, OverwriteReplacesTheLast128BytesAndNothingElse) {
    TempDir dir;
    // 5000 audio bytes are followed by a 128-byte tag, so the old tag starts at offset 5000.
    Bytes original = fixtures::withTag(patterned(5000), fixtures::id3("Old", "Someone", 255));
    std::string path = dir.write("tagged.mp3", original);
    Id3Tag tag = someTag();

    TagWriteResult r = writeSingleFileTag(path, tag, TagWriteMode::Overwrite);
    ASSERT_TRUE(r.ok()) << r.description;
    // offset reports where the new tag was written, here the start of the old one.
    EXPECT_EQ(r.offset, 5000);
    Bytes now = readFile(path);
    ASSERT_EQ(now.size(), original.size());
    // Every audio byte before the tag must be unchanged.
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 5000, original.begin()));
    EXPECT_TRUE(std::equal(tag.raw.begin(), tag.raw.end(), now.begin() + 5000));

    // The probe reads the new tag back.
    ProbeResult p = probeFile(path, "tagged.mp3");
    EXPECT_EQ(p.kind, KindTaggedMpeg);
    EXPECT_EQ(p.tag, tag);
    EXPECT_EQ(p.entry.title(), "新しい題");
}

TEST(TagWrite, AppendGrowsTheFileByExactlyOneTag) {
    TempDir dir;
    Bytes original = patterned(5000);
    std::string path = dir.write("plain.mp3", original);
    ProbeResult before = probeFile(path, "plain.mp3");
    // 52 is the type code of MPEG audio without a tag.
    ASSERT_EQ(before.entry.typeCode(), 52);
    Id3Tag tag = someTag();

    TagWriteResult r = writeSingleFileTag(path, tag, TagWriteMode::Append);
    ASSERT_TRUE(r.ok()) << r.description;
    Bytes now = readFile(path);
    ASSERT_EQ(now.size(), original.size() + 128);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), now.begin()));
    EXPECT_TRUE(std::equal(tag.raw.begin(), tag.raw.end(), now.begin() + 5000));

    // The entry now says what a new probe of the file says.
    mivola::disk::TrackEntry entry = before.entry;
    // noteAppendedTag updates the entry without reading the file. The type code rises by kTagRaise
    // (52 to 62) and the size grows by 128 (5000 to 5128), which must agree with a fresh probe.
    noteAppendedTag(entry);
    ProbeResult after = probeFile(path, "plain.mp3");
    EXPECT_EQ(entry.typeCode(), 62);
    EXPECT_EQ(entry.size(), 5128);
    EXPECT_EQ(after.entry.typeCode(), entry.typeCode());
    EXPECT_EQ(after.entry.size(), entry.size());
}

TEST(TagWrite, RefusedFilesAreLeftAsTheyWere) {
    TempDir dir;
    Bytes wav = fixtures::wave(8000, 8, 1, 1000);
    Bytes untagged = patterned(3000);
    // "T" at the tag's place but no "TAG": sound that must not be written over.
    Bytes lookalike = patterned(3000);
    // The bytes T and A sit where the tag would start, but the third byte is pattern data, so the
    // mark check must fail here.
    lookalike[3000 - 128] = 'T';
    lookalike[3000 - 127] = 'A';
    struct Refusal {
        const char* name;
        Bytes file;
        TagWriteMode mode;
        TagWriteStatus status;
        std::uint8_t found;
    };
    // foundByte names the byte behind the refusal. That is the wave file's first byte, the byte
    // where the mark should begin, or 0 when the file is empty or shorter than a tag.
    const Refusal refusals[] = {
        {"wave, overwrite", wav, TagWriteMode::Overwrite, TagWriteStatus::NotMpeg, 'R'},
        {"wave, append", wav, TagWriteMode::Append, TagWriteStatus::NotMpeg, 'R'},
        {"empty file", Bytes{}, TagWriteMode::Append, TagWriteStatus::NotMpeg, 0},
        {"no tag to overwrite", untagged, TagWriteMode::Overwrite, TagWriteStatus::NoTag,
         untagged[3000 - 128]},
        {"T without AG", lookalike, TagWriteMode::Overwrite, TagWriteStatus::NoTag, 'T'},
        {"shorter than a tag", patterned(100), TagWriteMode::Overwrite, TagWriteStatus::NoTag, 0},
    };
    int i = 0;
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("f" + std::to_string(i++), c.file);
        TagWriteResult r = writeSingleFileTag(path, someTag(), c.mode);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.foundByte, c.found);
        // Every refusal leaves the file exactly as it was.
        EXPECT_EQ(readFile(path), c.file);
    }

    // A missing file fails at the Open stage and carries the system errno. Opening a directory
    // gives EISDIR.
    TagWriteResult missing = writeSingleFileTag(dir.file("none.mp3"), someTag(), TagWriteMode::Append);
    EXPECT_EQ(missing.status, TagWriteStatus::IoError);
    EXPECT_EQ(missing.stage, TagWriteStage::Open);
    EXPECT_EQ(missing.errorNumber, ENOENT);
    EXPECT_EQ(writeSingleFileTag(dir.path(), someTag(), TagWriteMode::Append).errorNumber, EISDIR);
}

// Most MP3s begin with an ID3v2 tag: the frame header is looked for after it.
TEST(TagWrite, AnId3v2TagBeforeTheAudioIsNoObstacle) {
    TempDir dir;
    const Bytes audio = patterned(3000);
    // An old tag is appended only for the Overwrite runs, since overwriting needs a tag already at
    // the end.
    const Id3Tag old = buildTag({"Old", "", "", "", "", 17});
    const struct {
        const char* name;
        Bytes front;
    } fronts[] = {
        {"v2.2", fixtures::id3v2(2, 100)},
        {"v2.3", fixtures::id3v2(3, 2000)},
        {"v2.4 with footer", fixtures::id3v2(4, 300, true)},
        {"two tags", cat({fixtures::id3v2(4, 100), fixtures::id3v2(3, 50)})},
    };
    int i = 0;
    for (const auto& f : fronts) {
        SCOPED_TRACE(f.name);
        for (TagWriteMode mode : {TagWriteMode::Overwrite, TagWriteMode::Append}) {
            Bytes file = cat({f.front, audio});
            if (mode == TagWriteMode::Overwrite) file = cat({file, Bytes(old.raw.begin(), old.raw.end())});
            const std::string path = dir.write("v" + std::to_string(i++), file);
            ASSERT_TRUE(writeSingleFileTag(path, someTag(), mode).ok());
            const Bytes after = readFile(path);
            // Overwrite keeps everything except the last 128 bytes, and Append keeps the whole
            // file. Either way the file ends with exactly one new tag.
            const std::size_t kept = mode == TagWriteMode::Overwrite ? file.size() - 128 : file.size();
            ASSERT_EQ(after.size(), kept + 128);
            EXPECT_TRUE(
                std::equal(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(kept), file.begin()));
            const Id3Tag written = someTag();
            EXPECT_TRUE(std::equal(written.raw.begin(), written.raw.end(), after.end() - 128));
        }
    }
    // Something other than a frame after the tag is still refused, naming the
    // byte where the frame should begin.
    const Bytes text = cat({fixtures::id3v2(3, 100), Bytes(500, 'x')});
    const std::string path = dir.write("text", text);
    const TagWriteResult r = writeSingleFileTag(path, someTag(), TagWriteMode::Append);
    EXPECT_EQ(r.status, TagWriteStatus::NotMpeg);
    EXPECT_EQ(r.foundByte, 'x');
    // 110 is the first byte after the leading ID3v2 tag, where a frame header was expected.
    EXPECT_EQ(r.offset, 110);
    EXPECT_EQ(readFile(path), text);
}

// A commit writes what the user changed and keeps every other byte.
TEST(TagUpdate, FieldsLeftAloneKeepTheirBytes) {
    // Another tagger's record: a Latin-1 artist, bytes after a title's zero,
    // an ID3v1.1 track number, a genre the list does not have.
    Id3Tag base = buildTag({"Song", "", "Album", "1999", "note", 0});
    // The Latin-1 é is not valid CP932, so shownFields must still show it as the other tagger
    // meant it.
    const std::string latin1 = "Beyonc\xE9 Knowles";
    std::copy(latin1.begin(), latin1.end(), base.raw.begin() + 33);
    base.raw[3 + 10] = 'z';  // after the title's zero
    base.raw[126] = 7;       // the track, byte 125 being zero
    // Genre 200 lies past the list, so it is shown as 148.
    base.raw[127] = 200;
    const TagFields shown = shownFields(base);
    EXPECT_EQ(shown.artist, "Beyoncé Knowles");
    EXPECT_EQ(shown.genre, 148);

    // Applies one change to a copy of the shown fields and commits it against the original record.
    // This way updateTag can compare the shown fields with the edited ones to find what changed.
    auto edit = [&](auto change) {
        TagFields f = shown;
        change(f);
        return updateTag(base, shown, f);
    };
    auto differing = [&](const Id3Tag& t) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < 128; ++i)
            if (t.raw[i] != base.raw[i]) at.push_back(i);
        return at;
    };
    // Committing unchanged fields returns the record untouched. That includes the byte after the
    // title's zero, the track byte and genre 200.
    EXPECT_EQ(updateTag(base, shown, shown), base);
    // Blanks around a text are no change.
    EXPECT_EQ(edit([](TagFields& f) { f.album = " Album "; }), base);

    // Only byte 127 differs when just the genre changes.
    const Id3Tag genre = edit([](TagFields& f) { f.genre = 13; });
    EXPECT_EQ(differing(genre), std::vector<std::size_t>{127});
    EXPECT_EQ(genre.raw[127], 13);
    EXPECT_EQ(edit([](TagFields& f) { f.genre = 0; }).raw[127], 0);

    const Id3Tag title = edit([](TagFields& f) { f.title = "新曲"; });
    EXPECT_EQ(title.title(), "新曲");
    for (std::size_t i : differing(title)) EXPECT_TRUE(i >= 3 && i < 33) << i;
    // Byte 13 held z after the old title's zero. The new title is written zero-filled across all
    // 30 bytes, which clears it.
    EXPECT_EQ(title.raw[13], 0);  // the changed field is written whole

    // The track stays with a comment of 28 bytes or less.
    const struct {
        std::string comment;
        int track;
    } comments[] = {
        {"short", 7}, {std::string(28, 'c'), 7}, {std::string(29, 'c'), 0}, {std::string(30, 'c'), 'c'}};
    for (const auto& c : comments) {
        const Id3Tag t = edit([&](TagFields& f) { f.comment = c.comment; });
        EXPECT_EQ(t.raw[126], c.track) << c.comment.size();
        EXPECT_EQ(t.raw[127], 200);
    }

    // Adding a tag: from a cleared record, "Unknown" stays 255.
    const Id3Tag cleared = Id3Tag::cleared();
    TagFields added = shownFields(cleared);
    added.title = "Added";
    // A cleared record shows genre 148. Since the genre is not edited, its stored 255 is kept.
    const Id3Tag fresh = updateTag(cleared, shownFields(cleared), added);
    EXPECT_TRUE(fresh.hasTagMark());
    EXPECT_EQ(fresh.title(), "Added");
    EXPECT_EQ(fresh.raw[127], 255);
}

TEST(TagWrite, AppendThatFailsMidwayIsCutBackToTheOldLength) {
    TempDir dir;
    Bytes original = patterned(5000);
    std::string path = dir.write("plain.mp3", original);

    // A file-size limit 10 bytes past the end: the first write stops short,
    // the second fails with EFBIG. The signal it raises is ignored here.
    struct rlimit old {};
    // The old limit is saved so it can be restored right after the write, before any assertion
    // could end the test.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {
    }, oldAction{};
    // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process. Ignoring it
    // lets the write return EFBIG instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction);
    struct rlimit small = old;
    // A limit of 5010 bytes allows only 10 of the 128 tag bytes past the 5000-byte file.
    small.rlim_cur = 5010;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TagWriteResult r = writeSingleFileTag(path, someTag(), TagWriteMode::Append);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &oldAction, nullptr);

    EXPECT_EQ(r.status, TagWriteStatus::IoError);
    EXPECT_EQ(r.stage, TagWriteStage::Write);
    EXPECT_EQ(r.errorNumber, EFBIG);
    EXPECT_FALSE(r.description.empty());
    // After the failed append, the file is cut back to its 5000 original bytes.
    EXPECT_EQ(readFile(path), original);
}
