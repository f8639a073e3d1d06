#pragma once
// The icon of the open disk file's type, beside the volume title.
//
// The chain is the desktop's own: the extension names a MIME type in the
// shared-mime-info database (the file class), the icon theme gives that
// type's icon file (its icon value, "path,0"), and the theme's generic file
// icon stands in when either is missing. The value is then taken apart as
// such values always were: an image file followed by ",0" is loaded
// directly; a program or library followed by "," and an index has the icon
// of that number taken out of it.

#include <QPixmap>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace mivola {

class Program;

namespace icon {

// What taking icon number n out of a file gave.
struct Extracted {
    enum class Kind {
        Icon,        // the picture is the icon
        NoSuchFile,  // the file does not exist
        NoIcon,      // the file holds no icon of that number
        NotIconFile  // the file is neither a program, a library nor an image
    } kind = Kind::NoIcon;
    QPixmap picture;
};

// Where the class, the icon value and the fallback come from. The desktop's
// databases by default; tests put their own in.
class IconSources {
public:
    virtual ~IconSources() = default;
    // The MIME type registered for the extension (".dsk"), "" when the
    // database knows none.
    virtual QString classOf(const QString& ext);
    // The theme's icon file for the type followed by ",0", "" when the theme
    // has none.
    virtual QString defaultIcon(const QString& cls);
    // The theme's generic file icon followed by ",0", "" when no icon theme
    // can be found at all.
    virtual QString genericIcon();
    // Takes icon number `index` out of `file`.
    virtual Extracted extract(const QString& file, qint16 index);
};

// Replaces the sources (nullptr: the desktop's again).
void setIconSources(std::unique_ptr<IconSources> sources);

struct RegistrationPlaces;
// Replaces where registering the type writes and what it takes the machine
// to have (nullptr: this process's places again).
void setRegistrationPlaces(std::function<RegistrationPlaces()> places);

// The path of the icon file the current icon theme gives for the first of
// `names` it has, preferring a bitmap near 32 pixels; "" when none.
QString themeIconFile(const QStringList& names);

}  // namespace icon

// Shows the icon of the open disk's type (the extension it was opened with)
// beside its volume title, or the no-disk picture when no icon can be shown.
void showDiskIcon(Program& p);

// The pop-up menu's icon commands, both refused while playing. Registering
// asks, then registers the disk type, its icon and the program as its
// default in the user's own folders (icon/TypeRegistration), shows the icon
// anew and says what it did or why it could not; refreshing shows the icon
// again after asking.
void registerDiskIcon(Program& p);
void refreshDiskIcon(Program& p);

// Makes the icon theme the one the desktop uses, with the folders it is
// found in; called once by installIcon.
void settleIconTheme();

// Connects the pop-up menu's icon commands to the verbs above.
void installIcon(Program& p);

}  // namespace mivola
