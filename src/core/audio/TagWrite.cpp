#include "core/audio/TagWrite.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/audio/MpegLayout.h"
#include "core/disk/Io.h"
#include "core/io/ByteSource.h"
#include "core/text/Cp932.h"

namespace mivola::audio {

namespace {

constexpr std::size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
constexpr std::size_t kGenreAt = 127;

void putField(disk::Id3Tag& tag, std::size_t at, TagField field, const std::string& utf8) {
    text::writeField(std::span(tag.raw).subspan(at, tagFieldLimit(field)), text::trimBlanks(utf8));
}

TagWriteResult ioError(TagWriteStage stage, int number, std::int64_t offset) {
    TagWriteResult r;
    r.status = TagWriteStatus::IoError;
    r.stage = stage;
    r.errorNumber = number;
    r.description = std::strerror(number);
    r.offset = offset;
    return r;
}

}  // namespace

std::size_t tagFieldLimit(TagField field) { return field == TagField::Year ? 4 : 30; }

std::optional<TagField> firstBadField(const TagFields& f) {
    const std::pair<TagField, const std::string*> texts[] = {
        {TagField::Title, &f.title}, {TagField::Artist, &f.artist},   {TagField::Album, &f.album},
        {TagField::Year, &f.year},   {TagField::Comment, &f.comment},
    };
    for (auto [field, s] : texts) {
        if (text::byteLength(*s) > tagFieldLimit(field)) return field;
    }
    if (f.genre < 0 || f.genre >= kGenreCount) return TagField::Genre;
    return std::nullopt;
}

bool isTagYear(std::string_view year) {
    if (year.size() > 4) return false;
    for (char c : year) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

disk::Id3Tag buildTag(const TagFields& f) {
    disk::Id3Tag tag;  // all zero
    tag.setTagMark();
    putField(tag, kTitleAt, TagField::Title, f.title);
    putField(tag, kArtistAt, TagField::Artist, f.artist);
    putField(tag, kAlbumAt, TagField::Album, f.album);
    putField(tag, kYearAt, TagField::Year, f.year);
    putField(tag, kCommentAt, TagField::Comment, f.comment);
    tag.raw[kGenreAt] = storedGenre(f.genre);
    return tag;
}

TagFields shownFields(const disk::Id3Tag& tag) {
    auto field = [&tag](std::size_t at, TagField f) {
        return text::readFieldReadable(std::span(tag.raw).subspan(at, tagFieldLimit(f)));
    };
    TagFields f;
    f.title = field(kTitleAt, TagField::Title);
    f.artist = field(kArtistAt, TagField::Artist);
    f.album = field(kAlbumAt, TagField::Album);
    f.year = field(kYearAt, TagField::Year);
    f.comment = field(kCommentAt, TagField::Comment);
    f.genre = shownGenre(tag.raw[kGenreAt]);
    return f;
}

disk::Id3Tag updateTag(const disk::Id3Tag& base, const TagFields& shown, const TagFields& edited) {
    disk::Id3Tag tag = base;
    tag.setTagMark();
    const struct {
        std::size_t at;
        TagField field;
        const std::string TagFields::*text;
    } fields[] = {
        {kTitleAt, TagField::Title, &TagFields::title},
        {kArtistAt, TagField::Artist, &TagFields::artist},
        {kAlbumAt, TagField::Album, &TagFields::album},
        {kYearAt, TagField::Year, &TagFields::year},
        {kCommentAt, TagField::Comment, &TagFields::comment},
    };
    // ID3v1.1 keeps a track number at the end of the comment.
    constexpr std::size_t kTrackZeroAt = kCommentAt + 28, kTrackAt = kCommentAt + 29;
    const bool hasTrack = base.raw[kTrackZeroAt] == 0 && base.raw[kTrackAt] != 0;
    for (const auto& f : fields) {
        if (text::trimBlanks(edited.*f.text) == text::trimBlanks(shown.*f.text)) continue;
        putField(tag, f.at, f.field, edited.*f.text);
        if (f.field == TagField::Comment && hasTrack && tag.raw[kTrackZeroAt] == 0 && tag.raw[kTrackAt] == 0)
            tag.raw[kTrackAt] = base.raw[kTrackAt];
    }
    if (edited.genre != shown.genre) tag.raw[kGenreAt] = storedGenre(edited.genre);
    return tag;
}

TagWriteResult writeSingleFileTag(const std::string& path, const disk::Id3Tag& tag, TagWriteMode mode) {
    // Closed on every road out. Once fsync has succeeded the tag is on the
    // disk, so the result of close adds nothing.
    io::FileSource file;
    if (int e = file.open(path, io::FileSource::Access::ReadWrite)) return ioError(TagWriteStage::Open, e, 0);
    const std::int64_t length = file.size();

    TagWriteResult r;
    // Most MP3 files begin with an ID3v2 tag: the frame header that makes
    // the file MPEG audio is looked for where the probe found the audio.
    const std::int64_t audioAt = skipId3v2Tags(file);
    std::uint8_t first = 0;
    if (std::int64_t n = file.readAt(audioAt, std::span(&first, 1)); n < 0) {
        return ioError(TagWriteStage::Read, static_cast<int>(-n), audioAt);
    }
    if (first != 0xFF) {
        r.status = TagWriteStatus::NotMpeg;
        r.foundByte = first;
        r.offset = audioAt;
        return r;
    }

    std::array<std::uint8_t, disk::kTagSize> old{};
    if (mode == TagWriteMode::Overwrite) {
        r.offset = length - static_cast<std::int64_t>(disk::kTagSize);
        if (r.offset < 0) {
            r.status = TagWriteStatus::NoTag;
            return r;
        }
        std::int64_t n = file.readAt(r.offset, old);
        if (n < 0) return ioError(TagWriteStage::Read, static_cast<int>(-n), r.offset);
        // All three letters, not only the "T": 128 bytes of sound that happen
        // to start with a "T" must not be written over.
        if (n != static_cast<std::int64_t>(old.size()) || std::memcmp(old.data(), "TAG", 3) != 0) {
            r.status = TagWriteStatus::NoTag;
            r.foundByte = old[0];
            return r;
        }
    } else {
        r.offset = length;
    }

    // Puts the file back as it was: the old tag's bytes, or the old length.
    // Nothing more can be done if that fails too.
    auto undo = [&] {
        if (mode == TagWriteMode::Overwrite) {
            disk::SysError ignored;
            disk::writeAll(file.fd(), r.offset, old, ignored, path);
        } else {
            while (::ftruncate(file.fd(), static_cast<off_t>(length)) != 0 && errno == EINTR) {
            }
        }
    };

    // A write that stops short without an error (the file-size limit, a full
    // disk) is retried, and the retry then reports why.
    if (disk::SysError err; !disk::writeAll(file.fd(), r.offset, tag.raw, err, path)) {
        undo();
        return ioError(TagWriteStage::Write, err.number, r.offset);
    }
    if (::fsync(file.fd()) != 0) {
        int e = errno;
        undo();
        return ioError(TagWriteStage::Sync, e, r.offset);
    }
    return r;
}

void noteAppendedTag(disk::TrackEntry& entry) {
    entry.setTypeCode(static_cast<std::uint8_t>(entry.typeCode() + disk::type::kTagRaise));
    entry.setSize(entry.size() + static_cast<std::int32_t>(disk::kTagSize));
}

}  // namespace mivola::audio
