/*
 * Exports a disk image's tracks into a folder as separate audio files with an optional M3U8
 * playlist, and imports files, folders and playlists into a new disk image. Export reads
 * everything from one open handle: it verifies the disk, plans every file name (unique without
 * regard to ASCII case), refuses if targets are in the way, and only then writes the tracks one by
 * one and the playlist last. Import first gathers all sources in order, probes each and settles
 * its title, artist and play time, and stops before any lock or write if anything was refused.
 * Under the disk lock it re-opens each file, lays out the entries one add after another, and
 * writes header, audio data and entries as one new file.
 */
#include "core/transfer/DiskTransfer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "core/audio/Id3v2Text.h"
#include "core/disk/DiskEdit.h"
#include "core/disk/DiskRewrite.h"
#include "core/disk/Records.h"
#include "core/text/Cp932.h"
#include "core/util/Util.h"

namespace mivola::transfer {

namespace {

using namespace mivola::disk;

// File systems allow 255 bytes for a name; staying below leaves room for
// the hidden temporary name of the crash-safe write on some of them.
constexpr std::size_t kNameLimit = 254;

// Trailing slashes go first, so "a/b/" gives "b"; a path without any slash comes back whole.
std::string baseName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// A name whose only dot is its first character, such as ".hidden", keeps the whole name; "a.b.mp3"
// gives "a.b".
std::string stemOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass untouched and case folding
// elsewhere covers ASCII letters only.
std::string lowerAscii(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Looks only at the base name, so a dot in a folder name never counts; unlike stemOf, a leading
// dot does count here, so ".m3u" yields "m3u".
std::string extensionOf(const std::string& path) {
    const std::string name = baseName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? "" : lowerAscii(name.substr(dot + 1));
}

// A text as a file name part: characters that cannot stand in a name here
// or on the memory cards and shares other players read (the separators,
// the characters those file systems reserve, control characters) become
// "_"; trailing dots and blanks, which those file systems drop, go too.
std::string nameSafe(const std::string& s) {
    // Works byte by byte: every byte of a multi-byte UTF-8 character is 0x80 or above, so such
    // characters pass through whole.
    std::string out;
    for (unsigned char c : s) {
        const bool bad = c < 0x20 || c == 0x7f ||
                         std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
        out += bad ? '_' : static_cast<char>(c);
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    return out;
}

// isWave is tested before the numeric ranges, and any code no test matches falls through to
// ".mp3".
std::string extensionFor(int typeCode) {
    if (type::isWave(typeCode)) return ".wav";
    if (typeCode >= 20 && typeCode <= 29) return ".rmi";
    if (typeCode >= 30 && typeCode <= 39) return ".mid";
    // MPEG audio in a RIFF WAVE wrapper: other players know it as a WAVE.
    if (typeCode >= 40 && typeCode <= 49) return ".wav";
    if (type::isAiff(typeCode)) return ".aif";
    return ".mp3";
}

// Decides whether export may put an ID3v2 tag in front of a track.
bool isMp3(int typeCode) { return type::isUntaggedMpeg(typeCode) || type::isTaggedMpeg(typeCode); }

// "stem.ext" under the name limit, the stem cut by whole characters.
std::string fitName(std::string stem, const std::string& ext) {
    while (!stem.empty() && stem.size() + ext.size() > kNameLimit) stem = text::dropLastChars(stem, 1);
    // The loop drops one code point at a time, so no UTF-8 sequence is split; if the extension
    // alone passes the limit the stem empties and the result is still too long.
    return stem + ext;
}

// A name not yet taken in the folder's listing (compared without case, as
// the file systems of other players do): "stem (2).ext" and so on.
std::string unclashed(const std::string& name, std::set<std::string>& taken) {
    // The first candidate is the name itself; with "song.mp3" taken, "Song.mp3" becomes "Song
    // (2).mp3", then "Song (3).mp3".
    std::string candidate = name;
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    // The suffix goes to fitName as the extension, so when a cut is needed the stem loses
    // characters and " (n).ext" stays whole.
    for (int n = 2; taken.count(lowerAscii(candidate)); ++n) {
        candidate = fitName(stem, " (" + std::to_string(n) + ")" + ext);
    }
    // Recorded lower-cased, so later tracks and the playlist name avoid this one too.
    taken.insert(lowerAscii(candidate));
    return candidate;
}

// Seven bits per byte, high byte first, as ID3v2 sizes are stored; 200 gives 0, 0, 1, 72, and bits
// above the 28th are dropped.
void synchsafe(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>((v >> 21) & 0x7f));
    out.push_back(static_cast<std::uint8_t>((v >> 14) & 0x7f));
    out.push_back(static_cast<std::uint8_t>((v >> 7) & 0x7f));
    out.push_back(static_cast<std::uint8_t>(v & 0x7f));
}

// Pads to at least two digits: 7 gives "07", 100 gives "100".
std::string twoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

// --- Export -------------------------------------------------------------------

std::string trackFileName(int order, const std::string& title, const std::string& sourceName, int typeCode) {
    // Order 3, title "Rain", a wave type: "03 Rain.wav". Without a usable title the source name
    // minus its extension is used, and with neither the name is just the number.
    std::string stem = nameSafe(text::trimBlanks(title));
    if (stem.empty()) stem = nameSafe(stemOf(text::trimBlanks(sourceName)));
    const std::string prefix = twoDigits(order);
    return fitName(stem.empty() ? prefix : prefix + " " + stem, extensionFor(typeCode));
}

std::string playlistFileName(const std::string& volumeTitle, const std::string& diskPath) {
    // A stem starting with "." would make a hidden file, so it is rejected like an empty one,
    // first for the disk file's own stem, then for "playlist".
    std::string stem = nameSafe(text::trimBlanks(volumeTitle));
    if (stem.empty() || stem.front() == '.') stem = nameSafe(stemOf(baseName(diskPath)));
    if (stem.empty() || stem.front() == '.') stem = "playlist";
    return fitName(stem, ".m3u8");
}

// Each frame is its four-letter id, a synchsafe size counting the encoding byte plus the text, two
// zero flag bytes, encoding 3 (UTF-8) and the text without terminator. Empty values get no frame;
// the track frame is always there.
std::vector<std::uint8_t> id3v24Tag(const std::string& title, const std::string& artist,
                                    const std::string& album, int track, int tracks) {
    std::vector<std::uint8_t> frames;
    auto frame = [&](const char* id, const std::string& value) {
        if (value.empty()) return;
        frames.insert(frames.end(), id, id + 4);
        synchsafe(frames, static_cast<std::uint32_t>(value.size() + 1));
        frames.push_back(0);
        frames.push_back(0);
        frames.push_back(3);  // UTF-8
        frames.insert(frames.end(), value.begin(), value.end());
    };
    frame("TIT2", title);
    frame("TPE1", artist);
    frame("TALB", album);
    frame("TRCK", std::to_string(track) + "/" + std::to_string(tracks));
    // "ID3", version 4.0, no flags, then the size of the frames alone; a four-letter title gives a
    // 15-byte frame and a 10-byte header.
    std::vector<std::uint8_t> tag = {'I', 'D', '3', 4, 0, 0};
    synchsafe(tag, static_cast<std::uint32_t>(frames.size()));
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

namespace {

// Whatever was filled in so far (names, blockers, error) goes back with the status.
ExportResult exportFail(ExportResult& r, ExportStatus s) {
    r.status = s;
    return r;
}

// entry points into the directory read by exportDisk, which outlives every PlannedFile; tag stays
// empty when no ID3v2 tag is wanted.
struct PlannedFile {
    const TrackEntry* entry = nullptr;
    ExportedFile file;
    std::vector<std::uint8_t> tag;
};

// lstat, so a link counts as itself; a path that cannot be looked at adds nothing. Regular files
// and links can be replaced with force, anything else (a folder, a device) cannot.
void addBlocked(ExportResult& r, const std::string& folder, const std::string& name) {
    struct stat st {};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) != 0) return;
    // A symbolic link is replaced itself, never the file it names.
    r.blocked.push_back({name, S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)});
}

// "#EXTINF:seconds,artist - title" then the bare file name, which parsePlaylist reads back
// relative to the playlist's folder and splits at " - ".
std::string playlistText(const std::vector<PlannedFile>& planned) {
    std::string out = "#EXTM3U\n";
    for (const auto& p : planned) {
        const auto& f = p.file;
        out += "#EXTINF:" + std::to_string(f.seconds) + ",";
        out += f.artist.empty() ? f.title : f.artist + " - " + f.title;
        out += "\n" + f.name + "\n";
    }
    return out;
}

}  // namespace

ExportResult exportDisk(const std::string& diskPath, const std::string& folder,
                        const ExportOptions& options) {
    ExportResult r;
    io::FileSource src;
    // open returns a non-zero errno value on failure.
    if (int e = src.open(diskPath)) {
        r.open = e == ENOENT ? OpenStatus::NotFound : OpenStatus::IoError;
        r.error = SysError::fromErrno(e, "open " + diskPath);
        return exportFail(r, ExportStatus::DiskUnreadable);
    }
    // Everything is read from this one open file: a writer renames a new
    // disk over the path, and the tracks stay those of the directory read.
    const VerifyResult v = verifyDisk(src);
    if (!v.opened) {
        r.open = OpenStatus::IoError;
        r.error = v.error;
        return exportFail(r, ExportStatus::DiskUnreadable);
    }
    // Only the first violation is reported.
    if (!v.violations.empty()) {
        r.problem = v.violations.front();
        return exportFail(r, ExportStatus::Damaged);
    }
    const OpenResult disk = readDisk(src);
    if (!disk.ok()) {
        r.open = disk.status;
        r.error = disk.error;
        return exportFail(r, ExportStatus::DiskUnreadable);
    }
    struct stat st {};
    // On failure the stat is repeated so that errno is its own; an existing non-folder reports
    // ENOTDIR.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const int e = ::stat(folder.c_str(), &st) != 0 ? errno : ENOTDIR;
        r.error = SysError::fromErrno(e, "open folder " + folder);
        return exportFail(r, ExportStatus::NoFolder);
    }

    r.volumeTitle = text::readField(disk.header.volumeTitleField());
    const int count = disk.count();
    std::set<std::string> taken;
    std::vector<PlannedFile> planned;
    std::int64_t total = 0;
    // Files follow play order; the slot from slotOfOrder is 1-based, hence slot - 1.
    for (int order = 1; order <= count; ++order) {
        const int slot = slotOfOrder(disk.entries, order);
        const TrackEntry& e = disk.entries[static_cast<std::size_t>(slot - 1)];
        PlannedFile p;
        p.entry = &e;
        p.file.order = order;
        p.file.title = text::readField(e.titleField());
        p.file.artist = text::readField(e.artistField());
        p.file.seconds = e.seconds();
        p.file.name = unclashed(trackFileName(order, p.file.title, e.sourceName(), e.typeCode()), taken);
        if (options.id3v2 && isMp3(e.typeCode())) {
            p.tag = id3v24Tag(p.file.title, p.file.artist, r.volumeTitle, order, count);
            p.file.tagged = true;
        }
        // A file's size includes its tag, but total counts only audio bytes copied from the disk,
        // which is what the progress callback adds up.
        p.file.bytes = static_cast<std::int64_t>(p.tag.size()) + e.size();
        total += e.size();
        planned.push_back(std::move(p));
    }
    // Named after all tracks, so it can never take a track's name.
    if (options.playlist) r.playlistName = unclashed(playlistFileName(r.volumeTitle, diskPath), taken);

    // All blockers are found before anything is written: one that is not a regular file or link
    // refuses even with force, the others only without it.
    for (const auto& p : planned) addBlocked(r, folder, p.file.name);
    if (!r.playlistName.empty()) addBlocked(r, folder, r.playlistName);
    const bool anyFixed = std::any_of(r.blocked.begin(), r.blocked.end(), [](auto& b) { return !b.regular; });
    if (anyFixed || (!r.blocked.empty() && !options.force))
        return exportFail(r, ExportStatus::TargetsInTheWay);
    // Cleared so a successful result lists no blockers.
    r.blocked.clear();

    std::int64_t done = 0;
    if (options.progress) options.progress(0, total);
    for (auto& p : planned) {
        NewFile plan;
        // The tag goes at offset 0; the audio is copied from the disk's 1-based position (hence -
        // 1) to just after the tag.
        if (!p.tag.empty()) plan.write(0, p.tag);
        plan.copy(src, std::int64_t{p.entry->position()} - 1, static_cast<std::int64_t>(p.tag.size()),
                  p.entry->size());
        if (options.progress) {
            // done is shared across all files, so progress keeps rising from the first file to the
            // last.
            plan.onCopied = [&](std::int64_t n) {
                done += n;
                options.progress(done, total);
            };
        }
        const std::string target = folder + "/" + p.file.name;
        auto w = writeNewFile(target, Durability::Flush, LinkPolicy::Replace, plan);
        if (!w.ok()) {
            // Blamed on the disk when reading it failed or it ended early, else on the target;
            // files written before stay and are listed in r.files.
            r.failedPath =
                w.failed == RewriteStep::Read || w.failed == RewriteStep::SourceEnded ? diskPath : target;
            r.error = w.error;
            r.replaced = w.replaced;
            return exportFail(r, ExportStatus::IoError);
        }
        r.files.push_back(p.file);
    }
    // Written only after every track succeeded.
    if (!r.playlistName.empty()) {
        const std::string body = playlistText(planned);
        NewFile plan;
        plan.write(0, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        const std::string target = folder + "/" + r.playlistName;
        auto w = writeNewFile(target, Durability::Flush, LinkPolicy::Replace, plan);
        if (!w.ok()) {
            r.failedPath = target;
            r.error = w.error;
            r.replaced = w.replaced;
            return exportFail(r, ExportStatus::IoError);
        }
    }
    r.status = ExportStatus::Ok;
    return r;
}

// --- Import -------------------------------------------------------------------

bool naturalLess(const std::string& a, const std::string& b) {
    // Digit runs compare by value: leading zeros skipped (one kept), a shorter run is smaller,
    // equal lengths compare as text, so "track2" sorts before "track10" with no integer overflow.
    // Other bytes compare as unsigned values.
    std::size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            const auto na = a.substr(si, ei - si), nb = b.substr(sj, ej - sj);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // When one text runs out first, the one with less left is smaller.
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // Equal under the digit rule, such as "a07" and "a7", the plain comparison breaks the tie
    // ("a07" first), so distinct names never compare equal.
    return a < b;
}

namespace {

// Each character without a CP932 form as "？"; invalid UTF-8 as one "？"
// per byte that does not start a character.
std::string mapUnmappable(const std::string& utf8) {
    // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four, anything else one; a sequence running past the end is taken one byte at a time.
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c >> 5 == 6 ? 2 : c >> 4 == 14 ? 3 : c >> 3 == 30 ? 4 : 1;
        if (i + len > utf8.size()) len = 1;
        const std::string ch = utf8.substr(i, len);
        // The full-width question mark has a CP932 form, so the result always passes fitsCp932.
        out += text::fitsCp932(ch) ? ch : "？";
        i += len;
    }
    return out;
}

}  // namespace

std::string replaceUnmappable(const std::string& utf8) {
    // Each "？" takes two CP932 bytes, and the cut keeps whole characters within kTitleBytes.
    return text::cutText(mapUnmappable(utf8), kTitleBytes);
}

namespace {

// The title and artist stay empty unless a playlist line listed them.
struct Source {
    std::string path;
    std::optional<std::string> listedTitle, listedArtist;  // a playlist's #EXTINF
};

bool isPlaylist(const std::string& path) {
    const std::string e = extensionOf(path);
    return e == "m3u" || e == "m3u8";
}

// The files of a folder that an audio extension names, not the hidden ones.
bool isAudioName(const std::string& name) {
    // ".aiff" and ".midi" are accepted in addition to whatever util counts as audio; names
    // starting with a dot never are.
    if (name.empty() || name.front() == '.') return false;
    const std::string e = extensionOf(name);
    return util::extensionClass(name) == util::ExtClass::Audio || e == "aiff" || e == "midi";
}

// A playlist's text for a title: UTF-8, or else CP932 (old playlists of
// Japanese players), else left out.
std::optional<std::string> playlistText(const std::string& raw) {
    // Tried as UTF-8 first; plain ASCII passes that test and stays as it is.
    if (text::isValidUtf8(raw)) return raw;
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
    if (text::isValidCp932(bytes)) return text::decode(bytes);
    return std::nullopt;
}

// "%20" becomes a space; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<PlaylistEntry> parsePlaylist(std::string_view text, const std::string& folder) {
    std::vector<PlaylistEntry> out;
    // A UTF-8 byte order mark at the start is dropped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::optional<std::string> title, artist;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string line(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // CRLF lines lose their CR, then blanks are trimmed; empty lines are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = text::trimBlanks(line);
        if (line.empty()) continue;
        if (line.rfind("#EXTINF:", 0) == 0) {
            // A newer #EXTINF replaces one that had no path line after it.
            title.reset();
            artist.reset();
            const auto comma = line.find(',');
            if (comma == std::string::npos) continue;
            const auto t = playlistText(text::trimBlanks(line.substr(comma + 1)));
            if (!t || t->empty()) continue;
            // Split at the first " - ": "A - B - C" gives artist "A" and title "B - C".
            const auto dash = t->find(" - ");
            if (dash == std::string::npos) {
                title = *t;
            } else {
                artist = text::trimBlanks(t->substr(0, dash));
                title = text::trimBlanks(t->substr(dash + 3));
            }
            continue;
        }
        if (line.front() == '#') continue;
        PlaylistEntry e;
        e.path = line;
        if (line.rfind("file://", 0) == 0) {
            e.path = percentDecoded(line.substr(7));
        } else if (line.find("://") != std::string::npos) {
            e.local = false;
        }
        // Relative local paths are taken from the playlist's folder.
        if (e.local && !e.path.empty() && e.path.front() != '/') e.path = folder + "/" + e.path;
        e.title = std::move(title);
        e.artist = std::move(artist);
        // Listed text applies to the next path only.
        title.reset();
        artist.reset();
        if (!e.path.empty()) out.push_back(std::move(e));
    }
    return out;
}

namespace {

void readPlaylist(const std::string& path, std::vector<Source>& out, std::vector<RefusedSource>& refused) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        refused.push_back(
            {path, Refusal::Unreadable, "", SysError::fromErrno(errno ? errno : EIO, "").description});
        return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    for (auto& e : parsePlaylist(all.str(), folderOf(path))) {
        if (!e.local) {
            // Refused rather than skipped, so a remote entry stops the whole import.
            refused.push_back({e.path, Refusal::NotLocal, "", ""});
            continue;
        }
        out.push_back({std::move(e.path), std::move(e.title), std::move(e.artist)});
    }
}

// One level only; stat follows links, so a link to a regular file counts. Names are sorted
// naturally, since readdir's order has no rule.
void readFolder(const std::string& path, std::vector<Source>& out, std::vector<RefusedSource>& refused) {
    DIR* d = ::opendir(path.c_str());
    if (!d) {
        refused.push_back({path, Refusal::Unreadable, "", SysError::fromErrno(errno, "").description});
        return;
    }
    std::vector<std::string> names;
    while (const dirent* ent = ::readdir(d)) {
        const std::string name = ent->d_name;
        if (!isAudioName(name)) continue;
        struct stat st {};
        if (::stat((path + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), naturalLess);
    for (const auto& n : names) out.push_back({path + "/" + n, {}, {}});
}

// The name of a folder as a title: its own name, the real one for "." and "..".
std::string folderTitle(const std::string& path) {
    // realpath turns "." and ".." into real names; when it fails the path is used as given. The
    // root folder yields an empty title.
    char* real = ::realpath(path.c_str(), nullptr);
    std::string name = baseName(real ? std::string(real) : path);
    std::free(real);
    return name == "/" ? "" : name;
}

// The file name as a title: without its extension, and without the track
// number in front that numbered album files (and our own export) carry:
// one to three digits, then a blank, ". ", " - " or "_".
std::string titleFromName(const std::string& path) {
    // "03 - Rain.mp3" gives "Rain"; " - " is tried before " " so the dash does not stay. Four
    // digits ("1999 Song") or nothing after the separator ("12_") leaves the stem whole.
    std::string stem = stemOf(baseName(path));
    std::size_t digits = 0;
    while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[digits]))) ++digits;
    if (digits >= 1 && digits <= 3) {
        for (const char* sep : {" - ", ". ", " ", "_"}) {
            if (stem.compare(digits, std::strlen(sep), sep) == 0 && stem.size() > digits + std::strlen(sep)) {
                stem.erase(0, digits + std::strlen(sep));
                break;
            }
        }
    }
    return text::trimBlanks(stem);
}

// Text that is only blanks counts as missing, so the fallback chain moves on.
std::optional<std::string> nonEmpty(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    std::string t = text::trimBlanks(*s);
    if (t.empty()) return std::nullopt;
    return t;
}

struct Candidate {
    Source source;
    audio::ProbeResult probe;
    ImportedTrack track;
};

// A title or artist as the field stores it; false (refused) when it holds
// characters CP932 cannot store and they may not be replaced.
bool storeText(const std::string& path, const char* field, const std::string& value, bool replace,
               std::string& out, std::vector<RefusedSource>& refused) {
    // Text that fits is cut by whole characters to kTitleBytes, the same limit for titles, artists
    // and the volume title.
    if (text::fitsCp932(value)) {
        out = text::cutText(value, kTitleBytes);
        return true;
    }
    if (!replace) {
        // The refusal records which field and its text.
        refused.push_back({path, Refusal::Unmappable, field, value});
        return false;
    }
    out = replaceUnmappable(value);
    return true;
}

ImportResult importFail(ImportResult& r, ImportStatus s) {
    r.status = s;
    return r;
}

// Only the upper bound is checked; the sizes added here are not negative.
bool fitsInt32(std::int64_t v) { return v <= std::numeric_limits<std::int32_t>::max(); }

}  // namespace

ImportResult importDisk(const std::string& diskPath, const std::vector<std::string>& sources,
                        const ImportOptions& options) {
    ImportResult r;
    // The files, in order.
    std::vector<Source> files;
    std::optional<std::string> defaultTitle;
    // A missing or unreadable source is refused but the loop goes on, so every problem is reported
    // together.
    for (const auto& s : sources) {
        struct stat st {};
        if (::stat(s.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                r.refused.push_back({s, Refusal::NotFound, "", ""});
            } else {
                r.refused.push_back({s, Refusal::Unreadable, "", SysError::fromErrno(errno, "").description});
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The first usable source sets the default volume title: a folder's name, a playlist's
            // stem, or the name of the folder holding a single file.
            if (!defaultTitle) defaultTitle = folderTitle(s);
            readFolder(s, files, r.refused);
        } else if (isPlaylist(s)) {
            if (!defaultTitle) defaultTitle = stemOf(baseName(s));
            readPlaylist(s, files, r.refused);
        } else {
            if (!defaultTitle) defaultTitle = folderTitle(folderOf(s));
            files.push_back({s, {}, {}});
        }
    }

    // Every file probed and named before anything is written.
    std::vector<Candidate> tracks;
    for (const auto& f : files) {
        struct stat st {};
        // Checked again, since playlist entries were never looked at.
        if (::stat(f.path.c_str(), &st) != 0) {
            r.refused.push_back({f.path, errno == ENOENT ? Refusal::NotFound : Refusal::Unreadable, "",
                                 errno == ENOENT ? "" : SysError::fromErrno(errno, "").description});
            continue;
        }
        Candidate c;
        c.source = f;
        c.probe = audio::probeFile(f.path, util::shortDisplayName(mapUnmappable(baseName(f.path))));
        // Something that is not a regular file counts as unrecognised; with skipUnrecognised it
        // goes to skipped, which does not stop the import.
        if (!c.probe.recognised() || !S_ISREG(st.st_mode)) {
            std::string why = c.probe.error ? c.probe.error->message() : c.probe.syncMessage();
            RefusedSource bad{f.path, Refusal::Unrecognised, "", why};
            (options.skipUnrecognised ? r.skipped : r.refused).push_back(bad);
            continue;
        }
        // Refused files keep a place too, so they count toward kMaxTracks.
        if (tracks.size() >= static_cast<std::size_t>(kMaxTracks)) {
            r.refused.push_back({f.path, Refusal::TooMany, "", ""});
            continue;
        }
        const int type = c.probe.entry.typeCode();
        audio::Id3v2Texts v2;
        // ID3v2 text is read only for MPEG types, through a second open; if that open fails the
        // fields stay empty.
        if (type::isMpeg(type)) {
            io::FileSource file;
            if (file.open(f.path) == 0) v2 = audio::readId3v2Texts(file);
        }
        std::optional<std::string> v1Title, v1Artist;
        if (type::isTaggedMpeg(type) && c.probe.tag.hasTagMark()) {
            v1Title = c.probe.tag.title();
            v1Artist = c.probe.tag.artist();
        }
        // Title from ID3v2, then ID3v1, the MIDI name, the playlist's #EXTINF, and last the file
        // name; artist from ID3v2, ID3v1, then the playlist, else empty.
        auto title = nonEmpty(v2.title);
        if (!title) title = nonEmpty(v1Title);
        if (!title) title = nonEmpty(c.probe.midiName);
        if (!title) title = nonEmpty(f.listedTitle);
        if (!title) title = titleFromName(f.path);
        auto artist = nonEmpty(v2.artist);
        if (!artist) artist = nonEmpty(v1Artist);
        if (!artist) artist = nonEmpty(f.listedArtist);
        bool ok = storeText(f.path, "title", *title, options.replaceUnmappable, c.track.title, r.refused);
        // storeText runs before "&& ok", so a refused title still lets the artist be checked and
        // reported.
        ok = storeText(f.path, "artist", artist.value_or(""), options.replaceUnmappable, c.track.artist,
                       r.refused) &&
             ok;

        // At least 1 second; playTime may change seconds or refuse with a reason in why.
        std::int64_t seconds = std::max<std::int64_t>(c.probe.entry.seconds(), 1);
        std::string why;
        if (options.playTime && !options.playTime(f.path, c.probe, seconds, why)) {
            r.refused.push_back({f.path, Refusal::NoPlayTime, "", why});
            ok = false;
        } else if (seconds > std::numeric_limits<std::int16_t>::max()) {
            r.refused.push_back({f.path, Refusal::TooLong, "", std::to_string(seconds)});
            ok = false;
        }
        c.track.path = f.path;
        // Clamped again, since playTime may set seconds below 1.
        c.track.seconds = std::max<std::int64_t>(seconds, 1);
        c.track.bytes = c.probe.entry.size();
        c.track.typeCode = type;
        // A refusal always goes with ok being false, and any refusal ends the import before
        // writing, so an empty placeholder is never written.
        if (ok)
            tracks.push_back(std::move(c));
        else
            tracks.push_back(Candidate{});  // holds its place: an eleventh file is still the eleventh
    }

    std::string volumeTitle;
    // An explicit title's refusal is filed under the disk path, a default one under the default
    // title itself; either lands in r.refused and stops the import below.
    if (options.volumeTitle) {
        storeText(diskPath, "volume title", *options.volumeTitle, options.replaceUnmappable, volumeTitle,
                  r.refused);
    } else if (defaultTitle) {
        storeText(*defaultTitle, "volume title", *defaultTitle, options.replaceUnmappable, volumeTitle,
                  r.refused);
    }
    r.volumeTitle = volumeTitle;
    // Refusals end the import before any lock is taken or file written.
    if (!r.refused.empty()) return importFail(r, ImportStatus::Refused);
    // Also reached when every file was skipped.
    if (tracks.empty()) return importFail(r, ImportStatus::NoSources);

    struct stat st {};
    if (::stat(diskPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return importFail(r, ImportStatus::TargetNotRegular);
    }
    DiskLock own;
    // A held lock must cover this path; one taken here is released when own goes out of scope on
    // any return.
    if (options.held) {
        if (!options.held->covers(diskPath)) {
            r.error = SysError::fromErrno(EINVAL, "lock " + diskPath);
            return importFail(r, ImportStatus::IoError);
        }
    } else {
        LockResult lock = DiskLock::acquire(diskPath, options.lockWait);
        if (lock.status == LockStatus::Busy) return importFail(r, ImportStatus::Busy);
        if (!lock.ok()) {
            r.error = lock.error;
            return importFail(r, ImportStatus::IoError);
        }
        own = std::move(lock.lock);
    }
    // Looked at again under the lock: another writer may have made it.
    if (::stat(diskPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return importFail(r, ImportStatus::TargetNotRegular);
        // An existing disk is replaced only with force.
        if (!options.force) return importFail(r, ImportStatus::TargetExists);
    }

    // The directory, as one add after the other would make it.
    std::vector<io::FileSource> opened;
    opened.reserve(tracks.size());
    std::vector<TrackEntry> entries;
    std::int64_t total = 0;
    for (auto& c : tracks) {
        io::FileSource f;
        // Each file is opened again and kept open in opened until the write, so the copies read
        // these handles.
        if (int e = f.open(c.track.path)) {
            r.error = SysError::fromErrno(e, "open " + c.track.path);
            r.failedPath = c.track.path;
            return importFail(r, ImportStatus::IoError);
        }
        // The entry promises the size the probe saw.
        if (f.size() != c.probe.entry.size()) {
            r.refused.push_back({c.track.path, Refusal::Changed, "", ""});
            return importFail(r, ImportStatus::Refused);
        }
        opened.push_back(std::move(f));
        AddInput in;
        in.entries = entries;
        in.single = c.probe.entry;
        in.singleTag = c.probe.tag;
        in.title = c.track.title;
        in.artist = c.track.artist;
        in.seconds = c.track.seconds;
        // Each prepareAdd sees the entries made so far, so each track is placed after the one
        // before.
        AddResult a = prepareAdd(in);
        // Also too large when the data length would not fit the header's 32-bit field.
        if (!a.ok() || !fitsInt32(total + c.probe.entry.size())) return importFail(r, ImportStatus::TooLarge);
        entries.push_back(a.entry);
        total += c.probe.entry.size();
    }
    DiskHeader header;
    header.setMagic();
    header.setTrackCount(static_cast<std::uint8_t>(entries.size()));
    header.setDataLength(static_cast<std::int32_t>(total));
    header.setVolumeTitle(volumeTitle);

    NewFile plan;
    plan.write(0, header.raw);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Positions are 1-based, hence - 1; each file is copied from its start.
        plan.copy(opened[i], 0, std::int64_t{entries[i].position()} - 1, entries[i].size());
    }
    // The layout is header, then all audio data, then the entries.
    plan.writeEntries(static_cast<std::int64_t>(kHeaderSize) + total, entries);
    std::int64_t done = 0;
    if (options.progress) {
        options.progress(0, total);
        plan.onCopied = [&](std::int64_t n) {
            done += n;
            options.progress(done, total);
        };
    }
    // Follow here, where export uses Replace.
    auto w = writeNewFile(diskPath, Durability::Flush, LinkPolicy::Follow, plan);
    // Copied even on success.
    r.replaced = w.replaced;
    r.error = w.error;
    if (!w.ok()) {
        // A source ending early during the copy is reported as changed, with no path.
        if (w.failed == RewriteStep::SourceEnded) {
            r.refused.push_back({"", Refusal::Changed, "", ""});
            return importFail(r, ImportStatus::Refused);
        }
        return importFail(r, ImportStatus::IoError);
    }
    // Only reached on success, so every Candidate here holds a real track.
    for (auto& c : tracks) r.tracks.push_back(c.track);
    r.status = ImportStatus::Ok;
    return r;
}

}  // namespace mivola::transfer
