#pragma once
// Small helpers shared by the commands of mivola-disk.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio/Id3v2Text.h"

namespace mivola::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;  // usage, missing file, I/O error
inline constexpr int kExitDamaged = 2;
inline constexpr int kExitInconsistent = 3;
// Another writer held the disk's lock for longer than the command waited
// (EX_TEMPFAIL of sysexits.h: trying again later can succeed).
inline constexpr int kExitBusy = 75;

// A JSON string literal for UTF-8 text, quotes included.
std::string jsonString(std::string_view utf8);

// A command that changed a file says so as soon as the change is in place:
// a report that cannot be printed afterwards (a full disk, a closed pipe)
// then no longer turns the run into a failure, which would have a script
// make the change a second time.
void noteChangeMade();
bool changeMade();

// Prints "mivola-disk: message" to standard error and returns code.
int fail(int code, std::string_view message);

// A text from the command line as a disk or a tag will store it: CP932
// within its byte limit. Longer texts, characters CP932 cannot hold and
// invalid UTF-8 are refused (error says why) rather than cut or turned into
// "?".
bool storable(const std::string& utf8, std::size_t limit, const std::string& what, std::string& error);

// The title and artist of the ID3v2 tag at the start of the file; none when
// it cannot be read or has none.
audio::Id3v2Texts id3v2Texts(const std::string& path);

// Refuses a path that exists but is not a regular file (or a link to one),
// before anything would replace it: exit code and message, or 0.
int refuseNonRegular(const std::string& path);

}  // namespace mivola::cli
