#pragma once
// Adding every track of another disk (AddDiskPath) to the open disk
// (mergeDisk), reached from the open dialog and from dropping a disk file
// once the user has agreed to add all of its tracks.
//
// Here so far: the checks of both files and of the track counts, and the
// counts question. The rewrite that follows the question comes with the
// merge's own window work; until then an OK ends like a Cancel, with nothing
// changed.

namespace mivola {

void mergeDisk();

}  // namespace mivola
