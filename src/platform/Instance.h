#pragma once
// Where the program keeps its files, and the guard against a second copy.

#include <QLockFile>
#include <QString>

namespace mivola::platform {

// One running copy per user: a lock file in the user's runtime folder. A
// lock left by a copy that died is taken over (the holder's process is gone).
class InstanceLock {
public:
    // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR).
    explicit InstanceLock(const QString& folder = {});
    // True when this is the only running copy; the lock is then held until
    // this object is destroyed.
    bool tryLock();
    QString path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
};

// The program folder, always ending in "/": the executable's folder when the
// user may write there and the program runs from where it was built,
// otherwise $XDG_DATA_HOME/mivola/ (by default ~/.local/share/mivola/),
// created for the user alone; failing both, a private temporary folder of
// this run. Returns "" only when even that fails. An installed program never
// keeps its files beside the executable (/usr/bin), even for root.
QString chooseAppFolder(const QString& exeFolder);

// The program's own data folder of the prefix it is installed in
// (<prefix>/share/mivola/, found from the executable's folder), ending in
// "/"; "" when the program runs from its build folder.
QString installedDataFolder(const QString& exeFolder);

// `folder` with exactly one "/" at its end ("/" stays "/").
QString withTrailingSlash(const QString& folder);

}  // namespace mivola::platform
