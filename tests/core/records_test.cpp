/*
 * Checks the fixed-size disk records byte by byte. A DiskHeader and a TrackEntry are filled
 * through their setters, laid out as a disk file would be, compared with hand-built byte vectors,
 * and then read back through the getters. Further tests cover text fields that fill their whole
 * width, little-endian signed integers, the Id3Tag record's cleared state and field offsets, and
 * the type-code ranges for MPEG tracks with and without a tag.
 */
#include "core/disk/Records.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mivola::disk;

TEST(Records, ExampleDiskIsByteForByteTheDocumentedLayout) {
    // Volume title ABC, one 1,000-byte WAVE track a.wav (22 050 Hz, 8 bits,
    // mono), title T, artist A, 5 seconds.
    std::vector<std::uint8_t> wav(1000, 0x11);
    wav[0] = 0x52;

    DiskHeader h;
    h.setMagic();
    h.setTrackCount(1);
    h.setDataLength(1000);
    h.setVolumeTitle("ABC");

    TrackEntry e;
    e.setMarker('D');
    e.setCheckByte(wav[0]);
    e.setTypeCode(10);
    e.setOrderNumber(1);
    e.setSize(1000);
    // The disk file is the 38-byte header, then the audio, then the entries. The audio starts at
    // offset 38, so its 1-based position is 39.
    e.setPosition(39);
    e.setSeconds(5);
    e.setMedia(0, 22);
    e.setMedia(1, 4);
    e.setMedia(2, 1);
    e.setTitle("T");
    e.setArtist("A");
    e.setSourceName("a.wav");

    // 1138 is 38 header bytes plus 1000 audio bytes plus one 100-byte entry at offset 1038.
    std::vector<std::uint8_t> file(1138);
    std::copy(h.raw.begin(), h.raw.end(), file.begin());
    std::copy(wav.begin(), wav.end(), file.begin() + 38);
    std::copy(e.raw.begin(), e.raw.end(), file.begin() + 1038);
    ASSERT_EQ(file.size(), 1138u);

    // Data length 1000 appears little-endian as E8 03 00 00 at bytes 4 to 7. The volume title
    // starts at byte 8 and is zero-filled up to byte 38.
    std::vector<std::uint8_t> header = {0x44, 0x53, 0x4B, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x41, 0x42, 0x43};
    header.resize(38, 0);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));

    // Traced entry layout: size at bytes 4 to 7, position 39 (0x27) at 8 to 11, seconds at 12 to
    // 13, the three media bytes at 14 to 16, title from 17, artist from 47, and source name from
    // 77 up to 100.
    std::vector<std::uint8_t> entry = {0x44, 0x52, 0x0A, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x27,
                                       0x00, 0x00, 0x00, 0x05, 0x00, 0x16, 0x04, 0x01};
    entry.push_back(0x54);
    entry.resize(47, 0);
    entry.push_back(0x41);
    entry.resize(77, 0);
    for (char c : std::string("a.wav")) entry.push_back(static_cast<std::uint8_t>(c));
    entry.resize(100, 0);
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), file.begin() + 1038));

    // And the accessors read back what was written.
    TrackEntry r;
    std::copy(file.begin() + 1038, file.end(), r.raw.begin());
    EXPECT_EQ(r, e);
    EXPECT_EQ(r.position(), 39);
    EXPECT_EQ(r.seconds(), 5);
    EXPECT_EQ(r.sourceName(), "a.wav");
}

TEST(Records, ThirtyByteTitleHasNoZeroAndReadsBackWhole) {
    const std::string t30 = "あいうえおかきくけこさしすせそ";  // 15 full-width = 30 bytes
    TrackEntry e;
    e.setTitle(t30);
    // Fifteen two-byte characters fill the 30-byte field exactly, so no terminating zero is stored
    // and reading stops at the field's end.
    for (auto b : e.titleField()) EXPECT_NE(b, 0);
    EXPECT_EQ(e.title(), t30);
    EXPECT_EQ(e.artistField()[0], 0);  // the neighbouring field is untouched

    DiskHeader h;
    h.setVolumeTitle(t30);
    EXPECT_EQ(h.volumeTitle(), t30);
}

TEST(Records, IntegersAreLittleEndianAndSigned) {
    TrackEntry e;
    e.setSize(0x01020304);
    EXPECT_EQ(e.raw[4], 0x04);
    EXPECT_EQ(e.raw[7], 0x01);
    e.setSeconds(-1);
    EXPECT_EQ(e.raw[12], 0xFF);
    EXPECT_EQ(e.seconds(), -1);
    // Setting 0xFF then 0x7F gives 0x7FFF, the largest positive 16-bit value, so the high byte's
    // top bit alone decides the sign.
    e.raw[12] = 0xFF;
    e.raw[13] = 0x7F;
    EXPECT_EQ(e.seconds(), 32767);
}

TEST(Records, TagClearingAndFields) {
    Id3Tag zero;
    EXPECT_EQ(zero.genre(), 0);  // a new record is all zero
    Id3Tag t = Id3Tag::cleared();
    EXPECT_EQ(t.genre(), 255);
    EXPECT_FALSE(t.hasTagMark());
    // Bytes 0 to 126 stay zero while the genre byte 127 holds 255.
    for (std::size_t i = 0; i < 127; ++i) EXPECT_EQ(t.raw[i], 0) << i;

    t.setTagMark();
    t.setTitle("Song");
    t.setArtist("歌手");
    t.setAlbum("Al");
    t.setYear("1999");
    t.setComment("c");
    t.setGenre(17);
    EXPECT_TRUE(t.hasTagMark());
    // The title starts at byte 3, after the three-byte mark. The artist starts at 33, the year at
    // 93 and the comment at 97.
    EXPECT_EQ(t.raw[3], 'S');
    EXPECT_EQ(t.raw[33], 0x89);  // 歌 in CP932
    EXPECT_EQ(t.raw[93], '1');
    EXPECT_EQ(t.raw[97], 'c');
    EXPECT_EQ(t.artist(), "歌手");
    EXPECT_EQ(t.year(), "1999");
    EXPECT_EQ(t.genre(), 17);
}

TEST(Records, TypeCodeRanges) {
    using namespace mivola::disk::type;
    // Tagged codes span 60 to 69. Adding kTagRaise to an untagged code gives its tagged code.
    EXPECT_TRUE(isTaggedMpeg(60) && isTaggedMpeg(67) && isTaggedMpeg(69));
    EXPECT_FALSE(isTaggedMpeg(59) || isTaggedMpeg(70));
    EXPECT_TRUE(isUntaggedMpeg(52) && !isUntaggedMpeg(62));
    EXPECT_EQ(52 + kTagRaise, 62);
}
