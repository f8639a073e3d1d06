#pragma once
// Writing the directory and the volume title held in memory back into the
// open disk's file (saveDirectory): when the disk is closed or left for another,
// and when the program ends, each time only while changes are pending.

namespace mivola {

class Program;

enum class WriteBack {
    Written,  // the file holds what memory held; nothing is pending
    Failed,   // a damaged file or a failed write, said in a message; still pending
    Kept,     // another writer held or had changed the file: nothing was
              // written and the user kept the changes pending (a disk read
              // again instead is Written: nothing is pending any more)
};

// What happens when the file changed outside the program since it was read.
enum class OutsideChange {
    OfferReading,  // ask whether to read the disk again
    Tell,          // only say so (the program is ending)
};

// On success the pending-changes flag and the caption's mark go; on any
// failure (a damaged file, a failed write, a file another writer changed)
// the message says so and the changes stay pending.
WriteBack saveDirectory(Program& p, OutsideChange onChange = OutsideChange::OfferReading);

}  // namespace mivola
