/*
 * Gives the commands of mivola-disk the pieces they share: JSON quoting, the check that a
 * command-line text fits CP932 within a byte limit, reading a file's ID3v2 title and artist, the
 * refusal of paths that are not regular files, a process-wide note that a change reached the file,
 * and the one place that prints errors with the tool's prefix.
 */
#include "CliUtil.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/io/ByteSource.h"
#include "core/text/Cp932.h"

namespace mivola::cli {

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    // Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged; only
    // the control bytes below 0x20 are escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

bool storable(const std::string& utf8, std::size_t limit, const std::string& what, std::string& error) {
    if (!text::fitsCp932(utf8)) {
        error = what + " \"" + utf8 + "\" holds characters that code page 932 cannot store";
        return false;
    }
    // The limit counts encoded bytes, not UTF-8 bytes or characters, so the length is measured
    // only after encoding.
    const auto bytes = text::encode(utf8);
    if (bytes.size() > limit) {
        error = what + " \"" + utf8 + "\" is " + std::to_string(bytes.size()) +
                " bytes in code page 932; at most " + std::to_string(limit) + " fit";
        return false;
    }
    return true;
}

audio::Id3v2Texts id3v2Texts(const std::string& path) {
    io::FileSource file;
    // A file that cannot be opened gives empty texts rather than an error.
    if (file.open(path) != 0) return {};
    return audio::readId3v2Texts(file);
}

int refuseNonRegular(const std::string& path) {
    struct stat st {};
    // A dangling link or no file at all: nothing is lost by writing there.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 0;
    if (S_ISDIR(st.st_mode)) return fail(kExitUsage, path + ": is a folder, not a file");
    return fail(
        kExitUsage,
        path + ": is not a regular file (a FIFO, a device or a socket); only regular files are replaced");
}

namespace {
// Set once by noteChangeMade and never cleared for the rest of the run.
bool madeChange = false;
}

void noteChangeMade() { madeChange = true; }
bool changeMade() { return madeChange; }

int fail(int code, std::string_view message) {
    // "%.*s" with an explicit length is used because a string_view need not end in a NUL byte.
    std::fprintf(stderr, "mivola-disk: %.*s\n", static_cast<int>(message.size()), message.data());
    return code;
}

}  // namespace mivola::cli
