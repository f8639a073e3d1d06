// 「関連づけアイコン登録」: after its question the program registers the disk
// type, its icon and itself as the type's default program in scratch user
// folders, which the desktop's own tools then read back (xdg-mime,
// desktop-file-validate), and shows the icon it registered. An existing
// mimeapps.list keeps every other line; a folder that cannot be written says
// why and changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "Harness.h"
#include "gui/icon/DiskIcon.h"
#include "gui/icon/TypeRegistration.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// The whole question text; the first test compares the full list of messages against it, so any
// change to the wording the program shows must be made here too.
const QString kQuestion = QStringLiteral(
    "「フォルダオプション」のダイアログボックスを開きます。　　　　\n\n"
    "ディスクファイルの種類とアイコンを登録し、ミヴォラを既定のプログラムにします。");
// The success and failure messages are checked as prefixes: success with startsWith, and failure
// as kFailed followed by exactly one reason.
const QString kDone = QStringLiteral("ディスクファイルの種類を登録しました。　　　　\n\n");
const QString kFailed = QStringLiteral("ディスクファイルの種類を登録できません！　　　　\n\n");

// Sets an environment variable for the test and puts the old value back.
class ScopedEnv {
public:
    // The old value is kept only if the variable was set, so a variable that was unset before is
    // unset again rather than left empty.
    ScopedEnv(const char* name, const QString& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<QByteArray> old_;
};

// Parent folders are made first. An ASSERT in a void helper leaves only the helper, so the calling
// test carries on after a failed open.
void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// text.
QByteArray readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and link under a folder, relative to it.
QStringList tree(const QString& root) {
    QStringList out;
    // System brings in symbolic links, broken ones included, and Hidden brings in dot files.
    // Folders are not listed, so folders made empty by mkpath give an empty list, and sorting
    // makes the result independent of iteration order.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

class TypeRegistration : public ShellTest {
protected:
    // A disk is opened and given the .DSK extension before any registration. Both folders exist
    // but are empty, so tree() starts as an empty list, and the XDG variables send registration
    // and xdg-mime into the scratch folder.
    void SetUp() override {
        ShellTest::SetUp();
        loadAndOpen();
        prog->disk().setOpenedExt(QStringLiteral(".DSK"));
        ASSERT_TRUE(QDir().mkpath(data()) && QDir().mkpath(config()));
        dataEnv.emplace("XDG_DATA_HOME", data());
        configEnv.emplace("XDG_CONFIG_HOME", config());
        // The icon theme settings are saved here so TearDown can restore them, whatever the
        // registration does to them.
        oldPaths = QIcon::themeSearchPaths();
        oldTheme = QIcon::themeName();
    }
    void TearDown() override {
        // Clears any override installed by a test, so the next test again gets the places derived
        // from the environment.
        icon::setRegistrationPlaces(nullptr);
        dataEnv.reset();
        configEnv.reset();
        QIcon::setThemeSearchPaths(oldPaths);
        QIcon::setThemeName(oldTheme);
        ShellTest::TearDown();
    }
    QString data() const { return dir.path() + QStringLiteral("/data"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }

    // Chooses the menu item, answering its question with OK and the message
    // after it with OK.
    void registerAnswering() {
        // Clearing first drops the prompts of any earlier trigger, so prompts()[1] is always this
        // run's result message; the two answers are used in order, first for the question and then
        // for the result.
        modal->clear();
        modal->answer(Answer::Ok);
        modal->answer(Answer::Ok);
        action(f1(), "mnuICON_EDIT")->trigger();
    }

    // What xdg-mime says, as on a desktop that keeps to the freedesktop
    // defaults.
    static QString xdgMime(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // systemEnvironment is read at call time, so the child process still inherits the
        // XDG_DATA_HOME and XDG_CONFIG_HOME that SetUp pointed into the scratch folder.
        for (const char* v :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            env.remove(QString::fromLatin1(v));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdg-mime"), args);
        // After 30 seconds a marker text is returned, which makes the comparison fail with a
        // readable value; trimming removes the trailing line break.
        if (!p.waitForFinished(30000)) return QStringLiteral("(xdg-mime did not finish)");
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // Removed together with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    // Optional so the variables are set in SetUp only after the folders exist, and restored in
    // TearDown at a chosen point.
    std::optional<ScopedEnv> dataEnv, configEnv;
    QStringList oldPaths;
    QString oldTheme;
};

TEST_F(TypeRegistration, RegistersTheTypeItsIconAndTheProgramAndShowsTheIcon) {
    const icon::RegistrationPlaces places = icon::registrationPlaces();
    // Without update-mime-database the test stops here with install advice, instead of failing
    // later with a less clear message.
    ASSERT_FALSE(places.updateMimeDatabase.isEmpty())
        << "update-mime-database is missing: run scripts/install-deps";

    // Answering Cancel must show only the question and leave both folders empty.
    modal->answer(Answer::Cancel);
    action(f1(), "mnuICON_EDIT")->trigger();
    ASSERT_EQ(modal->messageTexts(), QStringList{kQuestion});
    EXPECT_EQ(modal->prompts()[0].icon, Icon::Information);
    EXPECT_EQ(modal->prompts()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(tree(data()), QStringList{});
    EXPECT_EQ(tree(config()), QStringList{});

    registerAnswering();
    // Two prompts are expected: the question and the result.
    ASSERT_EQ(modal->prompts().size(), 2u) << modal->messageTexts().join("|").toStdString();
    const QString said = modal->prompts()[1].text;
    EXPECT_EQ(modal->prompts()[1].icon, Icon::Information);
    EXPECT_TRUE(said.startsWith(kDone)) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("・既定のプログラム：ミヴォラ（") + config() +
                              QStringLiteral("/mimeapps.list）")))
        << said.toStdString();

    // The desktop's own tools see the program as the type's default.
    EXPECT_EQ(xdgMime({QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("application/x-mivola-disk")}),
              QStringLiteral("mivola.desktop"));
    // Only when the system does not already know the type must the package file be written. The
    // lookup goes by extension alone, for a file that does not exist, so the answer can only come
    // from the newly registered pattern.
    if (!places.typeKnown) {
        EXPECT_TRUE(said.contains(QStringLiteral("・ファイルの種類：application/x-mivola-disk")));
        EXPECT_TRUE(QFileInfo::exists(data() + QStringLiteral("/mime/packages/mivola.xml")));
        EXPECT_EQ(
            QMimeDatabase().mimeTypeForFile(QStringLiteral("song.d_q"), QMimeDatabase::MatchExtension).name(),
            QStringLiteral("application/x-mivola-disk"));
    }
    // When an entry is already installed, none is written into the scratch data folder.
    if (!places.desktopEntryInstalled) {
        // The entry starts this very program, and the desktop accepts it.
        const QString entry = data() + QStringLiteral("/applications/mivola.desktop");
        const QStringList lines = QString::fromUtf8(readText(entry)).split(QLatin1Char('\n'));
        // The expected line is built by the same function the DesktopEntry test checks, from this
        // test binary's own path.
        EXPECT_TRUE(lines.contains(icon::desktopExecLine(QCoreApplication::applicationFilePath())));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        // If the validator is missing or does not finish, the check is skipped rather than failed.
        if (validate.waitForFinished(30000)) {
            EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        }
    }

    // The icon beside the volume title is the type's registered 32-pixel
    // icon, looked up again at once.
    const QImage shown = image(f1(), "imgICON")->picture().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage registered =
        QImage(data() + QStringLiteral("/icons/hicolor/32x32/mimetypes/application-x-mivola-disk.png"))
            .convertToFormat(QImage::Format_ARGB32);
    // A missing icon file gives a null image, so the test stops here rather than comparing against
    // nothing.
    ASSERT_FALSE(registered.isNull());
    EXPECT_EQ(shown, registered);
    // After the dialogs both windows are enabled again and the hourglass is gone.
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_TRUE(f3().isEnabled());
    EXPECT_FALSE(platform::hourglassShown());
}

TEST_F(TypeRegistration, AnExistingListKeepsItsOtherLinesAndStaysWhereItsLinkPoints) {
    const QByteArray before =
        "[Added Associations]\n"
        "text/plain=gedit.desktop;\n"
        "\n"
        "[Default Applications]\n"
        "text/html=firefox.desktop\n"
        "application/x-mivola-disk=old.desktop\n"
        "image/png=eog.desktop\n"
        "\n"
        "[Removed Associations]\n"
        "audio/midi=timidity.desktop\n";
    // The real list lives outside the settings folder, and the settings folder only holds a link
    // to it.
    const QString kept = dir.path() + QStringLiteral("/dotfiles/mimeapps.list");
    writeText(kept, before);
    ASSERT_TRUE(QFile::link(kept, config() + QStringLiteral("/mimeapps.list")));

    registerAnswering();
    ASSERT_EQ(modal->prompts().size(), 2u);
    EXPECT_TRUE(modal->prompts()[1].text.startsWith(kDone)) << modal->prompts()[1].text.toStdString();
    EXPECT_TRUE(QFileInfo(config() + QStringLiteral("/mimeapps.list")).isSymLink());
    // Expected text: byte for byte the same except the one default line, with groups, order and
    // blank lines unchanged.
    QByteArray after = before;
    after.replace("application/x-mivola-disk=old.desktop", "application/x-mivola-disk=mivola.desktop");
    EXPECT_EQ(readText(kept), after);
    EXPECT_EQ(xdgMime({QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("application/x-mivola-disk")}),
              QStringLiteral("mivola.desktop"));
}

TEST(MimeAppsList, TheDefaultGoesIntoItsGroupAndNothingElseMoves) {
    const QString t = QStringLiteral("application/x-mivola-disk");
    const QString e = QStringLiteral("mivola.desktop");
    // Each case is pure text in and text out. For example, the "spaced" case has two default lines
    // for the type, one with spaces around '=', and both collapse into a single new line; the
    // "longer type" case shows that keys match whole, not by prefix.
    struct Case {
        const char* name;
        QString before, after;
    } cases[] = {
        {"no file", "", "[Default Applications]\napplication/x-mivola-disk=mivola.desktop\n"},
        {"other groups, no final line break", "[Added Associations]\ntext/plain=a.desktop;",
         "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n"
         "application/x-mivola-disk=mivola.desktop\n"},
        {"added at the end of its group, before the blank line",
         "[Default Applications]\ntext/html=f.desktop\n\n[Removed Associations]\nx/y=z.desktop\n",
         "[Default Applications]\ntext/html=f.desktop\napplication/x-mivola-disk=mivola.desktop\n\n"
         "[Removed Associations]\nx/y=z.desktop\n"},
        {"an association elsewhere is not the default",
         "[Added Associations]\napplication/x-mivola-disk=other.desktop;\n[Default Applications]\n",
         "[Added Associations]\napplication/x-mivola-disk=other.desktop;\n[Default Applications]\n"
         "application/x-mivola-disk=mivola.desktop\n"},
        {"an old default, spaced, and a second one",
         "[Default Applications]\napplication/x-mivola-disk = "
         "old.desktop\napplication/x-mivola-disk=b.desktop\n",
         "[Default Applications]\napplication/x-mivola-disk=mivola.desktop\n"},
        {"a longer type with the same start stays",
         "[Default Applications]\napplication/x-mivola-disk-x=o.desktop\n",
         "[Default "
         "Applications]\napplication/x-mivola-disk-x=o.desktop\napplication/x-mivola-disk=mivola.desktop\n"},
    };
    // The test reports the case name on failure, because the comparisons run in a loop.
    for (const Case& c : cases) EXPECT_EQ(icon::withDefaultApplication(c.before, t, e), c.after) << c.name;
}

// By these cases, the path is wrapped in double quotes and followed by %f. Inside it, $, ` and "
// get a backslash that the file then doubles, one backslash becomes four, and % becomes %%.
TEST(DesktopEntry, TheProgramsPathIsQuotedForTheExecLine) {
    struct Case {
        QString path, line;
    } cases[] = {
        {"/usr/bin/mivola", "Exec=\"/usr/bin/mivola\" %f"},
        {"/home/u/my build/mivola", "Exec=\"/home/u/my build/mivola\" %f"},
        {"/a$b/`c`/\"d\"/mivola", "Exec=\"/a\\\\$b/\\\\`c\\\\`/\\\\\"d\\\\\"/mivola\" %f"},
        {"/back\\slash/100%/mivola", "Exec=\"/back\\\\\\\\slash/100%%/mivola\" %f"},
    };
    for (const Case& c : cases) EXPECT_EQ(icon::desktopExecLine(c.path), c.line) << c.path.toStdString();
}

// Root passes over permission bits; a regular file where a folder should be
// stops everyone. The machine's lack of update-mime-database is told before
// anything is written.
TEST_F(TypeRegistration, WhatCannotBeWrittenIsToldAndNothingChanges) {
    // A regular file where a folder is needed cannot be written under by anyone, root included.
    writeText(dir.path() + QStringLiteral("/plain"), "not a folder");
    const QString blocked = dir.path() + QStringLiteral("/plain");
    struct Case {
        const char* name;
        // Each case edits a copy of the default places, so only one setting differs from a working
        // setup.
        std::function<void(icon::RegistrationPlaces&)> change;
        QString why;
    } cases[] = {
        {"a data folder under a file",
         [&](icon::RegistrationPlaces& p) { p.dataHome = blocked + QStringLiteral("/data"); },
         QStringLiteral("フォルダに書き込めません：") + blocked +
             QStringLiteral("（フォルダではありません）")},
        {"a settings folder under a file",
         [&](icon::RegistrationPlaces& p) { p.configHome = blocked + QStringLiteral("/config"); },
         QStringLiteral("フォルダに書き込めません：") + blocked +
             QStringLiteral("（フォルダではありません）")},
        {"no update-mime-database for an unknown type",
         [](icon::RegistrationPlaces& p) {
             // The type is marked unknown, so the mime tool would be needed, and then its path is
             // emptied.
             p.typeKnown = false;
             p.updateMimeDatabase.clear();
         },
         QStringLiteral("update-mime-database が見つかりません。shared-mime-info を入れて下さい。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The override holds c by reference; c lives through the iteration, each iteration
        // replaces the override, and TearDown clears it.
        icon::setRegistrationPlaces([&c] {
            icon::RegistrationPlaces p = icon::registrationPlaces();
            c.change(p);
            return p;
        });
        registerAnswering();
        ASSERT_EQ(modal->prompts().size(), 2u);
        // The reason names the blocking file itself, not the folder that was asked for beneath it.
        EXPECT_EQ(modal->prompts()[1].text, kFailed + c.why);
        EXPECT_EQ(modal->prompts()[1].icon, Icon::Exclamation);
        // Every case must leave both folders empty and the blocking file untouched.
        EXPECT_EQ(tree(data()), QStringList{});
        EXPECT_EQ(tree(config()), QStringList{});
        EXPECT_EQ(readText(blocked), QByteArray("not a folder"));
    }
}

// Run as a user whom permissions stop (tests/unprivileged).
TEST_F(TypeRegistration, AReadOnlySettingsFolderIsToldAndNothingChanges) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    writeText(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\n");
    // Read and enter only: the existing list can be read, but nothing in the folder can be created
    // or replaced.
    ASSERT_TRUE(QFile::setPermissions(config(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    registerAnswering();
    // Write permission is given back before any ASSERT can end the test, so the temporary folder
    // can still be removed.
    QFile::setPermissions(config(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(modal->prompts().size(), 2u);
    EXPECT_EQ(modal->prompts()[1].text, kFailed + QStringLiteral("フォルダに書き込めません：") + config() +
                                            QStringLiteral("（書き込む権限がありません）"));
    // The data folder stays empty too, so a failure in settings leaves no partial registration
    // behind.
    EXPECT_EQ(tree(data()), QStringList{});
    EXPECT_EQ(readText(config() + QStringLiteral("/mimeapps.list")), QByteArray("[Default Applications]\n"));
}

}  // namespace
