#pragma once
// Adding every track of another disk to the open disk (mergeDisk), reached from the open dialog and from dropping a disk file
// once the user has agreed to add all of its tracks.
//
// Both files and the track counts are checked, the counts question is
// asked, and on OK the open disk's file is rewritten whole with the added
// disk's data and entries behind its own (the old file or the new one, never
// half of one) and opened again. Every refusal, before or after the
// question, leaves the open disk's file untouched and the disk in memory as
// it was, pending directory changes included.

#include <QString>

namespace mivola {

class Program;

// The disk at addedDisk is the one whose tracks are added.
void mergeDisk(Program& p, const QString& addedDisk);

}  // namespace mivola
