// mivola-disk tag FILE [--title T] [--artist A] [--album A] [--year YYYY]
//                      [--comment C] [--genre NUMBER|NAME] [--add]
// Edits the ID3v1 tag at the end of an MPEG file, or adds one with --add, as
// the tag editor does for a single file. Fields not given keep their bytes.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "CliUtil.h"
#include "ProbeCommands.h"
#include "core/audio/Genres.h"
#include "core/audio/Probe.h"
#include "core/audio/TagWrite.h"
#include "core/disk/Records.h"
#include "core/text/Cp932.h"
#include "core/util/Util.h"

namespace mivola::cli {

namespace {

constexpr const char* kTagUsage =
    "usage: mivola-disk tag FILE [--title T] [--artist A] [--album A] [--year YYYY] [--comment C]\n"
    "                            [--genre NUMBER|NAME] [--add]";

struct TextOption {
    const char* flag;
    audio::TagField field;
};

// In the order of the record's fields.
constexpr TextOption kTextOptions[] = {
    {"--title", audio::TagField::Title},     {"--artist", audio::TagField::Artist},
    {"--album", audio::TagField::Album},     {"--year", audio::TagField::Year},
    {"--comment", audio::TagField::Comment},
};

// A number 0..148, or a name of the list; names also match without regard to
// the case of ASCII letters, which a shell user cannot see in the list.
std::optional<int> parseGenre(const std::string& v) {
    if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos) {
        if (v.size() > 3) return std::nullopt;
        int n = std::stoi(v);
        if (n < audio::kGenreCount) return n;
        return std::nullopt;
    }
    if (auto n = audio::genreNumber(v)) return n;
    std::string upper = text::asciiUpper(v);
    for (int n = 0; n < audio::kGenreCount; ++n) {
        if (text::asciiUpper(audio::genreName(n)) == upper) return n;
    }
    return std::nullopt;
}

std::string writeFailure(const std::string& path, const audio::TagWriteResult& r) {
    switch (r.status) {
        case audio::TagWriteStatus::NotMpeg:
            return path + " has no MPEG frame header where its audio begins (byte " +
                   std::to_string(r.foundByte) + " at offset " + std::to_string(r.offset) +
                   "); nothing written";
        case audio::TagWriteStatus::NoTag:
            return path + " has no tag at offset " + std::to_string(r.offset) + " (byte " +
                   std::to_string(r.foundByte) + "); nothing written";
        default:
            break;
    }
    const char* what = r.stage == audio::TagWriteStage::Open   ? "cannot open "
                       : r.stage == audio::TagWriteStage::Read ? "cannot read "
                                                               : "cannot write ";
    return what + path + ": " + std::to_string(r.errorNumber) + " " + r.description +
           "; the file is unchanged";
}

// The command's words: the file, the texts and the genre as given.
struct TagWords {
    std::optional<std::string> path;
    std::optional<std::string> texts[std::size(kTextOptions)];
    std::optional<std::string> genre;
    bool add = false;
};

int parseTagWords(const std::vector<std::string>& args, TagWords& w) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--add") {
            w.add = true;
            continue;
        }
        bool isValueOption = a == "--genre";
        std::optional<std::string>* slot = a == "--genre" ? &w.genre : nullptr;
        for (std::size_t k = 0; k < std::size(kTextOptions); ++k) {
            if (a == kTextOptions[k].flag) {
                isValueOption = true;
                slot = &w.texts[k];
            }
        }
        if (isValueOption) {
            if (i + 1 >= args.size()) return fail(kExitUsage, "tag: " + a + " needs a value\n" + kTagUsage);
            *slot = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return fail(kExitUsage, "tag: unknown option " + a + "\n" + kTagUsage);
        } else if (w.path) {
            return fail(kExitUsage, std::string("tag: one file at a time\n") + kTagUsage);
        } else {
            w.path = a;
        }
    }
    if (!w.path) return fail(kExitUsage, kTagUsage);
    return kExitOk;
}

// The limits of the tag editor, counted in CP932 bytes as typed, and the
// genre as a number.
int checkTagWords(const TagWords& w, std::optional<int>& genre) {
    for (std::size_t k = 0; k < std::size(kTextOptions); ++k) {
        if (!w.texts[k]) continue;
        const TextOption& o = kTextOptions[k];
        if (o.field == audio::TagField::Year) {
            if (!audio::isTagYear(*w.texts[k]))
                return fail(kExitUsage, "tag: --year takes at most four half-width digits");
        } else if (std::string why; !storable(*w.texts[k], SIZE_MAX, std::string("tag: ") + o.flag, why)) {
            return fail(kExitUsage, why);
        } else if (text::byteLength(*w.texts[k]) > audio::tagFieldLimit(o.field)) {
            return fail(kExitUsage, std::string("tag: ") + o.flag + " is longer than 30 bytes in CP932");
        }
    }
    if (w.genre) {
        genre = parseGenre(*w.genre);
        if (!genre)
            return fail(kExitUsage,
                        "tag: no genre " + *w.genre + " (a number 0 to 148 or a name of the list)");
    }
    return kExitOk;
}

// The record the file has (overwritten in place) or a cleared one (added
// after its end, with --add).
int startingTag(const TagWords& w, disk::Id3Tag& tag, audio::TagWriteMode& mode) {
    const std::string& path = *w.path;
    audio::ProbeResult probed = audio::probeFile(path, util::shortDisplayName(path));
    if (probed.error) return fail(kExitUsage, "tag: " + path + ": " + probed.error->message());
    int type = probed.entry.typeCode();
    if (disk::type::isTaggedMpeg(type)) {
        tag = probed.tag;
        mode = audio::TagWriteMode::Overwrite;
    } else if (type >= 50 && type <= 57) {
        if (!w.add) return fail(kExitUsage, "tag: " + path + " has no ID3v1 tag; --add adds one");
        tag = disk::Id3Tag::cleared();
        mode = audio::TagWriteMode::Append;
    } else {
        return fail(kExitUsage, "tag: " + path + " is not an MPEG audio file that can carry an ID3v1 tag");
    }
    return kExitOk;
}

}  // namespace

int cmdTag(const std::vector<std::string>& args) {
    TagWords w;
    std::optional<int> genre;
    if (int code = parseTagWords(args, w)) return code;
    if (int code = checkTagWords(w, genre)) return code;
    disk::Id3Tag tag;
    audio::TagWriteMode mode = audio::TagWriteMode::Overwrite;
    if (int code = startingTag(w, tag, mode)) return code;

    // The fields given change; the others keep their bytes, as in the editor.
    const audio::TagFields shown = audio::shownFields(tag);
    audio::TagFields edited = shown;
    std::string* editedTexts[] = {&edited.title, &edited.artist, &edited.album, &edited.year,
                                  &edited.comment};
    for (std::size_t k = 0; k < std::size(kTextOptions); ++k) {
        if (w.texts[k]) *editedTexts[k] = *w.texts[k];
    }
    tag = audio::updateTag(tag, shown, edited);
    // A genre given is written even when it is the one shown (a 200 shows
    // as "Unknown" too).
    if (genre) tag.setGenre(audio::storedGenre(*genre));

    const std::string& path = *w.path;
    audio::TagWriteResult r = audio::writeSingleFileTag(path, tag, mode);
    if (!r.ok()) return fail(kExitUsage, "tag: " + writeFailure(path, r));
    std::string done = path + (mode == audio::TagWriteMode::Append ? ": tag added\n" : ": tag updated\n");
    std::fwrite(done.data(), 1, done.size(), stdout);
    return kExitOk;
}

}  // namespace mivola::cli
