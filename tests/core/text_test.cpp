#include <gtest/gtest.h>

#include "core/text/Cp932.h"

using namespace mivola::text;

namespace {
Bytes B(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}
}  // namespace

TEST(Cp932, RoundTripsTheCharactersThatDifferFromPlainShiftJis) {
    struct Case {
        const char* utf8;
        Bytes cp932;
    };
    const Case cases[] = {
        {"ABC", B({0x41, 0x42, 0x43})},
        {"あ", B({0x82, 0xA0})},
        {"～", B({0x81, 0x60})},  // wave dash as CP932 maps it: U+FF5E
        {"①", B({0x87, 0x40})},   // NEC special character
        {"ｱｲ", B({0xB1, 0xB2})},  // half-width katakana: one byte each
        {"ミヴォラ", B({0x83, 0x7E, 0x83, 0x94, 0x83, 0x48, 0x83, 0x89})},
        {"：", B({0x81, 0x46})},
        {"　", B({0x81, 0x40})},
        {"髙", B({0xFB, 0xFC})},  // IBM extension
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(decode(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(byteLength(c.utf8), c.cp932.size()) << c.utf8;
    }
}

TEST(Cp932, UnencodableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(encode("a😀b"), B({'a', '?', 'b'}));
    EXPECT_EQ(encode("한"), B({'?'}));
    EXPECT_EQ(encode("x\xff"
                     "y"),
              B({'x', '?', 'y'}));            // invalid UTF-8
    EXPECT_EQ(decode(B({'a', 0x82})), "a?");  // lone lead byte at the end
}

TEST(Cp932, CutNeverLeavesHalfACharacter) {
    // 15 full-width characters are exactly 30 bytes; one more is cut whole.
    std::string fifteen;
    for (int i = 0; i < 16; ++i) fifteen += "あ";
    EXPECT_EQ(byteLength(cutText(fifteen, 30)), 30u);
    EXPECT_EQ(cutText("aあ", 2), "a");  // the lead byte would be byte 2
    EXPECT_EQ(cutText("abc", 30), "abc");
    EXPECT_EQ(cutText("ｱｲｳ", 2), "ｱｲ");  // single-byte katakana cuts anywhere
    EXPECT_EQ(cutBytes(B({0x41, 0x82, 0xA0}), 2), B({0x41}));
}

TEST(Cp932, FixedFieldsAreZeroFilledAndReadToTheFirstZero) {
    std::array<std::uint8_t, 8> f;
    f.fill(0xEE);
    writeField(f, "ab");
    EXPECT_EQ(Bytes(f.begin(), f.end()), B({'a', 'b', 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readField(f), "ab");

    // A full field has no zero byte and reads back whole, blanks trimmed.
    writeField(f, " abcdef ");
    EXPECT_EQ(readField(f), "abcdef");

    // Bytes after the first zero are not part of the text.
    std::array<std::uint8_t, 6> g = {'x', ' ', 0, 'y', 'z', 0};
    EXPECT_EQ(readField(g), "x");

    // Too long a text is cut without splitting a character.
    std::array<std::uint8_t, 3> h;
    writeField(h, "aあい");
    EXPECT_EQ(Bytes(h.begin(), h.end()), B({'a', 0x82, 0xA0}));
}

TEST(Cp932, CharacterHelpers) {
    EXPECT_EQ(lastChars("ファイル.mp3", 4), ".mp3");
    EXPECT_EQ(lastChars("曲あいう", 4), "曲あいう");
    EXPECT_EQ(lastChars("ab", 4), "ab");
    EXPECT_EQ(dropLastChars("song.dsk", 4), "song");
    EXPECT_EQ(asciiUpper("a.d_q　ａ"), "A.D_Q　ａ");
}

TEST(Cp932, WhetherCp932CanHoldATextIsAskedOfEveryCharacter) {
    const struct {
        const char* utf8;
        bool fits;
    } cases[] = {
        {"", true},    {"Song 1?", true}, {"春の歌", true},        {"ｱｲｳ", true},        {"①～∥", true},
        {"§±×", true}, {"é", false},      {"Beyoncé", false},      {"Motörhead", false}, {"한국", false},
        {"a😀", false}, {"x\xff", false},  {"\xed\xa0\x80", false},  // a surrogate written as UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsCp932(c.utf8), c.fits) << c.utf8;
        // What is refused would otherwise have become "?".
        EXPECT_EQ(c.fits, encode(c.utf8) == encode(keepCp932(c.utf8))) << c.utf8;
    }
    EXPECT_EQ(keepCp932("a😀bé春"), "ab春");
}

TEST(Cp932, FieldsOtherTaggersWroteReadAsTheyWereMeant) {
    const struct {
        const char* what;
        Bytes field;
        std::string shown;
    } cases[] = {
        {"CP932", B({0x8F, 0x74, 0x82, 0xCC, 0x89, 0xCC, 0, 0}), "春の歌"},
        {"half-width katakana", B({0xB1, 0xB2, 0xB3}), "ｱｲｳ"},
        {"UTF-8", B({'C', 'a', 'f', 0xC3, 0xA9, 0}), "Café"},
        {"UTF-8 Japanese", B({0xE6, 0x98, 0xA5, ' '}), "春"},
        {"Latin-1", B({'B', 'e', 'y', 'o', 'n', 'c', 0xE9, ' ', 'K', 'n', 'o', 'w', 'l', 'e', 's'}),
         "Beyoncé Knowles"},
        {"Latin-1 at the end", B({'C', 'a', 'f', 0xE9}), "Café"},
        {"ASCII with bytes after the zero", B({' ', 'a', 0, 0xE9}), "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(readFieldReadable(c.field), c.shown) << c.what;
    EXPECT_FALSE(isValidCp932(B({'a', 0x82})));
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));  // overlong
}
