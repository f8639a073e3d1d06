/*
 * Turns QString paths into the bytes the file system takes and deletes files with POSIX calls,
 * reporting errno and its strerror text as a RunError.
 */
#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace mivola::platform {

namespace {
// lstat does not follow symbolic links, so a dangling link still counts as an entry and is
// removed.
bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}
}  // namespace

std::string fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::optional<RunError> deleteFile(const QString& path) {
    const std::string p = fsPath(path);
    if (!entryExists(p)) return std::nullopt;
    // ENOENT here means the entry vanished between the check and unlink; that still counts as
    // deleted.
    if (::unlink(p.c_str()) == 0 || errno == ENOENT) return std::nullopt;
    const int err = errno;
    return RunError{err, QString::fromLocal8Bit(std::strerror(err))};
}

}  // namespace mivola::platform
