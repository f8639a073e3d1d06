#include "gui/icon/TypeRegistration.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <system_error>

#include "core/disk/SafeWrite.h"

namespace mivola::icon {

namespace {

using Failure = RegistrationResult::Failure;

// How long update-mime-database may take; it reads a few hundred small files.
constexpr int kMimeToolMs = 60000;

QString homeOr(const char* variable, const QString& fallback) {
    // As the base directory rules say: an unset, empty or relative value
    // stands for the default.
    const QString v = qEnvironmentVariable(variable);
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : QDir::homePath() + fallback;
}

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Whether a folder can be made (or is) and written: the folder itself when it
// exists, else the nearest folder above it that exists. `blocked` is where
// it fails, the place the user can mend.
bool folderWritable(const QString& folder, QString& reason, int& number, QString& blocked) {
    QString probe = folder;
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        if (up == probe) break;
        probe = up;
    }
    blocked = probe;
    const QFileInfo info(probe);
    if (!info.isDir()) {
        number = ENOTDIR;
        reason = systemReason(number);
        return false;
    }
    if (::access(QFile::encodeName(probe).constData(), W_OK | X_OK) != 0) {
        number = errno;
        reason = systemReason(number);
        return false;
    }
    return true;
}

// A file that exists must be writable, as the replacing write refuses a
// read-only one.
bool fileWritable(const QString& file, QString& reason, int& number) {
    const QByteArray name = QFile::encodeName(file);
    if (::access(name.constData(), F_OK) != 0) return true;
    if (::access(name.constData(), W_OK) == 0) return true;
    number = errno;
    reason = systemReason(number);
    return false;
}

bool makeFolder(const QString& folder, RegistrationResult& r) {
    std::error_code ec;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), ec);
    if (!ec) return true;
    r.failure = Failure::FolderNotWritable;
    r.path = folder;
    r.errorNumber = ec.value();
    r.detail = systemReason(ec.value());
    return false;
}

bool writeWhole(const QString& path, const QByteArray& bytes, RegistrationResult& r) {
    if (!makeFolder(QFileInfo(path).path(), r)) return false;
    disk::ReplaceFile file;
    disk::SysError err;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    // A link (a mimeapps.list kept with the user's other settings) keeps
    // pointing where it did; the file it names is replaced.
    bool ok = file.begin(QFile::encodeName(path).toStdString(), disk::Durability::Flush,
                         disk::LinkPolicy::Follow, err) &&
              file.write(0, std::span(data, static_cast<std::size_t>(bytes.size())), err);
    if (ok) {
        const auto committed = file.commit();
        ok = committed.ok || committed.replaced;
        err = committed.error;
    }
    if (ok) return true;
    r.failure = Failure::WriteFailed;
    r.path = path;
    r.errorNumber = err.number;
    r.detail = systemReason(err.number);
    return false;
}

QByteArray readResource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's icons, by their path under the theme folder
// ("32x32/mimetypes/application-x-mivola-disk.png").
QStringList iconFiles(const RegistrationPlaces& places) {
    const QString root = places.sourceFolder + QStringLiteral("/icons");
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(root).relativeFilePath(it.next());
        // The program's own icon is the desktop entry's; an installed entry
        // has its icon installed beside it.
        if (places.desktopEntryInstalled && rel.contains(QStringLiteral("/apps/"))) continue;
        files << rel;
    }
    files.sort();
    return files;
}

// The desktop entry of the program as installed, run from where it is now.
QByteArray desktopEntry(const RegistrationPlaces& places) {
    const QString text =
        QString::fromUtf8(readResource(places.sourceFolder + QStringLiteral("/mivola.desktop")));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1String("Exec=")) || line.startsWith(QLatin1String("Exec ")))
            line = desktopExecLine(places.executable);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QString mimeAppsList(const RegistrationPlaces& places) {
    return places.configHome + QStringLiteral("/mimeapps.list");
}

}  // namespace

RegistrationPlaces registrationPlaces() {
    RegistrationPlaces p;
    p.dataHome = homeOr("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    p.configHome = homeOr("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    p.executable = QCoreApplication::applicationFilePath();
    p.typeKnown = QMimeDatabase().mimeTypeForName(QLatin1String(kDiskMimeType)).isValid();
    const QString own = QDir::cleanPath(p.dataHome + QStringLiteral("/applications"));
    for (const QString& entry :
         QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, QLatin1String(kDesktopEntryName)))
        if (QDir::cleanPath(QFileInfo(entry).path()) != own) p.desktopEntryInstalled = true;
    p.updateMimeDatabase = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    return p;
}

QString desktopExecLine(const QString& executable) {
    // Inside double quotes a backslash goes before '"', '`', '$' and '\';
    // the value's own escapes are applied on top, which doubles every
    // backslash again; '%' starts a field code unless doubled.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return QStringLiteral("Exec=") + value + QStringLiteral(" %f");
}

QString withDefaultApplication(const QString& text, const QString& type, const QString& entry) {
    const QString group = QStringLiteral("[Default Applications]");
    const QString line = type + QLatin1Char('=') + entry;
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file that ends in a line break splits into a last empty piece.
    const bool endedInBreak = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (endedInBreak) lines.removeLast();

    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == group) {
            start = i;
            break;
        }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << group << line;
    } else {
        qsizetype end = start + 1;  // past the group's last line
        qsizetype lastFilled = start;
        bool replaced = false;
        for (; end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')); ++end) {
            const QString t = lines[end].trimmed();
            if (t.isEmpty()) continue;
            lastFilled = end;
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq > 0 && t.left(eq).trimmed() == type) {
                if (replaced) {
                    lines.removeAt(end--);  // a second line for the type would be ignored anyway
                    continue;
                }
                lines[end] = line;
                replaced = true;
            }
        }
        if (!replaced) lines.insert(lastFilled + 1, line);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

RegistrationResult registerDiskType(const RegistrationPlaces& places) {
    RegistrationResult r;
    const QString hicolor = places.dataHome + QStringLiteral("/icons/hicolor");
    const QString mime = places.dataHome + QStringLiteral("/mime");
    const QString package = mime + QStringLiteral("/packages/mivola.xml");
    const QString applications = places.dataHome + QStringLiteral("/applications");
    const QString entry = applications + QLatin1Char('/') + QLatin1String(kDesktopEntryName);
    QString list = mimeAppsList(places);
    // A link is followed to the file it names, whose folder is written.
    if (QFileInfo(list).isSymLink()) {
        const QString target = QFileInfo(list).canonicalFilePath();
        if (!target.isEmpty()) list = target;
    }
    const QStringList icons = iconFiles(places);

    // ---- nothing is written before every place has been checked -------------
    if (!places.typeKnown && places.updateMimeDatabase.isEmpty()) {
        r.failure = Failure::NoMimeTool;
        return r;
    }
    std::set<QString> folders;
    QStringList files;
    for (const QString& icon : icons) {
        files << hicolor + QLatin1Char('/') + icon;
        folders.insert(QFileInfo(files.last()).path());
    }
    if (!places.typeKnown) {
        folders.insert(mime);
        folders.insert(QFileInfo(package).path());
        files << package;
    }
    if (!places.desktopEntryInstalled) {
        folders.insert(applications);
        files << entry;
    }
    folders.insert(QFileInfo(list).path());
    files << list;
    for (const QString& folder : folders) {
        QString reason, blocked;
        if (!folderWritable(folder, reason, r.errorNumber, blocked)) {
            r.failure = Failure::FolderNotWritable;
            r.path = blocked;
            r.detail = reason;
            return r;
        }
    }
    for (const QString& file : files) {
        QString reason;
        if (!fileWritable(file, reason, r.errorNumber)) {
            r.failure = Failure::WriteFailed;
            r.path = file;
            r.detail = reason;
            return r;
        }
    }

    // ---- the icons, the type, the program, and last the default that names it -
    for (const QString& icon : icons) {
        const QByteArray bytes = readResource(places.sourceFolder + QStringLiteral("/icons/") + icon);
        if (!writeWhole(hicolor + QLatin1Char('/') + icon, bytes, r)) return r;
        ++r.iconsAdded;
    }
    r.iconFolder = hicolor;

    if (!places.typeKnown) {
        if (!writeWhole(package, readResource(places.sourceFolder + QStringLiteral("/mivola.xml")), r))
            return r;
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(places.updateMimeDatabase, {mime});
        const bool finished = tool.waitForStarted() && tool.waitForFinished(kMimeToolMs);
        if (!finished || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            r.failure = Failure::MimeToolFailed;
            r.path = places.updateMimeDatabase;
            const QString said = QString::fromLocal8Bit(tool.readAll()).trimmed();
            r.detail = finished && tool.exitStatus() == QProcess::NormalExit
                           ? QString::number(tool.exitCode()) +
                                 (said.isEmpty() ? QString() : QStringLiteral(": ") + said)
                           : tool.errorString();
            if (tool.state() != QProcess::NotRunning) {
                tool.kill();
                tool.waitForFinished();
            }
            return r;
        }
        r.mimeTypeAdded = true;
    }

    if (!places.desktopEntryInstalled) {
        if (!writeWhole(entry, desktopEntry(places), r)) return r;
        r.desktopEntry = entry;
    }

    QString old;
    if (QFileInfo::exists(list)) {
        QFile f(list);
        if (!f.open(QIODevice::ReadOnly)) {
            r.failure = Failure::WriteFailed;
            r.path = list;
            r.detail = f.errorString();
            return r;
        }
        old = QString::fromUtf8(f.readAll());
    }
    const QString text =
        withDefaultApplication(old, QLatin1String(kDiskMimeType), QLatin1String(kDesktopEntryName));
    if (!writeWhole(list, text.toUtf8(), r)) return r;
    r.mimeAppsList = list;
    return r;
}

}  // namespace mivola::icon
