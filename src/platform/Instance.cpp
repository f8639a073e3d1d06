#include "platform/Instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

namespace mivola::platform {

namespace {
QString lockPath(const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return withTrailingSlash(dir) + QStringLiteral("mivola.lock");
}
}  // namespace

InstanceLock::InstanceLock(const QString& folder) : path_(lockPath(folder)), lock_(path_) {
    // Only a dead holder makes a lock stale, never its age: a copy may run
    // for days.
    lock_.setStaleLockTime(0);
}

bool InstanceLock::tryLock() { return lock_.isLocked() || lock_.tryLock(0); }

QString withTrailingSlash(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

QString installedDataFolder(const QString& exeFolder) {
    if (exeFolder.isEmpty()) return {};
    // The install rules put the executable and the data folder at this
    // distance from each other under one prefix.
    const QString data = QDir::cleanPath(exeFolder + QStringLiteral("/" MIVOLA_BIN_TO_DATA "/mivola"));
    return QFileInfo(data).isDir() ? withTrailingSlash(data) : QString();
}

QString chooseAppFolder(const QString& exeFolder) {
    if (!exeFolder.isEmpty() && installedDataFolder(exeFolder).isEmpty()) {
        const QByteArray native = QFile::encodeName(exeFolder);
        if (::access(native.constData(), W_OK) == 0) return withTrailingSlash(exeFolder);
    }
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = withTrailingSlash(dataHome) + QStringLiteral("mivola");
    // Made for the user alone: the play file holds the tracks being played.
    const QByteArray native = QFile::encodeName(folder);
    if (QDir().mkpath(dataHome) && (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) &&
        QFileInfo(folder).isDir() && ::access(native.constData(), W_OK) == 0)
        return withTrailingSlash(folder);
    // Last resort (no writable home): a private folder of this run.
    QByteArray tmpl = QFile::encodeName(QDir::tempPath() + QStringLiteral("/mivola-XXXXXX"));
    if (::mkdtemp(tmpl.data()) != nullptr) return withTrailingSlash(QFile::decodeName(tmpl));
    return {};
}

}  // namespace mivola::platform
