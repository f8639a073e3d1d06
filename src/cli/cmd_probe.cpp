// mivola-disk probe FILE... [--json]: what the program would make of each
// file when it is opened as a single file.
#include <cstdio>
#include <string>

#include "CliUtil.h"
#include "ProbeCommands.h"
#include "core/audio/Genres.h"
#include "core/audio/Probe.h"
#include "core/audio/TagWrite.h"
#include "core/util/Util.h"

namespace mivola::cli {

namespace {

using audio::ProbeResult;

// Maps a probe kind to the label the text output shows; any value outside the seven listed kinds,
// including the kind of an unrecognised file, reads "not recognised".
const char* kindName(int kind) {
    switch (kind) {
        case audio::KindWave:
            return "RIFF WAVE";
        case audio::KindRiffMidi:
            return "RIFF MIDI";
        case audio::KindMidi:
            return "MIDI";
        case audio::KindRiffMpeg:
            return "MPEG audio in RIFF";
        case audio::KindMpeg:
            return "MPEG audio";
        case audio::KindTaggedMpeg:
            return "MPEG audio with ID3v1 tag";
        case audio::KindAiff:
            return "AIFF";
        default:
            return "not recognised";
    }
}

// The text of whatever message the program would show for the file.
std::string errorText(const ProbeResult& r) {
    // A probe error takes precedence over the sync message; an empty result means the file has
    // nothing to report, which both output forms test for.
    if (r.error) return r.error->message();
    return r.syncMessage();
}

// Builds one JSON object on a single line with every key always present: midi_name, tag and error
// are null when there is nothing for them, and media is always the three values at indexes 0 to 2.
std::string json(const std::string& path, const ProbeResult& r) {
    const auto& e = r.entry;
    std::string s = "{\"path\": " + jsonString(path);
    s += ", \"kind\": " + std::to_string(r.kind);
    s += ", \"type_code\": " + std::to_string(e.typeCode());
    s += ", \"size\": " + std::to_string(e.size());
    s += ", \"seconds\": " + std::to_string(e.seconds());
    s += ", \"media\": [" + std::to_string(e.media(0)) + ", " + std::to_string(e.media(1)) + ", " +
         std::to_string(e.media(2)) + "]";
    s += ", \"check_byte\": " + std::to_string(e.checkByte());
    s += ", \"title\": " + jsonString(e.title());
    s += ", \"artist\": " + jsonString(e.artist());
    s += ", \"source_name\": " + jsonString(e.sourceName());
    s += ", \"midi_name\": " + (r.midiName ? jsonString(*r.midiName) : std::string("null"));
    s += ", \"tag\": ";
    if (r.kind == audio::KindTaggedMpeg) {
        // As the tag editor shows the fields: one another tagger wrote in
        // UTF-8 or Latin-1 reads as it was meant.
        const audio::TagFields t = audio::shownFields(r.tag);
        s += "{\"title\": " + jsonString(t.title) + ", \"artist\": " + jsonString(t.artist) +
             ", \"album\": " + jsonString(t.album) + ", \"year\": " + jsonString(t.year) +
             ", \"comment\": " + jsonString(t.comment) + ", \"genre\": " + std::to_string(r.tag.genre()) +
             "}";
    } else {
        s += "null";
    }
    std::string err = errorText(r);
    s += ", \"error\": " + (err.empty() ? std::string("null") : jsonString(err)) + "}";
    return s;
}

// A file with any error text prints only its path and that message, so none of the entry's fields
// appear for it.
std::string line(const std::string& path, const ProbeResult& r) {
    std::string err = errorText(r);
    if (!err.empty()) return path + ": " + err;
    const auto& e = r.entry;
    std::string s = path + ": " + kindName(r.kind) + ", type " + std::to_string(e.typeCode()) + ", " +
                    std::to_string(e.size()) + " bytes, " + util::timeText(e.seconds()) + ", media " +
                    std::to_string(e.media(0)) + " " + std::to_string(e.media(1)) + " " +
                    std::to_string(e.media(2));
    if (r.midiName) s += ", track name " + jsonString(*r.midiName);
    if (r.kind == audio::KindTaggedMpeg) {
        const auto& t = r.tag;
        // Unlike the JSON form, these are the tag's own field accessors, not the fields passed
        // through shownFields.
        s += ", tag " + jsonString(t.title()) + " / " + jsonString(t.artist()) + " / " +
             jsonString(t.album()) + " / " + jsonString(t.year()) + " / " + jsonString(t.comment()) + " / " +
             std::string(audio::genreName(audio::shownGenre(t.genre())));
    }
    return s;
}

}  // namespace

// Options may appear anywhere before "--", and everything after it is a file name, even "--json".
// A lone "-" is taken as a file name because only words longer than one character count as
// options.
int cmdProbe(const std::vector<std::string>& args) {
    bool asJson = false;
    bool optionsEnd = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (!optionsEnd && a == "--json") {
            asJson = true;
        } else if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            return fail(kExitUsage,
                        "probe: unknown option " + a + "\nusage: mivola-disk probe FILE... [--json]");
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return fail(kExitUsage, "usage: mivola-disk probe FILE... [--json]");

    // Every file is probed and shown; a file that could not be read makes
    // the exit code 1 once all are done.
    int code = kExitOk;
    // The files list is non-empty here, so the array always holds at least one object.
    if (asJson) std::fputs("[\n", stdout);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        ProbeResult r = audio::probeFile(path, util::shortDisplayName(path));
        // Only a probe error sets the failing code; a file that shows just a sync message leaves
        // the exit code unchanged.
        if (r.error) code = kExitUsage;
        // Every object except the last gets a trailing comma so the array stays valid JSON; with
        // three files, the first two end in a comma and the third does not.
        std::string out = asJson ? "  " + json(path, r) + (i + 1 < files.size() ? "," : "") : line(path, r);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    if (asJson) std::fputs("]\n", stdout);
    return code;
}

}  // namespace mivola::cli
