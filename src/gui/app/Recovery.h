#pragma once
// What the program could not write into a disk as it ended (a disk changed
// or damaged behind its back; nobody there to be asked when a signal ended
// it or its display went away): the pending volume title, order numbers,
// titles and artists, with the disk's path and the reason, kept as plain
// text beside the play file. The next start names the file. It is never
// applied by itself: the disk may have changed since.

#include <QString>
#include <QStringList>

namespace mivola {

class Program;

// Where the changes are kept until the next start looks at them.
QString recoveryFilePath(const Program& p);

// Appends the open disk's pending changes, and why they could not be
// written, to the recovery file. True when they are in it.
bool keepUnwrittenChanges(Program& p, const QStringList& reasons);

// At start: when an earlier run kept changes, the file is given a name of
// its own (so that it is named once) and the user is told where it lies.
void reportKeptChanges(Program& p);

}  // namespace mivola
