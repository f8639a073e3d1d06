#pragma once
// The commands of mivola-disk that work on single audio files.
#include <string>
#include <vector>

namespace mivola::cli {
// mivola-disk probe FILE... [--json]; args are the words after "probe".
int cmdProbe(const std::vector<std::string>& args);
// mivola-disk tag FILE [--title T] ...; args are the words after "tag".
int cmdTag(const std::vector<std::string>& args);
}  // namespace mivola::cli
