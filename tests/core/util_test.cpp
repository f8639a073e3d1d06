/*
 * Checks mivola::util's text helpers against fixed expected outputs: clock-style time text,
 * comma-grouped sizes, display names shortened to 23 CP932 bytes, extension classes, and proposed
 * disk names. One test also checks that proposeDiskName rewrites the string it is given.
 */
#include "core/util/Util.h"

#include <gtest/gtest.h>

#include "core/text/Cp932.h"

using namespace mivola::util;

TEST(Util, TimeText) {
    const std::pair<int, const char*> cases[] = {
        {0, "00：00"}, {75, "01：15"}, {185, "03：05"}, {5999, "99：59"}, {6000, "00：00"}, {32767, "46：07"},
    };
    // Minutes keep only two digits. 32767 seconds is 546 minutes and 7 seconds, shown as "46：07".
    // 6000 seconds is 100 minutes, shown as "00：00".
    for (auto [s, t] : cases) EXPECT_EQ(timeText(s), t) << s;
}

TEST(Util, SizeText) {
    // Zero gives an empty string, not "0".
    EXPECT_EQ(sizeText(0), "");
    EXPECT_EQ(sizeText(38), "38");
    EXPECT_EQ(sizeText(1138), "1,138");
    EXPECT_EQ(sizeText(1234567), "1,234,567");
    EXPECT_EQ(sizeText(12345678), "12,345,678");
    EXPECT_EQ(sizeText(2147483647), "2,147,483,647");
}

TEST(Util, ShortName) {
    EXPECT_EQ(shortDisplayName("/music/abc.mp3"), "abc.mp3");
    EXPECT_EQ(shortDisplayName("abc.mp3"), "abc.mp3");
    EXPECT_EQ(shortDisplayName("/x/ABCDEFGHIJKLMNOPQRS.mp3"), "ABCDEFGHIJKLMNOPQRS.mp3");  // exactly 23
    // A name over 23 bytes keeps 18 head bytes, then "~", then the four-byte extension: 18 + 1 + 4
    // = 23.
    EXPECT_EQ(shortDisplayName("/x/ABCDEFGHIJKLMNOPQRSTUVWXYZ.mp3"), "ABCDEFGHIJKLMNOPQR~.mp3");

    // Byte 17 is the lead byte of "あ": 17 bytes, a blank, "~", the last four.
    std::string lead = "ABCDEFGHIJKLMNOPQあいう.mp3";
    std::string s = shortDisplayName("/x/" + lead);
    EXPECT_EQ(s, "ABCDEFGHIJKLMNOPQ ~.mp3");
    EXPECT_EQ(mivola::text::byteLength(s), 23u);

    // Full-width characters from byte 0: byte 17 is the trailing half of the
    // ninth character, which is not tested; the head is 18 bytes.
    std::string wide = "あいうえおかきくけこさしす.wav";  // 26 + 4 bytes
    EXPECT_EQ(shortDisplayName(wide), "あいうえおかきくけ~.wav");

    // Half-width katakana are single bytes and never lead bytes.
    std::string kana = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ.mp3";  // 20 + 4 bytes
    // Each half-width katakana counts as one byte, so the head keeps 18 characters.
    EXPECT_EQ(shortDisplayName(kana), "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂ~.mp3");
}

TEST(Util, ExtensionClasses) {
    const std::pair<const char*, ExtClass> cases[] = {
        {"SONG.mp3", ExtClass::Audio}, {"a.MID", ExtClass::Audio},    {"a.wav", ExtClass::Audio},
        {"a.aif", ExtClass::Audio},    {"a.rmp", ExtClass::Audio},    {"a.rmi", ExtClass::Audio},
        {"a.mp2", ExtClass::Audio},    {"a.mp1", ExtClass::Audio},    {"a.mpg", ExtClass::Audio},
        {"x.dsk", ExtClass::Disk},     {"x.D_q", ExtClass::Disk},     {"x.d_z", ExtClass::Disk},
        {"x.d_1", ExtClass::Invalid},  {"x.aiff", ExtClass::Invalid}, {"x.dsk1", ExtClass::Invalid},
        {"dsk", ExtClass::Invalid},    {"", ExtClass::Invalid},
    };
    // Case does not matter. "D_" followed by a letter counts as Disk, but followed by a digit it
    // is Invalid.
    for (auto [p, c] : cases) EXPECT_EQ(extensionClass(p), c) << p;
    EXPECT_EQ(upperExtension("x.d_1"), ".D_1");
}

TEST(Util, ProposedNewDiskNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "abc.dsk"},     {"abc.DSK", "abc.dsk"},       {"abc.D_X", "abc.d_x"},
        {"abc.d_1", "abc.dsk"}, {"song.mp3", "song.mp3.dsk"},
    };
    for (auto [typed, proposed] : cases) {
        std::string t = typed;
        // A Disk extension is lowercased and "abc.d_1" becomes "abc.dsk". An audio name like
        // "song.mp3" keeps its extension and gains ".dsk".
        EXPECT_EQ(proposeDiskName(t), proposed) << typed;
    }
    std::string t = "abc.D_X";
    proposeDiskName(t);
    // The typed string itself is rewritten, not only the return value.
    EXPECT_EQ(t, "abc.d_x");
}
