// The icon of the open disk's type: the icon values and what each shows or
// says, the fallback to the theme's generic file icon, the pop-up menu's two
// commands (registering is tested on its own), and where an installed
// program keeps its files.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "Harness.h"
#include "gui/art/Artwork.h"
#include "gui/icon/DiskIcon.h"
#include "gui/disk/DiskOpen.h"
#include "gui/files/DragDrop.h"
#include "../core/disk_fixture.h"
#include "platform/Instance.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// The messages compared below in full, trailing full-width spaces included, so any change to their
// padding fails these tests.
const QString kNoIconPath = QStringLiteral("アイコンパスを取得できません！　　　　");
const QString kFileMissing = QStringLiteral("ファイルが見つかりません！　　　　");
const QString kIconMissing = QStringLiteral("アイコンが見つかりません！　　　　");
const QString kNoIcons = QStringLiteral("アイコンが含まれません！　　　　");
const QString kNoTheme = QStringLiteral("エラー！　system_dir　　　　");
const QString kPlaying = QStringLiteral("再生中はアクセスできません！　　　　");

// The class and the icon value a test names; the theme and the files are
// the real ones. Records the index each extraction is asked for.
class TableSources : public icon::IconSources {
public:
    // The indexes vector belongs to the caller and must outlive these sources; the fixture's
    // TearDown removes the sources before its own vector is destroyed.
    TableSources(QString cls, QString value, std::vector<int>* indexes)
        : cls_(std::move(cls)), value_(std::move(value)), indexes_(indexes) {}
    // Every extension gets the same class, and every class gets the same icon value, so each test
    // decides the whole lookup on its own.
    QString classOf(const QString&) override { return cls_; }
    QString defaultIcon(const QString&) override { return value_; }
    // Records the index first, then hands the call to the base extraction, so the real file is
    // still read and its real result is used.
    icon::Extracted extract(const QString& file, qint16 index) override {
        indexes_->push_back(index);
        return IconSources::extract(file, index);
    }

private:
    QString cls_, value_;
    std::vector<int>* indexes_;
};

// Samples the centre pixel. The fixtures fill each picture with one colour, so the centre stands
// for the whole picture even after scaling.
QRgb colourOf(const QPixmap& p) { return p.toImage().pixel(p.width() / 2, p.height() / 2); }

// The format argument, not the file name, decides what the file holds. ASSERT here returns only
// from this helper, but it still marks the test as failed.
void writeImage(const QString& path, QColor colour, const char* format, int size = 32) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// Writes the bytes as given, with no Qt image writer involved; the file closes when f leaves
// scope.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class DiskIcon : public ShellTest {
protected:
    // A disk is opened with extension ".DSK" so showDiskIcon has an extension to look up. The
    // current theme paths and name are saved so TearDown can put them back for later tests.
    void SetUp() override {
        ShellTest::SetUp();
        loadAndOpen();
        prog->disk().setOpenedExt(QStringLiteral(".DSK"));
        oldPaths = QIcon::themeSearchPaths();
        oldTheme = QIcon::themeName();
        // A theme of our own whose generic file icon is green.
        const QString theme = dir.path() + QStringLiteral("/icons/fixture");
        QDir().mkpath(theme + QStringLiteral("/32x32/mimetypes"));
        writeBytes(theme + QStringLiteral("/index.theme"),
                   "[Icon Theme]\nName=fixture\nDirectories=32x32/mimetypes\n\n"
                   "[32x32/mimetypes]\nSize=32\nContext=MimeTypes\nType=Fixed\n");
        writeImage(theme + QStringLiteral("/32x32/mimetypes/application-x-generic.png"), Qt::green, "PNG");
        // Qt looks a theme up by name inside each search path, so the path is the folder that
        // holds "fixture", not the theme folder itself.
        QIcon::setThemeSearchPaths({dir.path() + QStringLiteral("/icons")});
        QIcon::setThemeName(QStringLiteral("fixture"));
    }
    void TearDown() override {
        // Drops the injected sources so no later test sees them, then restores the theme state
        // saved in SetUp.
        icon::setIconSources(nullptr);
        QIcon::setThemeSearchPaths(oldPaths);
        QIcon::setThemeName(oldTheme);
        ShellTest::TearDown();
    }
    // Each call replaces the previous sources; all of them record into the one indexes vector.
    void use(const QString& cls, const QString& value) {
        icon::setIconSources(std::make_unique<TableSources>(cls, value, &indexes));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Compares pixel data, because the shown picture and the no-disk artwork are separate pixmaps.
    bool showsNoDisk() { return image(f1(), "imgICON")->picture().toImage() == art::noDiskIcon().toImage(); }

    QTemporaryDir dir;
    QStringList oldPaths;
    QString oldTheme;
    std::vector<int> indexes;
};

TEST_F(DiskIcon, EachIconValueShowsItsIconOrSaysWhyNot) {
    // icons.dll is really a PNG and other.png really holds ICO data. DISK.ICO is an empty file
    // whose name differs from disk.ico only in case.
    writeImage(path("disk.ico"), Qt::red, "ICO");
    writeImage(path("disk.png"), Qt::blue, "PNG", 48);
    writeImage(path("icons.dll"), Qt::yellow, "PNG");
    writeImage(path("other.png"), Qt::magenta, "ICO");
    writeBytes(path("broken.png"), "not a picture");
    writeBytes(path("notes.dll"), "plain text, no icons");
    writeBytes(path("lib.dll"), QByteArrayLiteral("\177ELF\2\1\1"));
    writeBytes(path("DISK.ICO"), "");
    writeBytes(path("disk.svg"),
               "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
               "<rect width='8' height='8' fill='#00ffff'/></svg>");

    // An icon value is "file,index". Blue is drawn at 48 pixels yet expected at 32, while
    // icons.dll is expected at 33 by 33, the canvas size.
    struct Case {
        const char* name;
        QString value;
        QString message;  // "" when the icon is shown
        QRgb colour = 0;  // the icon's, when shown
        // A loaded picture is the icon's size; a drawn one the canvas's.
        QSize size = {32, 32};
    } cases[] = {
        {"an icon file with index 0 is loaded", path("disk.ico") + ",0", "", qRgb(255, 0, 0)},
        {"blanks around the value are ignored; a large picture is scaled", "  " + path("disk.png") + ",0  ",
         "", qRgb(0, 0, 255)},
        {"a drawing is drawn at the icon's size", path("disk.svg") + ",0", "", qRgb(0, 255, 255)},
        {"a picture named .png is read by what it holds", path("other.png") + ",0", "", qRgb(255, 0, 255)},
        {"an icon file with index 1 is refused", path("disk.ico") + ",1", kNoIconPath},
        {"the tests are case-sensitive", path("DISK.ICO") + ",0", kNoIconPath},
        {"a program without an index is refused", path("mivola.exe"), kNoIconPath},
        {"a library that does not exist", path("missing.dll") + ",3", kFileMissing},
        {"an unexpanded variable names no file", "%SystemRoot%/system32/shell32.dll,3", kFileMissing},
        {"a library holds no icons here", path("lib.dll") + ",0", kIconMissing},
        {"a file that is neither", path("notes.dll") + ",0", kNoIcons},
        {"a picture named like a library: icon 0 drawn",
         path("icons.dll") + ",0",
         "",
         qRgb(255, 255, 0),
         {33, 33}},
        {"a picture named like a library: no icon 2", path("icons.dll") + ",2", kIconMissing},
    };
    // Each case starts from a null picture and an empty modal, so a result left over from an
    // earlier case cannot pass. An Ok answer is queued only for cases that expect a message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(QStringLiteral("application/x-mivola-disk"), c.value);
        image(f1(), "imgICON")->setPicture(QPixmap());
        modal->clear();
        if (!c.message.isEmpty()) modal->answer(Answer::Ok);
        showDiskIcon(*prog);
        // A shown icon must raise no prompt. A refused value must raise exactly one message and
        // leave the no-disk picture in place of the null one.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(modal->prompts().empty());
            EXPECT_EQ(image(f1(), "imgICON")->picture().size(), c.size);
            EXPECT_EQ(colourOf(image(f1(), "imgICON")->picture()), c.colour);
        } else {
            // ASSERT stops the case before prompts()[0] could be read from an empty list.
            ASSERT_EQ(modal->messageTexts(), QStringList{c.message});
            EXPECT_EQ(modal->prompts()[0].icon, Icon::None);
            EXPECT_EQ(modal->prompts()[0].title, QStringLiteral("ミヴォラ"));
            EXPECT_TRUE(showsNoDisk());
        }
    }
    // The canvas lends its picture and is cleared.
    EXPECT_TRUE(image(f1(), "picICON")->picture().isNull());
}

// The extraction takes a qint16. With ",99999" the expected index is 0, since 99999 is above
// 32767; with ",x" it is also 0; ",-154" passes through as -154.
TEST_F(DiskIcon, TheIndexAfterTheLastCommaReachesTheExtractionUnchanged) {
    // lib.dll must exist so the lookup gets as far as extraction; each pass answers the message
    // this file raises with Ok.
    writeBytes(path("lib.dll"), QByteArrayLiteral("\177ELF"));
    for (const auto& [text, index] :
         std::vector<std::pair<const char*, int>>{{",-154", -154}, {",3", 3}, {",x", 0}, {",99999", 0}}) {
        use(QStringLiteral("t/x"), path("lib.dll") + QString::fromLatin1(text));
        modal->answer(Answer::Ok);
        // Cleared on every pass so each value must cause exactly one extraction call.
        indexes.clear();
        showDiskIcon(*prog);
        EXPECT_EQ(indexes, std::vector<int>{index}) << text;
    }
}

// Only the shape of the message is fixed: a number, " - ", then text. The reader's exact wording
// is left free.
TEST_F(DiskIcon, AnUnreadablePictureShowsTheReadersErrorNumberAndText) {
    writeBytes(path("broken.png"), "not a picture");
    use(QStringLiteral("t/x"), path("broken.png") + QStringLiteral(",0"));
    modal->answer(Answer::Ok);
    showDiskIcon(*prog);
    ASSERT_EQ(modal->prompts().size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ - \\S")).match(modal->prompts()[0].text).hasMatch())
        << modal->prompts()[0].text.toStdString();
    EXPECT_TRUE(showsNoDisk());
}

// The first pair has no class, so its icon value is never read even though the file does not
// exist. The second pair's value is only blanks. Both must show the green generic icon, and no
// answer is queued because no prompt is expected.
TEST_F(DiskIcon, AnUnknownTypeOrATypeWithoutIconFallsBackToTheGenericFileIcon) {
    for (const auto& [cls, value] : std::vector<std::pair<QString, QString>>{
             {QString(), path("never-read.png") + ",0"}, {QStringLiteral("t/x"), QStringLiteral("   ")}}) {
        use(cls, value);
        image(f1(), "imgICON")->setPicture(QPixmap());
        showDiskIcon(*prog);
        EXPECT_EQ(colourOf(image(f1(), "imgICON")->picture()), qRgb(0, 255, 0));
    }
}

// Pointing the search at a folder that does not exist leaves no generic icon to fall back to; an
// empty class forces that fallback.
TEST_F(DiskIcon, NoThemeAtAllIsAnErrorAndShowsTheNoDiskPicture) {
    QIcon::setThemeSearchPaths({dir.path() + QStringLiteral("/nothing")});
    QIcon::setThemeName(QStringLiteral("nothing"));
    use(QString(), QString());
    modal->answer(Answer::Ok);
    showDiskIcon(*prog);
    ASSERT_EQ(modal->messageTexts(), QStringList{kNoTheme});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Exclamation);
    EXPECT_TRUE(showsNoDisk());
}

// The picture captured after SetUp must survive unchanged when the opened disk has no extension.
TEST_F(DiskIcon, NoExtensionSaysSoAndKeepsThePicture) {
    prog->disk().setOpenedExt(QString());
    const QPixmap before = image(f1(), "imgICON")->picture();
    modal->answer(Answer::Ok);
    showDiskIcon(*prog);
    EXPECT_EQ(modal->messageTexts(), QStringList{QStringLiteral("トラブル！　拡張子が不明です。　　　　")});
    EXPECT_EQ(image(f1(), "imgICON")->picture().toImage(), before.toImage());
}

// Cancel must leave the no-disk picture and skip the lookup; Ok must look the icon up again and
// show blue.
TEST_F(DiskIcon, RefreshAsksThenLooksTheIconUpAgain) {
    writeImage(path("disk.png"), Qt::blue, "PNG");
    use(QStringLiteral("t/x"), path("disk.png") + QStringLiteral(",0"));
    modal->answer(Answer::Cancel);
    action(f1(), "mnuREFRESH")->trigger();
    EXPECT_TRUE(showsNoDisk());
    EXPECT_EQ(modal->messageTexts(),
              QStringList{QStringLiteral(
                  "「関連付けアイコン登録」後にアイコンを更新します。　　　　\n\nよろしいですか？")});
    EXPECT_EQ(modal->prompts()[0].buttons, Buttons::OkCancel);

    modal->answer(Answer::Ok);
    action(f1(), "mnuREFRESH")->trigger();
    EXPECT_EQ(colourOf(image(f1(), "imgICON")->picture()), qRgb(0, 0, 255));
}

TEST_F(DiskIcon, BothCommandsAreRefusedWhilePlaying) {
    // requestStart followed by started puts play in the playing state that both commands check.
    prog->play().requestStart();
    prog->play().started();
    for (QAction* a : {action(f1(), "mnuICON_EDIT"), action(f1(), "mnuREFRESH")}) {
        modal->clear();
        modal->answer(Answer::Ok);
        a->trigger();
        ASSERT_EQ(modal->messageTexts(), QStringList{kPlaying}) << a->objectName().toStdString();
        EXPECT_EQ(modal->prompts()[0].icon, Icon::Exclamation);
    }
    EXPECT_TRUE(showsNoDisk());
    // Ends the play started above before TearDown runs.
    prog->play().stopped();
}

// Icon themes hold PNG files: reading one must not load Qt's image plugins
// (and the SVG module behind one of them), which would stay for the whole
// run. The picture is written as bytes, since writing one through Qt would
// load the plugins itself.
class PngIcon : public ShellTest {};

TEST_F(PngIcon, IsReadWithoutLoadingTheImagePlugins) {
    // Reads the process's memory map; a mapped path containing "/imageformats/" means an image
    // plugin was loaded. If the map cannot be opened, it reports false.
    auto pluginsLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) return false;
        return maps.readAll().contains("/imageformats/");
    };
    // Without this file, which only some systems provide, nothing can be checked, so the test is
    // skipped.
    if (!QFile::exists(QStringLiteral("/proc/self/maps"))) GTEST_SKIP() << "no /proc/self/maps";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blue.png"));
    // 4 x 4 pixels of pure blue.
    writeBytes(file, QByteArrayLiteral(
                         "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02\x00"
                         "\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10IDAT\x78\xda\x63\x60\x60\xf8\x8f\x84\x88"
                         "\xe2\x00\x00\x8e\xb3\x0f\xf1\x5b\xa2\x80\xbc\x00\x00\x00\x00IEND\xae\x42\x60\x82"));
    // The disk is opened only after the picture is written raw, so no Qt image writing happens
    // earlier in this test.
    loadAndOpen();
    prog->disk().setOpenedExt(QStringLiteral(".DSK"));
    std::vector<int> indexes;
    icon::setIconSources(std::make_unique<TableSources>(QStringLiteral("application/x-mivola-disk"),
                                                        file + QStringLiteral(",0"), &indexes));
    showDiskIcon(*prog);
    // The sources hold a pointer to the local indexes vector, so they are dropped before that
    // vector leaves scope.
    icon::setIconSources(nullptr);
    EXPECT_EQ(image(f1(), "imgICON")->picture().size(), QSize(4, 4));
    EXPECT_EQ(colourOf(image(f1(), "imgICON")->picture()), qRgb(0, 0, 255));
    // Checked last, so a plugin loaded anywhere in showDiskIcon would already appear in the map.
    EXPECT_FALSE(pluginsLoaded());
}

// With no share/mivola beside bin, installedDataFolder gives an empty string and chooseAppFolder
// gives bin plus "/". Once share/mivola exists it is reported with a trailing slash, yet
// chooseAppFolder still chooses XDG_DATA_HOME plus "/mivola/".
TEST(InstalledProgram, KeepsItsFilesInTheUsersDataFolderEvenWhereItMayWrite) {
    QTemporaryDir prefix, data;
    QDir().mkpath(prefix.path() + QStringLiteral("/bin"));
    const QString bin = prefix.path() + QStringLiteral("/bin");
    // From its build folder the program keeps its files beside itself.
    EXPECT_EQ(platform::installedDataFolder(bin), QString());
    EXPECT_EQ(platform::chooseAppFolder(bin), bin + QLatin1Char('/'));

    QDir().mkpath(prefix.path() + QStringLiteral("/share/mivola"));
    EXPECT_EQ(platform::installedDataFolder(bin), prefix.path() + QStringLiteral("/share/mivola/"));
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString folder = platform::chooseAppFolder(bin);
    // The variable is restored right after the call, before any expectation is checked.
    qputenv("XDG_DATA_HOME", old);
    EXPECT_EQ(folder, data.path() + QStringLiteral("/mivola/"));
}

// A disk of the ".d_x" kind shows the icon registered for its extension,
// looked up under the extension as its opening keeps it: upper-cased by the
// open dialog, as spelled by a drop.
TEST_F(DiskIcon, ADxDiskShowsTheIconOfItsOwnExtension) {
    // The red picture is the only icon this test can show, so red proves the lookup for the ".d_x"
    // class was used.
    const QString red = path("x.png");
    writeImage(red, Qt::red, "PNG");
    // Records every extension passed to classOf, and maps them all to one class whose icon value
    // is the red file with index 0.
    class Recording : public icon::IconSources {
    public:
        Recording(QString icon, QStringList* asked) : icon_(std::move(icon)), asked_(asked) {}
        QString classOf(const QString& ext) override {
            *asked_ << ext;
            return QStringLiteral("application/x-mivola-disk-x");
        }
        QString defaultIcon(const QString&) override { return icon_ + QStringLiteral(",0"); }

    private:
        QString icon_;
        QStringList* asked_;
    };
    QStringList asked;
    icon::setIconSources(std::make_unique<Recording>(red, &asked));
    const QString disk = path("song.d_x");
    // A real disk file is needed, because both roads must actually open it.
    ASSERT_TRUE(disktest::writeFile(disk.toStdString(), disktest::makeDisk({}, "V")));

    struct Road {
        const char* what;
        std::function<void()> open;
        QString ext;
    };
    // The dialog road queues the file choice and then clicks cmdOPEN, expecting ".D_X"; the drop
    // road expects ".d_x" as spelled in the file name.
    const std::vector<Road> roads = {
        {"the open dialog",
         [&] {
             modal->choose(disk);
             button(f1(), "cmdOPEN")->click();
         },
         QStringLiteral(".D_X")},
        {"a drop", [&] { openDroppedFiles(*prog, platform::DropData{true, {disk}, true}); }, QStringLiteral(".d_x")},
    };
    // Each road starts from no disk, no recorded extensions and an empty modal. It must ask
    // classOf exactly once with its own spelling, show red and raise no message.
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        clearDisk(*prog);
        asked.clear();
        modal->clear();
        r.open();
        ASSERT_TRUE(prog->disk().isOpen());
        EXPECT_EQ(asked, QStringList{r.ext});
        EXPECT_EQ(colourOf(image(f1(), "imgICON")->picture()), QColor(Qt::red).rgb());
        EXPECT_EQ(modal->messageTexts(), QStringList{});
    }
}

}  // namespace
