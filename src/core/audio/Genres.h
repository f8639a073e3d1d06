#pragma once
// The ID3v1 genre list as the program names it: numbers 0 to 147 follow the
// common ID3v1 numbering, 148 "Unknown" is the program's own value for a tag
// without a genre. The names keep the program's spelling ("Bluse", "Hip-Pop"):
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
// 148 "Unknown", which a commit then writes unless another genre is chosen.
int shownGenre(std::uint8_t stored);

// The name of a genre number; numbers outside 0..148 have the name of 148.
std::string_view genreName(int number);

// The number of a genre name, spelled exactly as the list spells it.
std::optional<int> genreNumber(std::string_view name);

// The genre of the list's text at a commit: 148 for an empty text, else the
// number of the name; none when the text names no genre.
std::optional<int> genreFromListText(std::string_view text);

}  // namespace mivola::audio
