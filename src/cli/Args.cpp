/*
 * Splits a command's words in one left-to-right pass into positional words, option values and
 * switches, stopping with an error at the first unknown option or at a value option with no word
 * after it.
 */
#include "Args.h"

namespace mivola::cli {

bool parseArgs(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
               const std::set<std::string>& switchOptions, Args& out, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A lone "-" counts as positional, since an option needs at least two characters after its
        // dash check.
        if (optionsEnded || w.size() < 2 || w[0] != '-') {
            out.positional.push_back(w);
        } else if (w == "--") {
            optionsEnded = true;
        } else if (valueOptions.count(w)) {
            if (i + 1 >= words.size()) {
                error = "option " + w + " needs a value";
                return false;
            }
            // The next word is taken as the value even when it begins with "-".
            out.values[w] = words[++i];
        } else if (switchOptions.count(w)) {
            out.switches.insert(w);
        } else {
            error = "unknown option " + w;
            return false;
        }
    }
    return true;
}

}  // namespace mivola::cli
