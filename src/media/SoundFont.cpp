/*
 * Locates the General MIDI soundfont and checks that MIDI can be synthesised. soundFontPlaces()
 * gathers the environment variable, the settings file path, the home folder and the default
 * folders; findSoundFont() then tries them in that order, reading the settings text through
 * soundFontSetting() and resolving its path with settingsPath(). The folder search checks the
 * known names across all folders before any other file, and only readable regular files count.
 */
#include "media/SoundFont.h"

#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace mivola::media {

namespace fs = std::filesystem;

namespace {

// The General MIDI sets Debian packages, best known first. TimGM6mb is small
// and what the program has always sounded with; default-GM is the link the
// packages' alternatives keep to whichever set the system prefers.
const char* const kKnownNames[] = {
    "TimGM6mb.sf2", "FluidR3_GM.sf2", "FluidR3_GM.sf3", "default-GM.sf2", "default-GM.sf3",
};

// Strips spaces, tabs and carriage returns at both ends, so lines with CRLF ends compare alike; an
// all-blank line gives "". For example, "  a b \r" gives "a b".
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The error_code form makes a missing path or an unreadable folder give false instead of throwing;
// access() then checks read permission.
bool readable(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// At least one character must precede the four-character extension, hidden files are skipped and
// case is ignored: "Piano.SF2" passes, ".sf2" and "x.sf" do not.
bool soundFontName(const std::string& name) {
    if (name.size() < 5 || name[0] == '.') return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".sf2" || ext == ".sf3";
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

// Known names outrank folder order: TimGM6mb.sf2 in the third folder beats FluidR3_GM.sf2 in the
// first.
std::optional<std::string> firstInFolders(const std::vector<std::string>& folders) {
    for (const char* name : kKnownNames)
        for (const std::string& folder : folders)
            if (readable(inFolder(folder, name))) return inFolder(folder, name);
    for (const std::string& folder : folders) {
        std::vector<std::string> names;
        std::error_code ec;
        // A missing folder leaves ec set, so the loop does not run; an error part-way stops
        // listing that folder.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (soundFontName(it->path().filename().string()))
                names.push_back(it->path().filename().string());
        // std::string order is by byte, so "Zeta.sf2" sorts before "alpha.sf2".
        std::sort(names.begin(), names.end());
        // A listed entry that is a directory or unreadable is skipped, and the next name is tried.
        for (const std::string& name : names)
            if (readable(inFolder(folder, name))) return inFolder(folder, name);
    }
    return std::nullopt;
}

// A path from the settings file: "~/" is the home folder, and a relative
// path is taken from the settings file's own folder.
std::string settingsPath(const std::string& value, const SoundFontPlaces& places) {
    // "~" gives the home folder and "~/x" gives home + "/x"; "~user/x" matches neither and is
    // taken as relative below.
    if (value == "~" || value.rfind("~/", 0) == 0) return places.home + value.substr(1);
    const fs::path p(value);
    if (p.is_absolute()) return value;
    // With the settings at /h/.config/mivola/mivola.conf, "fonts/a.sf2" becomes
    // /h/.config/mivola/fonts/a.sf2.
    return (fs::path(places.settingsFile).parent_path() / p).string();
}

// A variable that is set but empty counts as unset.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

}  // namespace

const std::vector<std::string>& defaultSoundFontFolders() {
    static const std::vector<std::string> folders = {"/usr/share/sounds/sf2", "/usr/share/sounds/sf3",
                                                     "/usr/share/soundfonts"};
    return folders;
}

SoundFontPlaces soundFontPlaces() {
    SoundFontPlaces places;
    if (const char* v = std::getenv("MIVOLA_SOUNDFONT"); v && *v) places.variable = v;
    // With HOME unset and no absolute XDG_CONFIG_HOME, the settings file becomes
    // /.config/mivola/mivola.conf.
    places.home = envOr("HOME", "");
    // As the base directory rules say: an unset or relative XDG_CONFIG_HOME
    // is ignored.
    std::string config = envOr("XDG_CONFIG_HOME", "");
    if (config.empty() || config[0] != '/') config = places.home + "/.config";
    places.settingsFile = config + "/mivola/mivola.conf";
    places.folders = defaultSoundFontFolders();
    return places;
}

std::optional<std::string> soundFontSetting(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool inGeneral = true;  // keys before any group belong to [General]
    std::optional<std::string> value;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group, "[general]" in lower case included, turns reading off until
            // "[General]" appears again.
            inGeneral = line == "[General]";
            continue;
        }
        const auto eq = line.find('=');
        // The key must be exactly "soundfont" once trimmed, and a line without "=" is skipped.
        if (!inGeneral || eq == std::string::npos || trimmed(line.substr(0, eq)) != "soundfont") continue;
        std::string v = trimmed(line.substr(eq + 1));
        // Quotes come off only when they stand at both ends: "\"a.sf2" keeps its single quote.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // An empty value counts too, so a later "soundfont=" hides an earlier path, and
        // findSoundFont then falls through to the folders.
        value = v;  // the last one counts, as for QSettings
    }
    return value;
}

SoundFontChoice findSoundFont(const SoundFontPlaces& places) {
    using From = SoundFontChoice::From;
    // The variable wins even when its file is missing, with found false: no other soundfont stands
    // in for it.
    if (places.variable) return {From::Variable, *places.variable, readable(*places.variable)};
    if (!places.settingsFile.empty()) {
        // A missing or unreadable settings file is passed over in silence, and the folders are
        // searched.
        std::ifstream in(places.settingsFile, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            if (auto value = soundFontSetting(text.str()); value && !value->empty()) {
                const std::string path = settingsPath(*value, places);
                return {From::Settings, path, readable(path)};
            }
        }
    }
    // found is true because firstInFolders returns only readable files.
    if (auto path = firstInFolders(places.folders)) return {From::Folder, *path, true};
    // Nothing found: From::Nowhere, an empty path and found false.
    return {};
}

bool haveMidiSynth() {
    // gst_init, unlike gst_init_check, ends the process when GStreamer cannot start.
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    // Looks the factory up in the registry without making an element; the reference it returns is
    // dropped at once.
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), "fluiddec", GST_TYPE_ELEMENT_FACTORY);
    if (!f) return false;
    gst_object_unref(f);
    return true;
}

}  // namespace mivola::media
