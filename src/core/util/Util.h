#pragma once
// Small helpers every window and the command-line tool share: the time text,
// the size text, the short display name of a path and the extension classes.

#include <cstdint>
#include <string>
#include <string_view>

namespace mivola::util {

// "MM：SS": minutes and seconds each cut to their last two digits, so 6000
// seconds read 00：00 (the list has room for two digits only).
std::string timeText(std::int64_t seconds);

// Whole seconds of a play time as the player reports it: rounded to the
// nearest second with halves to even, and at least 1. The tool and the
// windows store the same figure for the same file.
std::int64_t roundedSeconds(std::int64_t nanoseconds);

// Thousands separated by commas, nothing at all for zero ("#,###,###").
std::string sizeText(std::int64_t n);

// The name after the last "/" that fits the 23-byte source-name field: names
// over 23 CP932 bytes become 18 bytes of head, "~" and the last four bytes.
std::string shortDisplayName(std::string_view path);

enum class ExtClass { Audio, Disk, Invalid };

// The last four characters of a path in upper case (ASCII letters only).
std::string upperExtension(std::string_view path);

// Class of a path by its last four characters, case ignored: the open dialog,
// the command line and dropping all use the same table.
ExtClass extensionClass(std::string_view path);

// ".DSK" or ".D_" and a letter A..Z (expects an upper-cased extension).
bool isDiskExtension(std::string_view upperExt);

// The file name proposed for a new disk from the typed name: ".dsk" appended
// unless the name already ends in ".dsk" or ".d_" and a letter. Returns the
// proposed name; typedName is normalised in place where the typed extension
// is ".D_x" (the letter is lowered).
std::string proposeDiskName(std::string& typedName);

}  // namespace mivola::util
