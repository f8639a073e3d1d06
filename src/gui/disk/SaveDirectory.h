#pragma once
// Writing the directory and the volume title held in memory back into the
// open disk's file (saveDirectory): when the disk is closed or left for another,
// and when the program ends, each time only while changes are pending.

namespace mivola {

class Program;

// On success the pending-changes flag and the caption's mark go; on any
// failure (a damaged file, a failed write) the message says so and the
// changes stay pending.
void saveDirectory(Program& p);

}  // namespace mivola
