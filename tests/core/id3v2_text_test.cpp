// The title and artist of an ID3v2 tag: the three versions, the four text
// encodings, the tag's own layers (unsynchronisation, extended header,
// footer, frame flags), sizes that lie, and what a 30-byte field takes.
#include <gtest/gtest.h>

#include "../support/AudioFixtures.h"
#include "core/audio/Id3v2Text.h"

using namespace mivola::audio;
using namespace mivola::fixtures;

namespace {

using mivola::io::MemorySource;

// The tag of one version with its title and artist frames, as a tagger
// names them.
Bytes titled(std::uint8_t version, Bytes title, Bytes artist, std::uint8_t flags = 0) {
    const bool old = version == 2;
    return id3v2Tag(version,
                    {{old ? "TT2" : "TIT2", std::move(title)}, {old ? "TP1" : "TPE1", std::move(artist)}}, 32,
                    flags);
}

Id3v2Texts read(const Bytes& file) {
    MemorySource src(file);
    const Id3v2Texts r = readId3v2Texts(src);
    const Id3v2Texts fromMemory = parseId3v2Texts(file);
    EXPECT_EQ(r.title, fromMemory.title);
    EXPECT_EQ(r.artist, fromMemory.artist);
    return r;
}

TEST(Id3v2Text, TitleAndArtistInEachVersionAndEncoding) {
    const Bytes haru = utf16(u"春の歌", false, true);
    const struct {
        const char* what;
        Bytes tag;
        std::optional<std::string> title, artist;
    } cases[] = {
        {"2.2, ISO-8859-1", titled(2, textFrame(0, bytesOf("Caf\xE9")), textFrame(0, bytesOf("Band"))),
         "Café", "Band"},
        {"2.3, UTF-16 little-endian with its mark",
         titled(3, textFrame(1, haru), textFrame(0, bytesOf("Duo"))), "春の歌", "Duo"},
        {"2.3, UTF-16 big-endian with its mark",
         titled(3, textFrame(1, utf16(u"夏", true, true)), textFrame(1, utf16(u"歌手", true, true))), "夏",
         "歌手"},
        {"2.3, UTF-16 without a mark reads big-endian",
         titled(3, textFrame(1, utf16(u"秋", true, false)), textFrame(0, {})), "秋", std::nullopt},
        {"2.4, UTF-16BE", titled(4, textFrame(2, utf16(u"冬の歌", true, false)), textFrame(3, bytesOf("Ö"))),
         "冬の歌", "Ö"},
        {"2.4, UTF-8 with a second value",
         titled(4, textFrame(3, bytesOf(std::string("春\0夏", 7))), textFrame(3, bytesOf("A"))), "春", "A"},
        {"2.4, a surrogate pair",
         titled(4, textFrame(1, utf16(u"a😀", false, true)), textFrame(0, bytesOf("B"))), "a😀", "B"},
        {"a lone surrogate is no text",
         titled(3, textFrame(1, utf16(u"\xD800x", false, true)), textFrame(0, bytesOf("B"))), std::nullopt,
         "B"},
        {"invalid UTF-8 is no text", titled(4, textFrame(3, {0xC3}), textFrame(9, bytesOf("B"))),
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With audio after the tag, as in a file.
        Bytes file = c.tag;
        append(file, Bytes{0xFF, 0xFB, 0x90, 0x64});
        const Id3v2Texts r = read(file);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.artist, c.artist);
    }
}

TEST(Id3v2Text, TheTagsOwnLayersAreTakenOff) {
    // Unsynchronisation: a zero after every 0xFF, the sizes of 2.3 counting
    // the frames without them.
    Bytes title = textFrame(1, utf16(u"\u00FF\u00E0", false, true));  // ÿà: FF 00 E0 00 in UTF-16LE
    Bytes v23 = titled(3, title, textFrame(0, bytesOf("A")), 0x80);
    Bytes unsync(v23.begin(), v23.begin() + 10);
    for (std::size_t i = 10; i < v23.size(); ++i) {
        unsync.push_back(v23[i]);
        if (v23[i] == 0xFF) unsync.push_back(0);
    }
    const std::size_t body = unsync.size() - 10;
    for (int k = 0; k < 4; ++k) unsync[6 + k] = static_cast<std::uint8_t>((body >> (21 - 7 * k)) & 0x7F);
    EXPECT_EQ(read(unsync).title, "ÿà");

    // 2.4: per frame, with a data length indicator and a group byte.
    Bytes framed = {0x42, 0, 0, 0, 3};  // group 0x42, a sync-safe length of 3 (unused)
    append(framed, textFrame(0, {0xFF, 0x00, 'x'}));
    Bytes v24 = id3v2Tag(4, {{"TIT2", framed, 0x40 | 0x02 | 0x01}, {"TPE1", textFrame(0, bytesOf("B"))}});
    EXPECT_EQ(read(v24).title, "ÿx");

    // Extended headers: 2.3 counts it without its size bytes, 2.4 with.
    Bytes ext3 = {'I', 'D', '3', 3, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    Bytes ext4 = {'I', 'D', '3', 4, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 6, 1, 0};
    for (Bytes* t : {&ext3, &ext4}) {
        const Bytes frames = id3v2Tag((*t)[3], {{"TIT2", textFrame(0, bytesOf("Ext"))}});
        t->insert(t->end(), frames.begin() + 10, frames.end());
        const std::size_t n = t->size() - 10;
        for (int k = 0; k < 4; ++k) (*t)[6 + k] = static_cast<std::uint8_t>((n >> (21 - 7 * k)) & 0x7F);
        EXPECT_EQ(read(*t).title, "Ext") << int((*t)[3]);
    }

    // A footer is no frame; compressed and encrypted frames are passed over.
    Bytes footed = titled(4, textFrame(0, bytesOf("Foot")), textFrame(0, bytesOf("A")), 0x10);
    append(footed, Bytes{'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 0});
    EXPECT_EQ(read(footed).title, "Foot");
    EXPECT_EQ(read(id3v2Tag(4, {{"TIT2", textFrame(0, bytesOf("Z")), 0x08}})).title, std::nullopt);
    EXPECT_EQ(
        read(id3v2Tag(3, {{"TIT2", textFrame(0, bytesOf("Z")), 0x40}, {"TIT2", textFrame(0, bytesOf("Y"))}}))
            .title,
        "Y");
}

TEST(Id3v2Text, SizesThatLieNeverLeadPastTheTag) {
    const Bytes good = titled(3, textFrame(0, bytesOf("Title")), textFrame(0, bytesOf("Artist")));
    Bytes frameTooLong = good;
    frameTooLong[10 + 4] = 0x7F;  // the first frame claims two gigabytes
    Bytes tagTooLong = good;
    tagTooLong[6] = 0x7F;  // the tag claims far more than the file holds
    Bytes frameBeyondTag = titled(4, textFrame(0, bytesOf("T")), textFrame(0, bytesOf("A")));
    frameBeyondTag[9] = 11;  // the tag ends inside the first frame
    Bytes extTooLong = {'I', 'D', '3', 3, 0, 0x40, 0, 0, 0, 10, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes notSyncSafe = {'I', 'D', '3', 3, 0, 0, 0x80, 0, 0, 0};
    EXPECT_EQ(read(frameTooLong).title, std::nullopt);
    EXPECT_EQ(read(tagTooLong).title, "Title");  // what the file holds is read
    EXPECT_EQ(read(frameBeyondTag).title, std::nullopt);
    EXPECT_EQ(read(extTooLong).title, std::nullopt);
    EXPECT_EQ(read(notSyncSafe).title, std::nullopt);
    EXPECT_EQ(read(Bytes{'I', 'D', '3'}).title, std::nullopt);
    EXPECT_EQ(read(titled(2, textFrame(0, bytesOf("T")), {}, 0x40)).title, std::nullopt);  // compressed 2.2
}

TEST(Id3v2Text, AFieldTakesOnlyWhatCp932CanHoldCutToThirtyBytes) {
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "あ";
    EXPECT_EQ(storableText(std::string("  Song  ")), "Song");
    EXPECT_EQ(storableText(sixteen), sixteen.substr(0, 45));  // 15 characters, 30 bytes
    EXPECT_EQ(storableText(std::string(31, 'a') + "x"), std::string(30, 'a'));
    EXPECT_EQ(storableText(std::string("Café")), std::nullopt);
    EXPECT_EQ(storableText(std::string("   ")), std::nullopt);
    EXPECT_EQ(storableText(std::nullopt), std::nullopt);
}

}  // namespace
