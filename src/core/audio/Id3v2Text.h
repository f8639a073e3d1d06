#pragma once
// The title and the artist an ID3v2 tag at the start of a file names, for
// the files that carry their texts only there (most MP3s of today): the
// frames TIT2 and TPE1 (TT2 and TP1 in version 2.2), in any of the four text
// encodings. Versions 2.2, 2.3 and 2.4 are read, with unsynchronisation, an
// extended header and a footer; compressed and encrypted frames are passed
// over. The reader trusts no size in the tag: it never reads past the tag's
// end nor past what it read of it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/io/ByteSource.h"

namespace mivola::audio {

struct Id3v2Texts {
    std::optional<std::string> title;   // UTF-8; none when absent or empty
    std::optional<std::string> artist;  // UTF-8
};

// The texts of a tag held in memory from its 10-byte header on; bytes past
// its end are ignored.
Id3v2Texts parseId3v2Texts(std::span<const std::uint8_t> tag);

// The texts of the first ID3v2 tag at the start of the source; none when it
// has no well-formed one or the read fails. At most the tag's first 256 KiB
// are read (the texts come long before any picture).
Id3v2Texts readId3v2Texts(const io::ByteSource& src);

// A text as a 30-byte title or artist field takes it: trimmed of blanks and
// cut to 30 CP932 bytes without splitting a character; none when it is empty
// or holds a character that CP932 cannot store.
std::optional<std::string> storableText(const std::optional<std::string>& utf8);

}  // namespace mivola::audio
