/*
 * Converts among three forms of a genre: its number, the byte a tag stores and the name the list
 * shows, all through one constant table indexed by number. A read goes from the stored byte
 * through shownGenre to a number, then through genreName to text. A write goes from a name through
 * genreNumber or genreFromListText to a number, then through storedGenre to a byte. The table is
 * the only state, and none of it is ever changed.
 */
#include "core/audio/Genres.h"

#include <array>

#include "core/disk/Records.h"

namespace mivola::audio {

namespace {
// clang-format off
constexpr std::array<std::string_view, kGenreCount> kNames = {
    "Bluse", "Classis Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Pop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Deach Metal", "Pranks", "SoundTrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk/Rock", "National Folk", "Swing", "Fast-Fusion", "Bedob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantagarde", "Gothic Rock", "Progressive Rock", "Psychadelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhytmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "Acapella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop", "Unknown",
};
// clang-format on
}  // namespace

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const std::string_view, kGenreCount> genreNames() { return kNames; }

// Any byte above 148 is clamped to 148: 255 gives 148, 148 stays 148 and 17 stays 17.
int shownGenre(std::uint8_t stored) { return stored > kUnknownGenre ? kUnknownGenre : stored; }

std::uint8_t storedGenre(int number) {
    // 148 itself and every number outside 0..147 store the no-genre byte, so a stored byte never
    // reads back as a number above 147.
    if (number < 0 || number >= kUnknownGenre) return disk::kNoGenreByte;
    return static_cast<std::uint8_t>(number);
}

std::string_view genreName(int number) {
    // Clamping before indexing keeps the lookup inside the table: -1 and 200 both give the name at
    // 148.
    if (number < 0 || number >= kGenreCount) number = kUnknownGenre;
    return kNames[static_cast<std::size_t>(number)];
}

std::optional<int> genreNumber(std::string_view name) {
    // A linear, case-sensitive comparison that returns the first match: "Rock" gives 17, and
    // "rock" gives none.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<int> genreFromListText(std::string_view text) {
    // An empty list text means no genre was chosen, so it maps to 148 rather than to none.
    if (text.empty()) return kUnknownGenre;
    return genreNumber(text);
}

}  // namespace mivola::audio
