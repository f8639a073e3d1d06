// The platform stand-ins: the modal seam, waits, the busy pointer, the
// single-copy lock, the program folder, step traps and drops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "gui/app/Startup.h"
#include "platform/Controls.h"
#include "platform/ErrTrap.h"
#include "platform/Instance.h"
#include "platform/Modal.h"
#include "platform/Waits.h"

using namespace mivola::platform;

// Each case pairs a filter in the Name|patterns form with the Qt filter it must become. Semicolons
// inside a pattern group turn into spaces, and each name is followed by its patterns in brackets.
// Pairs join with ';;', a trailing name with no pattern is dropped, and an empty filter stays
// empty.
TEST(Modal, FiltersBecomeQtFilters) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("対応オーディオファイル (MP3, MID, WAV etc)|*.wav;*.mid;*.rmi"),
         QStringLiteral("対応オーディオファイル (MP3, MID, WAV etc) (*.wav *.mid *.rmi)")},
        {QStringLiteral("A|*.a|B|*.b;*.c"), QStringLiteral("A (*.a);;B (*.b *.c)")},
        {QStringLiteral("A|*.a|dangling"), QStringLiteral("A (*.a)")},
        {QString(), QString()},
    };
    // The input is streamed after a failure so that a mismatch names its case.
    for (const Case& c : cases) EXPECT_EQ(qtFilter(c.in), c.out) << c.in.toStdString();
}

TEST(Modal, MessageBoxesCarryTitleIconAndJapaneseButtons) {
    struct Case {
        Icon icon;
        Buttons buttons;
        QMessageBox::Icon qtIcon;
        QStringList texts;  // button texts without their mnemonics
    } cases[] = {
        {Icon::Critical, Buttons::Ok, QMessageBox::Critical, {QStringLiteral("OK")}},
        {Icon::Exclamation,
         Buttons::OkCancel,
         QMessageBox::Warning,
         {QStringLiteral("OK"), QStringLiteral("キャンセル")}},
        {Icon::Question,
         Buttons::YesNoCancel,
         QMessageBox::Question,
         {QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")}},
        {Icon::None, Buttons::Ok, QMessageBox::NoIcon, {QStringLiteral("OK")}},
    };
    for (const Case& c : cases) {
        // The body ends in full-width spaces, so the text check below proves that buildMessageBox
        // passes the text through untouched.
        auto box = QtModal::buildMessageBox(QStringLiteral("本文　　"), QStringLiteral("ミヴォラ"), c.icon,
                                            c.buttons);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("ミヴォラ"));
        EXPECT_EQ(box->text(), QStringLiteral("本文　　"));
        EXPECT_EQ(box->icon(), c.qtIcon);
        QStringList texts;
        // The pattern strips a bracketed mnemonic such as '(&C)' and any bare ampersand, so the
        // texts compare whatever mnemonic form the builder adds.
        for (QAbstractButton* b : box->buttons())
            texts << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        for (const QString& t : c.texts)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join(u',').toStdString();
        // Together with the contains checks, the size check rules out buttons beyond the expected
        // set.
        EXPECT_EQ(texts.size(), c.texts.size());
    }
}

TEST(Modal, FileDialogsKeepTheirRules) {
    FileRequest open;
    open.filter = QStringLiteral("対応ファイル|*.wav;*.dsk");
    open.mustExist = true;
    auto o = QtModal::buildFileDialog(open);
    EXPECT_EQ(o->acceptMode(), QFileDialog::AcceptOpen);
    // mustExist on an open request maps to ExistingFile, so the dialog only accepts a name that is
    // already on disk.
    EXPECT_EQ(o->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(o->nameFilters(), QStringList{QStringLiteral("対応ファイル (*.wav *.dsk)")});

    FileRequest save;
    save.kind = FileRequest::Kind::Save;
    save.filter = QStringLiteral("D|*.dsk");
    save.fileName = QStringLiteral("新しい.dsk");
    save.askOverwrite = true;
    auto s = QtModal::buildFileDialog(save);
    EXPECT_EQ(s->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(s->testOption(QFileDialog::DontConfirmOverwrite));
    // askOverwrite maps inversely onto Qt's DontConfirmOverwrite option. The same request is
    // rebuilt after flipping it, so that flag is the only difference between the two dialogs.
    save.askOverwrite = false;
    EXPECT_TRUE(QtModal::buildFileDialog(save)->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(Modal, ScriptAnswersInOrderAndRecordsEachPrompt) {
    ScriptedModal m;
    // Answers queue in a single order across message and file prompts, and each prompt takes the
    // next scripted entry.
    m.answer(Answer::Cancel).choose(QStringLiteral("/tmp/a.dsk")).answer(Answer::Yes);
    EXPECT_EQ(m.message(QStringLiteral("一"), QStringLiteral("ミヴォラ"), Icon::Question, Buttons::OkCancel),
              Answer::Cancel);
    FileRequest r;
    r.filter = QStringLiteral("D|*.dsk");
    r.fileName = QStringLiteral("new.dsk");
    EXPECT_EQ(m.fileDialog(r), QStringLiteral("/tmp/a.dsk"));
    EXPECT_EQ(m.message(QStringLiteral("二"), QStringLiteral("t"), Icon::Question, Buttons::YesNoCancel),
              Answer::Yes);
    ASSERT_EQ(m.prompts().size(), 3u);
    EXPECT_EQ(m.prompts()[0].icon, Icon::Question);
    EXPECT_EQ(m.prompts()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(m.prompts()[1].kind, ScriptedModal::Kind::FileDialog);
    // A file dialog's prompt records the proposed file name as its title.
    EXPECT_EQ(m.prompts()[1].title, QStringLiteral("new.dsk"));
    // messageTexts() lists only the message prompts and skips the file dialog between them.
    EXPECT_EQ(m.messageTexts(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_EQ(m.unexpected(), 0);
    EXPECT_EQ(m.unused(), 0);
}

TEST(Modal, UnscriptedOrMismatchedPromptsGetTheCautiousAnswer) {
    ScriptedModal m;
    // A message does not consume a scripted answer of the wrong kind. It gets the cautious answer
    // instead and counts as unexpected: Cancel where Cancel is offered, otherwise No.
    m.choose(QStringLiteral("/x"));  // a file answer where a message comes
    EXPECT_EQ(m.message(QStringLiteral("q"), QString(), Icon::Question, Buttons::YesNoCancel),
              Answer::Cancel);
    EXPECT_EQ(m.message(QStringLiteral("q"), QString(), Icon::Question, Buttons::YesNo), Answer::No);
    EXPECT_EQ(m.unexpected(), 2);
    // unused() counts the file answer that is still queued. The next file dialog then takes it.
    EXPECT_EQ(m.unused(), 1);
    EXPECT_EQ(m.fileDialog({}), QStringLiteral("/x"));
    // With the script empty, a file dialog returns an empty path, as a cancelled dialog would, and
    // adds one to unexpected.
    EXPECT_EQ(m.fileDialog({}), QString());
    EXPECT_EQ(m.unexpected(), 3);
}

TEST(Modal, ScriptedWindowsAndMenusActAsTheUserWould) {
    ScriptedModal m;
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("InputDialog"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    // Handlers run in turn, one per exec. The first clicks the only button, whose clicked signal
    // accepts the dialog.
    m.handle([](QDialog& d) { d.findChild<QPushButton*>()->click(); });
    m.handle([](QDialog&) {});  // leaves the window open: closed as by its close box
    EXPECT_EQ(m.exec(dlg), QDialog::Accepted);
    // The second handler leaves the dialog open, so exec returns Rejected and the dialog ends up
    // hidden.
    EXPECT_EQ(m.exec(dlg), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());

    QMenu menu;
    menu.setObjectName(QStringLiteral("mnuPOP_UP"));
    QAction* a = menu.addAction(QStringLiteral("a"));
    a->setObjectName(QStringLiteral("mnuA"));
    int triggered = 0;
    QObject::connect(a, &QAction::triggered, [&] { ++triggered; });
    // A named pick finds the action by its objectName, fires triggered once and returns the
    // action. An empty pick dismisses the menu, so popup returns nullptr.
    m.pick(QStringLiteral("mnuA")).pick(QString());
    EXPECT_EQ(m.popup(menu, {}), a);
    EXPECT_EQ(m.popup(menu, {}), nullptr);
    EXPECT_EQ(triggered, 1);
    // Dialogs and menus are recorded by objectName. Prompts 0 and 1 are the two exec calls, and
    // prompt 2 is the first popup.
    EXPECT_EQ(m.prompts()[0].text, QStringLiteral("InputDialog"));
    EXPECT_EQ(m.prompts()[2].text, QStringLiteral("mnuPOP_UP"));
    EXPECT_EQ(m.unexpected(), 0);
}

TEST(Waits, WaitLetsEventsRunUntilItsDeadline) {
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    const auto start = msNow();
    // The wait keeps events running, so the 10 ms timer fires inside the 60 ms wait. The elapsed
    // check shows the wait lasts its whole length.
    waitMs(60);
    EXPECT_TRUE(fired);
    EXPECT_GE(msNow() - start, 60);
}

TEST(Waits, TheHourglassIsAStateNotAStack) {
    showHourglass();
    showHourglass();
    EXPECT_TRUE(hourglassShown());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One restore after two shows leaves no override cursor, so repeated shows do not stack. A
    // second restore still leaves the cursor at nullptr.
    showDefaultPointer();
    EXPECT_FALSE(hourglassShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    showDefaultPointer();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Instance, ASecondCopyIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    // Both locks name the same folder. Constructing a lock takes nothing; only tryLock does.
    InstanceLock second(dir.path());
    EXPECT_TRUE(first->tryLock());
    EXPECT_FALSE(second.tryLock());
    // Resetting the unique_ptr destroys the first lock, and that is what releases the folder for
    // the second.
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST(Instance, AppFolderEndsInOneSlash) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"/", "/"}, {"/opt/mivola", "/opt/mivola/"}, {"/opt/mivola/", "/opt/mivola/"}, {"/a//", "/a/"}};
    // Any run of trailing slashes collapses to one, and the root stays a single slash.
    for (const Case& c : cases)
        EXPECT_EQ(withTrailingSlash(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));

    QTemporaryDir exe;
    // A folder that exists is taken as the app folder, with one slash appended.
    EXPECT_EQ(chooseAppFolder(exe.path()), exe.path() + QLatin1Char('/'));
}

TEST(Instance, AnUnwritableProgramFolderFallsBackToTheUsersDataFolder) {
    QTemporaryDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // When the program folder does not exist, the app folder falls back to $XDG_DATA_HOME/mivola/,
    // which is created.
    const QString folder = chooseAppFolder(QStringLiteral("/nonexistent/bin"));
    // The variable is restored before any assertion can fail, so the temporary path never leaks
    // into later tests.
    qputenv("XDG_DATA_HOME", old);
    EXPECT_EQ(folder, data.path() + QStringLiteral("/mivola/"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // 0700 is read, write and search for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ErrTrap, KeepsTheFirstFailureAndRunsEveryStep) {
    ErrTrap trap;
    int ran = 0;
    trap.step([&] { ++ran; });
    trap.step([&] {
        ++ran;
        // The thrown error does not stop the next step. The trap keeps this first code, so a later
        // runtime_error cannot replace ENOSPC.
        throw std::system_error(ENOSPC, std::generic_category());
    });
    trap.step([&] {
        ++ran;
        throw std::runtime_error("later");
    });
    EXPECT_EQ(ran, 3);
    ASSERT_TRUE(trap.failed());
    EXPECT_EQ(trap.number(), ENOSPC);
    EXPECT_FALSE(trap.description().isEmpty());
}

TEST(Drops, OnlyLocalFilesMakeAFileList) {
    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/m/a.mp3")), QUrl::fromLocalFile(QStringLiteral("/m/b.dsk"))});
    // copyAllowed follows whether the offered actions include CopyAction. The second call below
    // offers only move and link.
    DropData d = dropDataFrom(&files, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(d.hasFiles);
    EXPECT_EQ(d.files, (QStringList{QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.dsk")}));
    EXPECT_TRUE(d.copyAllowed);

    EXPECT_FALSE(dropDataFrom(&files, Qt::MoveAction | Qt::LinkAction).copyAllowed);

    QMimeData text;
    text.setText(QStringLiteral("/m/a.mp3"));
    // Plain text that looks like a path gives no file list; only URLs count.
    EXPECT_FALSE(dropDataFrom(&text, Qt::CopyAction).hasFiles);

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.mp3"))});
    // A URL that is not local gives no file list, even though its path looks like a file.
    EXPECT_FALSE(dropDataFrom(&web, Qt::CopyAction).hasFiles);
}

TEST(Instance, TheSecondCopySaysSoOnce) {
    QTemporaryDir dir;
    InstanceLock running(dir.path());
    ASSERT_TRUE(running.tryLock());
    InstanceLock second(dir.path());
    ScriptedModal m;
    m.answer(Answer::Ok);
    // The lock is held by another InstanceLock, so the call returns true after exactly one
    // critical message with an OK button.
    EXPECT_TRUE(mivola::refuseSecondCopy(second, m));
    ASSERT_EQ(m.prompts().size(), 1u);
    EXPECT_EQ(m.prompts()[0].text, QStringLiteral("「 Mivola ミヴォラ」は既に起動しています！　　　"));
    EXPECT_EQ(m.prompts()[0].title, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(m.prompts()[0].icon, Icon::Critical);
    EXPECT_EQ(m.prompts()[0].buttons, Buttons::Ok);

    ScriptedModal quiet;
    QTemporaryDir otherDir;
    InstanceLock other(otherDir.path());
    // A lock on a free folder gives false and no prompt at all.
    EXPECT_FALSE(mivola::refuseSecondCopy(other, quiet));
    EXPECT_TRUE(quiet.prompts().empty());
}
