#pragma once
// The commands of mivola-disk that work on disk files. Each takes the words
// after its name and returns the tool's exit code: 0 done; 1 usage, a missing
// file, a refusal or an I/O error; 2 a damaged disk file; 3 verify found
// inconsistencies. Errors go to standard error in plain English.

#include <chrono>
#include <string>
#include <vector>

#include "Args.h"

namespace mivola::cli {

using Words = std::vector<std::string>;

int cmdInfo(const Words& args);
int cmdVerify(const Words& args);
int cmdCreate(const Words& args);
int cmdAdd(const Words& args);
int cmdExtract(const Words& args);
int cmdDelete(const Words& args);
int cmdMove(const Words& args);
int cmdMerge(const Words& args);
int cmdSetTitle(const Words& args);
int cmdSetTrack(const Words& args);
int cmdExport(const Words& args);
int cmdImport(const Words& args);

// --wait SECONDS of a command that writes a disk (the core's wait when not
// given); false with error for a bad figure.
inline const char* const kWaitOptionName = "--wait";
bool parseWaitOption(const Args& a, std::chrono::milliseconds& wait, std::string& error);

}  // namespace mivola::cli
