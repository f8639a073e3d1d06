#include "CliUtil.h"
#include "ProbeCommands.h"

namespace mivola::cli {
int cmdProbe(const std::vector<std::string>&) { return fail(kExitUsage, "probe: not available in this build"); }
int cmdTag(const std::vector<std::string>&) { return fail(kExitUsage, "tag: not available in this build"); }
}  // namespace mivola::cli
