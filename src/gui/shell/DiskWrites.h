#pragma once
// What every write into the open disk does around the core's rewrite: it
// takes the disk's lock (another writer, the command-line tool or a second
// user on a share, may hold it for a moment) and expects the file to be the
// one this program last read or wrote.
//
// The lock is first tried without waiting; only when another writer holds
// it does the hourglass show while the program waits, letting events run, up
// to Program::diskLockWait. A disk still busy after that is reported here,
// in Japanese, and nothing is written; whatever memory holds stays pending.

#include <QString>
#include <optional>

#include "core/disk/DiskLock.h"

namespace mivola {

class Program;

// The lock for a write into the disk at path; nullopt when it could not be
// taken, after the message that says why. *busy says whether another writer
// held it (rather than an error, such as a folder nobody may write to).
// Given `error`, an error is handed back there for the caller's own
// message instead of being shown.
std::optional<disk::DiskLock> lockDiskForWrite(Program& p, const QString& path, bool* busy = nullptr,
                                               disk::SysError* error = nullptr);

namespace msg {
// Another writer kept the disk's lock for the whole wait.
QString diskBusy(const QString& diskName);
// The file is no longer the one the program read: asked whether to read it
// again (with a word on the changes that reading drops, when there are any).
QString changedOutsideQuestion(const QString& diskName, bool changesPending);
// The same, told where reading again is not offered (the program is ending,
// the tag editor): nothing was written.
QString changedOutsideNotice(const QString& diskName);
}  // namespace msg

}  // namespace mivola
