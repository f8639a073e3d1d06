#pragma once
// The ID3v1 genre list as the program names it: numbers 0 to 147 follow the
// common ID3v1 numbering, 148 "Unknown" is the program's own value for a tag
// without a genre. "Unknown" is stored as 255, the byte other readers take as
// no genre (to them 148 is "Abstract"); a 148 read from a file still shows as
// "Unknown". The names keep the program's spelling ("Bluse", "Hip-Pop"):
// they are what its list shows and what its users have chosen from.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mivola::audio {

inline constexpr int kGenreCount = 149;
inline constexpr int kUnknownGenre = 148;

// The names by genre number, 0 to 148.
std::span<const std::string_view, kGenreCount> genreNames();

// The genre a stored byte shows: numbers above 148 (255 is common) show as
// 148 "Unknown".
int shownGenre(std::uint8_t stored);

// The byte a tag stores for a genre number: the number itself, 255 for 148.
std::uint8_t storedGenre(int number);

// The name of a genre number; numbers outside 0..148 have the name of 148.
std::string_view genreName(int number);

// The number of a genre name, spelled exactly as the list spells it.
std::optional<int> genreNumber(std::string_view name);

// The genre of the list's text at a commit: 148 for an empty text, else the
// number of the name; none when the text names no genre.
std::optional<int> genreFromListText(std::string_view text);

}  // namespace mivola::audio
