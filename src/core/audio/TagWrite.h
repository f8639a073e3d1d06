#pragma once
// Building the ID3v1 record from the tag editor's texts, and writing it into a
// single MPEG file: over the tag at its end, or appended after its last byte.
// A write touches the 128 bytes of the tag and nothing else, and a failure
// leaves the file as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/audio/Genres.h"
#include "core/disk/Records.h"

namespace mivola::audio {

// The editor's fields as typed (UTF-8), and the genre number.
struct TagFields {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    int genre = kUnknownGenre;
};

// In the order in which a commit checks them.
enum class TagField { Title, Artist, Album, Year, Comment, Genre };

// Byte limit of a text field in CP932: 30, and 4 for the year.
std::size_t tagFieldLimit(TagField field);

// The first field a commit refuses: a text longer than its limit as typed,
// blanks included (they are trimmed only when the record is built), or a
// genre outside 0..148.
std::optional<TagField> firstBadField(const TagFields& fields);

// A year as the editor lets it be typed: at most four half-width digits.
bool isTagYear(std::string_view year);

// All bytes zero, then "TAG", each text trimmed of blanks at both ends in
// CP932 at its offset, and the genre's byte (storedGenre) in the last byte.
disk::Id3Tag buildTag(const TagFields& fields);

// The fields as the editor shows a record: each text read for showing
// (text::readFieldReadable), the genre as shownGenre gives it.
TagFields shownFields(const disk::Id3Tag& tag);

// The record a commit writes: `base`, the record the fields were shown from
// (a cleared one when a tag is being added), changed only where the user
// changed something. A text field whose trimmed text still equals the one
// shown keeps its bytes exactly, so a field that is not CP932 or that holds
// bytes after its first zero survives an edit of another field; so does the
// genre byte (a 200 or a 148 stays) unless another genre was chosen. An
// ID3v1.1 track number (byte 125 zero, byte 126 the track) stays with a new
// comment that leaves those two bytes free, 28 bytes or shorter.
disk::Id3Tag updateTag(const disk::Id3Tag& base, const TagFields& shown, const TagFields& edited);

enum class TagWriteMode {
    Overwrite,  // the file ends in a tag: its last 128 bytes are replaced
    Append,     // the file has none: 128 bytes are added after its end
};

enum class TagWriteStatus {
    Ok,
    NotMpeg,  // no frame header at the start of the audio (after any ID3v2 tags): foundByte
              // holds the byte there (0 for an empty file)
    NoTag,    // overwriting, but no "TAG" at length - 128 (foundByte is the byte there)
    IoError,  // the system refused: errorNumber, description and stage tell how
};

enum class TagWriteStage { None, Open, Read, Write, Sync };

struct TagWriteResult {
    TagWriteStatus status = TagWriteStatus::Ok;
    std::uint8_t foundByte = 0;
    std::int64_t offset = 0;  // where the tag was written or looked for
    TagWriteStage stage = TagWriteStage::None;
    int errorNumber = 0;
    std::string description;

    bool ok() const { return status == TagWriteStatus::Ok; }
};

// Writes the record into the MPEG file at path, which begins with a frame
// header or with ID3v2 tags followed by one. Only the tag's 128 bytes are
// written; the file is flushed to the disk before success is reported. When
// a write or the flush fails, an overwritten tag gets its old bytes back and
// an appended one is cut off again, so the file keeps its old length.
TagWriteResult writeSingleFileTag(const std::string& path, const disk::Id3Tag& tag, TagWriteMode mode);

// The single file's entry after a tag was appended: the type code rises by
// 10 (52 becomes 62) and the size by 128.
void noteAppendedTag(disk::TrackEntry& entry);

}  // namespace mivola::audio
