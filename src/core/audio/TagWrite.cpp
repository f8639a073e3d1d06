#include "core/audio/TagWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/text/Cp932.h"

namespace mivola::audio {

namespace {

constexpr std::size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
constexpr std::size_t kGenreAt = 127;

void putField(disk::Id3Tag& tag, std::size_t at, TagField field, const std::string& utf8) {
    text::writeField(std::span(tag.raw).subspan(at, tagFieldLimit(field)), text::trimBlanks(utf8));
}

// Owns the descriptor so that every road out closes it. Once fsync has
// succeeded the tag is on the disk, so the result of close adds nothing.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads all of out at offset; returns the number read (short at the end), or
// -1 with errno set.
ssize_t readAt(int fd, std::span<std::uint8_t> out, std::int64_t offset) {
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes all of data at offset; false with errno set when any of it fails. A
// write that stops short without an error (the file-size limit, a full disk)
// is retried, and the retry then reports why.
bool writeAt(int fd, std::span<const std::uint8_t> data, std::int64_t offset) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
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
    tag.raw[kGenreAt] = static_cast<std::uint8_t>(f.genre);
    return tag;
}

TagWriteResult writeSingleFileTag(const std::string& path, const disk::Id3Tag& tag, TagWriteMode mode) {
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return ioError(TagWriteStage::Open, errno, 0);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return ioError(TagWriteStage::Open, errno, 0);
    if (!S_ISREG(st.st_mode)) return ioError(TagWriteStage::Open, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, 0);
    const std::int64_t length = st.st_size;

    TagWriteResult r;
    std::uint8_t first = 0;
    if (readAt(fd.get(), std::span(&first, 1), 0) < 0) return ioError(TagWriteStage::Read, errno, 0);
    if (first != 0xFF) {
        r.status = TagWriteStatus::NotMpeg;
        r.foundByte = first;
        return r;
    }

    std::array<std::uint8_t, disk::kTagSize> old{};
    if (mode == TagWriteMode::Overwrite) {
        r.offset = length - static_cast<std::int64_t>(disk::kTagSize);
        if (r.offset < 0) {
            r.status = TagWriteStatus::NoTag;
            return r;
        }
        ssize_t n = readAt(fd.get(), old, r.offset);
        if (n < 0) return ioError(TagWriteStage::Read, errno, r.offset);
        // All three letters, not only the "T": 128 bytes of sound that happen
        // to start with a "T" must not be written over.
        if (n != static_cast<ssize_t>(old.size()) || std::memcmp(old.data(), "TAG", 3) != 0) {
            r.status = TagWriteStatus::NoTag;
            r.foundByte = old[0];
            return r;
        }
    } else {
        r.offset = length;
    }

    // Puts the file back as it was: the old tag's bytes, or the old length.
    auto undo = [&] {
        if (mode == TagWriteMode::Overwrite) {
            writeAt(fd.get(), old, r.offset);
        } else {
            while (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0 && errno == EINTR) {
            }
        }
    };

    if (!writeAt(fd.get(), tag.raw, r.offset)) {
        int e = errno;
        undo();
        return ioError(TagWriteStage::Write, e, r.offset);
    }
    if (::fsync(fd.get()) != 0) {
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
