#pragma once
// The words of one command: positional arguments and options. Options that
// take a value name it in the next word ("--title TEXT"); the others are
// switches. "--" ends the options, so a title may begin with "-".

#include <map>
#include <set>
#include <string>
#include <vector>

namespace mivola::cli {

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;

    bool has(const std::string& name) const { return values.count(name) || switches.count(name); }
    const std::string* value(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Parses words; on an unknown option or a missing value returns false and
// sets error.
bool parseArgs(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
               const std::set<std::string>& switchOptions, Args& out, std::string& error);

}  // namespace mivola::cli
