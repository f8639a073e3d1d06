#pragma once
// Registering the disk file's type for the user, as an installed copy has it
// for everyone: the MIME type application/x-mivola-disk (only when the
// system's database does not know it, as for a copy run from where it was
// built), the type's icon in the hicolor theme, a desktop entry for the
// program when none is installed, and the program as the type's default
// application in mimeapps.list, written as `xdg-mime default` writes it.
// Everything goes into the user's own folders ($XDG_DATA_HOME,
// $XDG_CONFIG_HOME); nothing outside them is touched.
//
// Every folder is checked before anything is written, so a folder that
// cannot be written changes nothing. Files are replaced whole (temporary file,
// flush, rename); update-mime-database is started directly, never through a
// shell.

#include <QString>
#include <QStringList>

namespace mivola::icon {

inline constexpr char kDiskMimeType[] = "application/x-mivola-disk";
inline constexpr char kDesktopEntryName[] = "mivola.desktop";

struct RegistrationPlaces {
    QString dataHome;    // $XDG_DATA_HOME, ~/.local/share without it
    QString configHome;  // $XDG_CONFIG_HOME, ~/.config without it
    QString executable;  // the running program, absolute
    // The system's MIME database knows the type already.
    bool typeKnown = false;
    // A desktop entry of the program is installed in a system data folder.
    bool desktopEntryInstalled = false;
    // The MIME database compiler; "" when it is not installed.
    QString updateMimeDatabase;
    // Where the program's MIME package, desktop entry and icons are read
    // from (the program's resources).
    QString sourceFolder = QStringLiteral(":/desktop");
};

// The places of this process and this machine.
RegistrationPlaces registrationPlaces();

struct RegistrationResult {
    enum class Failure {
        None,
        FolderNotWritable,  // path: the folder (or file) in the way; detail: the system's reason
        WriteFailed,        // path: the file; detail: the system's reason
        NoMimeTool,         // update-mime-database is not installed
        MimeToolFailed,     // detail: its exit status and what it said
    };
    Failure failure = Failure::None;
    QString path;
    int errorNumber = 0;  // the system's errno, 0 when none
    QString detail;       // the system's text for it, or the tool's

    bool ok() const { return failure == Failure::None; }

    // What was done, for the message.
    bool mimeTypeAdded = false;
    int iconsAdded = 0;
    QString iconFolder;    // the hicolor folder the icons went into
    QString desktopEntry;  // the desktop entry written, "" when one was installed
    QString mimeAppsList;  // the file that names the default program
};

RegistrationResult registerDiskType(const RegistrationPlaces& places);

// The Exec line of the desktop entry for a program at `executable`: the path
// quoted as freedesktop.org's desktop entry format asks, so blanks, quotes, "$",
// "%" and backslashes in it survive.
QString desktopExecLine(const QString& executable);

// mimeapps.list's text with `entry` as the default application of `type` in
// its [Default Applications] group; every other line stays as it was.
QString withDefaultApplication(const QString& text, const QString& type, const QString& entry);

}  // namespace mivola::icon
