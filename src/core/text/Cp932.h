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

// Trims ASCII blanks at both ends.
std::string trimBlanks(std::string_view s);

// Upper-cases ASCII letters only; everything else stays as it is.
std::string asciiUpper(std::string_view s);

// The last n characters (code points) of a UTF-8 text, all of it when shorter.
std::string lastChars(std::string_view utf8, std::size_t n);

// The text without its last n characters (code points).
std::string dropLastChars(std::string_view utf8, std::size_t n);

}  // namespace mivola::text
