#include "gui/icon/DiskIcon.h"

#include <private/qiconloader_p.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <limits>

#include "gui/icon/TypeRegistration.h"
#include "gui/shell/EditPanel.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "platform/Instance.h"
#include "platform/Waits.h"

namespace mivola {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kNoExtension = QStringLiteral("トラブル！　拡張子が不明です。　　　　");
const QString kNoTheme = QStringLiteral("エラー！　system_dir　　　　");
const QString kNoIconPath = QStringLiteral("アイコンパスを取得できません！　　　　");
const QString kFileMissing = QStringLiteral("ファイルが見つかりません！　　　　");
const QString kIconMissing = QStringLiteral("アイコンが見つかりません！　　　　");
const QString kNoIcons = QStringLiteral("アイコンが含まれません！　　　　");
const QString kNoAccessWhilePlaying = QStringLiteral("再生中はアクセスできません！　　　　");
// No dialog opens here: the program registers the type itself, and the
// question's second sentence says so.
const QString kAskIconEdit = QStringLiteral(
    "「フォルダオプション」のダイアログボックスを開きます。　　　　\n\n"
    "ディスクファイルの種類とアイコンを登録し、ミヴォラを既定のプログラムにします。");
const QString kRegistered = QStringLiteral("ディスクファイルの種類を登録しました。　　　　");
const QString kRegisteredType =
    QStringLiteral("・ファイルの種類：application/x-mivola-disk（.dsk、.d_a～.d_z）");
const QString kRegisteredIcons = QStringLiteral("・アイコン %1 個：%2");
const QString kRegisteredEntry = QStringLiteral("・デスクトップエントリ：%1");
const QString kRegisteredDefault = QStringLiteral("・既定のプログラム：ミヴォラ（%1）");
const QString kNotRegistered = QStringLiteral("ディスクファイルの種類を登録できません！　　　　");
const QString kFolderNotWritable = QStringLiteral("フォルダに書き込めません：%1（%2）");
const QString kFileNotWritable = QStringLiteral("ファイルを書き込めません：%1（%2）");
const QString kNoMimeTool =
    QStringLiteral("update-mime-database が見つかりません。shared-mime-info を入れて下さい。");
const QString kMimeToolFailed = QStringLiteral("update-mime-database が失敗しました：%1");
const QString kAskRefresh =
    QStringLiteral("「関連付けアイコン登録」後にアイコンを更新します。　　　　\n\nよろしいですか？");

// The image files an icon value may name directly. The tests are exact and
// case-sensitive, as they always were: ".ICO" is no icon file.
const char* const kImageKinds[] = {".ico", ".png", ".svg", ".xpm"};

constexpr int kIconSize = 32;

std::unique_ptr<icon::IconSources>& sources() {
    static std::unique_ptr<icon::IconSources> s = std::make_unique<icon::IconSources>();
    return s;
}

// A picture as imgICON shows it: 32 pixels, larger ones scaled down.
QPixmap iconSized(const QImage& image) {
    if (image.width() <= kIconSize && image.height() <= kIconSize) return QPixmap::fromImage(image);
    return QPixmap::fromImage(
        image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Names the format of a PNG file (what icon themes hold) to its reader. Left
// to guess, Qt offers every file to each of its image plugins before its own
// PNG reader, which loads all of them, and the SVG module with them, for the
// rest of the run; none of them takes a file that starts as PNG does, so the
// picture read is the same. Any other file is still guessed from its bytes.
void nameFormatOfPng(QImageReader& reader, const QString& file) {
    if (QFileInfo(file).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(8) != QByteArrayLiteral("\x89PNG\r\n\x1a\n")) return;
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

void prepareReader(QImageReader& reader) {
    // A drawing has no size of its own; make it the icon's.
    if (reader.format() == "svg" || reader.format() == "svgz") reader.setScaledSize({kIconSize, kIconSize});
}

QString errorText(const QImageReader& reader) {
    return QStringLiteral("%1 - %2").arg(static_cast<int>(reader.error())).arg(reader.errorString());
}

// The part of the value after its last "/" (the whole value when it has none
// or ends with one).
QString tailOf(const QString& value) {
    const qsizetype slash = value.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == value.size() - 1) return value;
    return value.mid(slash + 1);
}

bool namesImageFile(const QString& tail) {
    for (const char* kind : kImageKinds)
        if (tail.contains(QLatin1String(kind))) return true;
    return false;
}

// The icon index after the last ",": 0 when it is not a 16-bit number.
qint16 iconIndex(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max()) return 0;
    return static_cast<qint16>(n);
}

}  // namespace

namespace icon {

QString IconSources::classOf(const QString& ext) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QString();
}

QString IconSources::defaultIcon(const QString& cls) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(cls);
    if (!type.isValid()) return {};
    const QString file = themeIconFile({type.iconName(), type.genericIconName()});
    return file.isEmpty() ? QString() : file + QStringLiteral(",0");
}

QString IconSources::genericIcon() {
    // What file managers show for a file of no known type.
    const QMimeType unknown = QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
    const QString file =
        themeIconFile({unknown.iconName(), unknown.genericIconName(), QStringLiteral("text-x-generic")});
    return file.isEmpty() ? QString() : file + QStringLiteral(",0");
}

Extracted IconSources::extract(const QString& file, qint16 index) {
    QFile f(file);
    if (!QFileInfo(file).isFile()) return {Extracted::Kind::NoSuchFile, {}};
    if (!f.open(QIODevice::ReadOnly)) return {Extracted::Kind::NoIcon, {}};
    const QByteArray magic = f.read(4);
    f.close();
    // Programs and libraries carry no icons on this platform.
    if (magic == QByteArrayLiteral("\177ELF") || magic.startsWith("MZ")) return {Extracted::Kind::NoIcon, {}};
    QImageReader reader(file);
    nameFormatOfPng(reader, file);
    if (!reader.canRead()) return {Extracted::Kind::NotIconFile, {}};
    if (index < 0) return {Extracted::Kind::NoIcon, {}};
    if (index > 0 && (index >= reader.imageCount() || !reader.jumpToImage(index)))
        return {Extracted::Kind::NoIcon, {}};
    prepareReader(reader);
    const QImage image = reader.read();
    if (image.isNull()) return {Extracted::Kind::NoIcon, {}};
    return {Extracted::Kind::Icon, iconSized(image)};
}

void setIconSources(std::unique_ptr<IconSources> s) {
    sources() = s ? std::move(s) : std::make_unique<IconSources>();
}

QString themeIconFile(const QStringList& names) {
    // Qt's own reader of the theme's index (the one QIcon::fromTheme uses),
    // which knows the theme's folders, its parents and hicolor.
    QIconLoader* loader = QIconLoader::instance();
    loader->ensureInitialized();
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const QThemeIconInfo info = loader->loadIcon(name);
        QString best;
        int bestDistance = std::numeric_limits<int>::max();
        for (const auto& entry : info.entries) {
            const bool scalable = entry->dir.type == QIconDirInfo::Scalable;
            // A bitmap of the window's size first, a drawing next, then the
            // bitmap nearest in size.
            const int distance = scalable ? 1 : 2 * std::abs(entry->dir.size - kIconSize);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = entry->filename;
            }
        }
        if (!best.isEmpty()) return best;
    }
    return {};
}

}  // namespace icon

namespace {

// The icon value of the extension's file class, or the generic file icon's
// when the class or its icon is missing; "" when there is no icon theme.
QString iconValue(icon::IconSources& src, const QString& ext) {
    const QString key = ext.startsWith(QLatin1Char('.')) ? ext : QStringLiteral(".") + ext;
    const QString cls = src.classOf(key);
    const QString value = cls.isEmpty() ? QString() : src.defaultIcon(cls).trimmed();
    return value.isEmpty() ? src.genericIcon() : value;
}

// What an icon value gives: the picture to show, or the message that says
// why there is none.
struct IconLook {
    QPixmap picture;
    QString refusal;
    // An icon extracted from a program file is drawn through the unseen
    // canvas; an image file's picture is shown as it is.
    bool drawn = false;
};

IconLook lookUp(icon::IconSources& src, const QString& value) {
    const QString tail = tailOf(value);
    if (tail.endsWith(QLatin1Char('0')) && namesImageFile(tail)) {
        const QString file = value.left(value.size() - 2);
        QImageReader reader(file);
        nameFormatOfPng(reader, file);
        prepareReader(reader);
        const QImage image = reader.read();
        if (image.isNull()) return {{}, errorText(reader)};
        return {iconSized(image), {}};
    }
    if (!tail.contains(QLatin1String(".exe")) && !tail.contains(QLatin1String(".dll")))
        return {{}, kNoIconPath};

    const qsizetype comma = value.lastIndexOf(QLatin1Char(','));
    const QString file = comma < 0 ? QString() : value.left(comma);
    const qint16 index = comma < 0 ? 0 : iconIndex(value.mid(comma + 1));
    if (file.isEmpty()) return {{}, kNoIconPath};

    icon::Extracted got = src.extract(file, index);
    switch (got.kind) {
        case icon::Extracted::Kind::NoSuchFile:
            return {{}, kFileMissing};
        case icon::Extracted::Kind::NoIcon:
            return {{}, kIconMissing};
        case icon::Extracted::Kind::NotIconFile:
            return {{}, kNoIcons};
        case icon::Extracted::Kind::Icon:
            break;
    }
    return {std::move(got.picture), {}, true};
}

std::function<icon::RegistrationPlaces()>& placesSource() {
    static std::function<icon::RegistrationPlaces()> source;
    return source;
}

icon::RegistrationPlaces registrationPlaces() {
    return placesSource() ? placesSource()() : icon::registrationPlaces();
}

// The system's reason in Japanese where it is a common one.
QString reasonText(const icon::RegistrationResult& r) {
    switch (r.errorNumber) {
        case EACCES:
        case EPERM:
            return QStringLiteral("書き込む権限がありません");
        case EROFS:
            return QStringLiteral("読み取り専用です");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("空き領域がありません");
        case ENOTDIR:
            return QStringLiteral("フォルダではありません");
        default:
            return r.detail;
    }
}

QString registeredText(const icon::RegistrationResult& r) {
    QStringList lines;
    if (r.mimeTypeAdded) lines << kRegisteredType;
    lines << kRegisteredIcons.arg(r.iconsAdded).arg(r.iconFolder);
    if (!r.desktopEntry.isEmpty()) lines << kRegisteredEntry.arg(r.desktopEntry);
    lines << kRegisteredDefault.arg(r.mimeAppsList);
    return kRegistered + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString notRegisteredText(const icon::RegistrationResult& r) {
    using Failure = icon::RegistrationResult::Failure;
    QString why;
    switch (r.failure) {
        case Failure::FolderNotWritable:
            why = kFolderNotWritable.arg(r.path, reasonText(r));
            break;
        case Failure::WriteFailed:
            why = kFileNotWritable.arg(r.path, reasonText(r));
            break;
        case Failure::NoMimeTool:
            why = kNoMimeTool;
            break;
        case Failure::MimeToolFailed:
            why = kMimeToolFailed.arg(r.detail);
            break;
        case Failure::None:
            break;
    }
    return kNotRegistered + QStringLiteral("\n\n") + why;
}

// Qt looks at the MIME database again only every few seconds: a type just
// added to it is waited for, so the refresh after it finds the type.
void waitForRegisteredType(const icon::RegistrationResult& r) {
    if (!r.mimeTypeAdded) return;
    constexpr int kMimeReloadMs = 8000;
    const std::int64_t deadline = platform::msNow() + kMimeReloadMs;
    while (!QMimeDatabase().mimeTypeForName(QLatin1String(icon::kDiskMimeType)).isValid() &&
           platform::msNow() < deadline)
        platform::waitMs(100);
}

// The refresh after a registration: the icon theme is read again, since its
// folders in the user's data folder may be new.
void showRegisteredIcon(Program& p) {
    settleIconTheme();
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());  // forgets what the theme held
    if (!p.disk().openedExt().isEmpty()) showDiskIcon(p);
}

}  // namespace

namespace icon {

void setRegistrationPlaces(std::function<RegistrationPlaces()> places) { placesSource() = std::move(places); }

}  // namespace icon

void showDiskIcon(Program& p) {
    MainWindow& f = *p.mainWindow;
    const QString& ext = p.disk().openedExt();
    if (ext.isEmpty()) {
        MsgBox(p, kNoExtension);
        return;
    }
    icon::IconSources& src = *sources();
    const QString value = iconValue(src, ext);
    if (value.isEmpty()) {
        MsgBox(p, kNoTheme, Icon::Exclamation);
        f.showNoDiskIcon();
        return;
    }
    const IconLook look = lookUp(src, value);
    if (!look.refusal.isEmpty()) {
        MsgBox(p, look.refusal);
        f.showNoDiskIcon();
        return;
    }
    if (look.drawn)
        f.drawDiskIcon(look.picture);
    else
        f.showDiskIcon(look.picture);
}

void registerDiskIcon(Program& p) {
    if (p.play().playing()) {
        MsgBox(p, kNoAccessWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kAskIconEdit, Icon::Information, Buttons::OkCancel) != Answer::Ok) return;
    // A long operation: the windows take no commands until it has ended (the
    // wait for the MIME database lets events run).
    platform::showHourglass();
    const bool mainEnabled = p.mainWindow->isEnabled();
    const bool panelEnabled = p.editPanel->isEnabled();
    p.mainWindow->setEnabled(false);
    p.editPanel->setEnabled(false);
    const icon::RegistrationResult done = icon::registerDiskType(registrationPlaces());
    if (done.ok()) waitForRegisteredType(done);
    p.mainWindow->setEnabled(mainEnabled);
    p.editPanel->setEnabled(panelEnabled);
    platform::showDefaultPointer();
    if (done.ok()) {
        showRegisteredIcon(p);
        MsgBox(p, registeredText(done), Icon::Information);
    } else {
        MsgBox(p, notRegisteredText(done), Icon::Exclamation);
    }
}

void refreshDiskIcon(Program& p) {
    if (p.play().playing()) {
        MsgBox(p, kNoAccessWhilePlaying, Icon::Exclamation);
        return;
    }
    if (MsgBox(p, kAskRefresh, Icon::Information, Buttons::OkCancel) == Answer::Ok) showDiskIcon(p);
}

void settleIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    const auto add = [&paths](const QString& folder) {
        if (!paths.contains(folder)) paths.append(folder);
    };
    // The icon folders of the freedesktop data folders ($XDG_DATA_HOME,
    // $XDG_DATA_DIRS), which Qt searches on a desktop but not on every
    // platform plugin (offscreen).
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(data + QStringLiteral("/icons"));
    // An installed program also finds the icons of its own prefix, where the
    // data folders do not name it.
    const QString own = platform::installedDataFolder(QCoreApplication::applicationDirPath());
    if (!own.isEmpty()) add(QDir::cleanPath(own + QStringLiteral("../icons")));
    if (paths != QIcon::themeSearchPaths()) QIcon::setThemeSearchPaths(paths);
    // Without a desktop that names a theme (a bare window manager) only
    // hicolor is left, which holds no icons of file types; programs look
    // them up in Adwaita there, as GTK does.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
}

void installIcon(Program& p) {
    settleIconTheme();
    QObject::connect(p.mainWindow, &MainWindow::mnuICON_EDITTriggered, &p, [&p] { registerDiskIcon(p); });
    QObject::connect(p.mainWindow, &MainWindow::mnuREFRESHTriggered, &p, [&p] { refreshDiskIcon(p); });
}

}  // namespace mivola
