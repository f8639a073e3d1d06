#pragma once
// Small helpers shared by the commands of mivola-disk.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace mivola::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;  // usage, missing file, I/O error
inline constexpr int kExitDamaged = 2;
inline constexpr int kExitInconsistent = 3;

// A JSON string literal for UTF-8 text, quotes included.
std::string jsonString(std::string_view utf8);

// Prints "mivola-disk: message" to standard error and returns code.
int fail(int code, std::string_view message);

}  // namespace mivola::cli
