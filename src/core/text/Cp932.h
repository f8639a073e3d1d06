#pragma once
// Text as the disk files and tags store it: code page 932 (the Windows
// flavour of Shift-JIS). Strings inside the program are UTF-8; every byte
// limit of the system (30 for titles, 23 for source names, ...) is counted in
// CP932 bytes, so all conversions and cuts go through here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mivola::text {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 to CP932. A character CP932 cannot hold becomes "?", as the Windows
// conversion does; invalid UTF-8 is treated the same way.
Bytes encode(std::string_view utf8);

// CP932 to UTF-8. A byte sequence that is not valid CP932 (a lone lead byte at
// the end, an unassigned code) becomes "?".
std::string decode(std::span<const std::uint8_t> cp932);

// True when every character of the text has a CP932 form, so that encode()
// stores it without a "?". False for invalid UTF-8 too. Every place that
// takes text for a disk or a tag asks this before it takes it.
bool fitsCp932(std::string_view utf8);

// The text without the characters that have no CP932 form.
std::string keepCp932(std::string_view utf8);

// Number of bytes the text takes in CP932.
std::size_t byteLength(std::string_view utf8);

// True when b starts a double-byte character in CP932.
constexpr bool isLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The longest prefix of the CP932 bytes that fits in maxBytes without leaving
// the first half of a double-byte character at its end.
Bytes cutBytes(std::span<const std::uint8_t> cp932, std::size_t maxBytes);

// The text cut to at most maxBytes CP932 bytes, never splitting a character.
std::string cutText(std::string_view utf8, std::size_t maxBytes);

// Writes a fixed-size text field: every byte zero, then the text's CP932
// bytes from the start (cut without splitting a character if it is longer).
void writeField(std::span<std::uint8_t> field, std::string_view utf8);

// Reads a fixed-size text field: the bytes before the first zero byte (all of
// them when there is none), decoded, with ASCII blanks trimmed at both ends.
std::string readField(std::span<const std::uint8_t> field);

// Reads a fixed-size text field for showing only, whatever wrote it: the
// bytes before the first zero byte as UTF-8 when they are valid UTF-8 with
// characters beyond ASCII (an encoding that reads as CP932 too, but as the
// wrong characters: "é" would show as two half-width katakana), else as CP932
// when they are valid CP932, else as Latin-1; ASCII blanks trimmed at both
// ends. A field the program wrote itself reads as readField() does.
std::string readFieldReadable(std::span<const std::uint8_t> field);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view s);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);

// True when the bytes are CP932 without an unassigned code or a lone lead byte.
bool isValidCp932(std::span<const std::uint8_t> bytes);

// Trims ASCII blanks at both ends.
std::string trimBlanks(std::string_view s);

// Upper-cases ASCII letters only; everything else stays as it is.
std::string asciiUpper(std::string_view s);

// The last n characters (code points) of a UTF-8 text, all of it when shorter.
std::string lastChars(std::string_view utf8, std::size_t n);

// The text without its last n characters (code points).
std::string dropLastChars(std::string_view utf8, std::size_t n);

}  // namespace mivola::text
