#pragma once
// Where MIDI gets its instruments from, and whether MIDI can sound at all.
//
// The General MIDI soundfont is chosen, in this order, by
//   1. the environment variable MIVOLA_SOUNDFONT (a file),
//   2. a line "soundfont=PATH" in the program's settings file
//      ($XDG_CONFIG_HOME/mivola/mivola.conf, ~/.config/mivola/mivola.conf
//      without the variable; its [General] group or no group),
//   3. the first soundfont in the usual folders: the General MIDI sets
//      Debian ships under their known names first, then every other .sf2 or
//      .sf3 file in alphabetical order, folder by folder.
// A soundfont the user names (1 or 2) that is missing is not passed over for
// one the user did not ask for: MIDI then stays silent and says which file
// is missing. The lookup is a pure function of the places it is given, so
// tests hand it scratch folders; soundFontPlaces() gives the real ones.

#include <optional>
#include <string>
#include <vector>

namespace mivola::media {

struct SoundFontPlaces {
    std::optional<std::string> variable;  // MIVOLA_SOUNDFONT; nullopt when unset or empty
    std::string settingsFile;             // the settings file's path, read when it exists
    std::string home;                     // for a "~/" at the start of a path in the settings
    std::vector<std::string> folders;     // searched in this order
};

// The places of this process: its environment and the Debian folders.
SoundFontPlaces soundFontPlaces();

// The folders searched when neither the variable nor the settings name one.
const std::vector<std::string>& defaultSoundFontFolders();

struct SoundFontChoice {
    enum class From { Variable, Settings, Folder, Nowhere };
    From from = From::Nowhere;
    std::string path;    // the soundfont; for Variable and Settings also when missing
    bool found = false;  // path names a regular file that can be read
};

SoundFontChoice findSoundFont(const SoundFontPlaces& places);

// The value of "soundfont" in a settings file's text, as written there
// (quotes taken off); nullopt when the text has none.
std::optional<std::string> soundFontSetting(const std::string& text);

// Whether GStreamer has its FluidSynth element (fluiddec, from
// gstreamer1.0-plugins-bad), which turns MIDI into sound. Starts GStreamer
// when nothing has; ask it before a player is made or after the player has
// answered, never while a player's thread is starting GStreamer.
bool haveMidiSynth();

}  // namespace mivola::media
