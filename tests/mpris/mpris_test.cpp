// The program as the desktop's media controls see it on the session bus:
// requests are made with gdbus, an outside client like the desktop's, and
// the PropertiesChanged signals are caught on a connection of the test's
// own. The windows and the real player (on a silent sink) answer, so each
// check is of what the window shows and does, not of the bus alone.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "../ui/PlayerHarness.h"
#include "core/disk/DiskRead.h"
#include "gui/app/ClosingWindow.h"
#include "gui/dialogs/ControlPanel.h"
#include "gui/mpris/MprisService.h"
#include "gui/playback/Selection.h"
#include "mpris_bus.h"

using namespace mivola;
using namespace mivola::test;

// PropertiesChanged of the player's interface, as they arrive.
class Announcements : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> seen;
    // The last announced value of a property, invalid when none came.
    QVariant last(const QString& name) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->contains(name)) return it->value(name);
        return {};
    }
public slots:
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        if (interface == QLatin1String(kMprisPlayerInterface)) seen.push_back(properties);
    }
};

namespace {

const QString kName = QString::fromLatin1(kMprisServiceName);
const QString kPath = QString::fromLatin1(kMprisObjectPath);
const QString kPlayer = QString::fromLatin1(kMprisPlayerInterface);
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");

// A Metadata map as it arrives inside a signal's variant.
QVariantMap asMap(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

}  // namespace

class Mpris : public PlayerShellTest {
protected:
    void SetUp() override {
        if (privateBusMissing != nullptr) GTEST_SKIP() << privateBusMissing;
        PlayerShellTest::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kName))
            << "the program does not own " << kName.toStdString();
        listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-test"));
        ASSERT_TRUE(listener.connect(kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("PropertiesChanged"), &announced,
                                     SLOT(changed(QString, QVariantMap, QStringList))));
    }
    void TearDown() override {
        if (privateBusMissing != nullptr) return;
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test"));
        PlayerShellTest::TearDown();
    }

    // gdbus with these arguments after "--session --dest NAME --object-path
    // PATH"; its standard output. The event loop runs meanwhile, since it is
    // the program under test that answers.
    QString gdbus(const QString& command, QStringList args) {
        args = QStringList{command, QStringLiteral("--session"),     QStringLiteral("--dest"),
                           kName,   QStringLiteral("--object-path"), kPath} +
               args;
        QProcess p;
        p.start(QStringLiteral("gdbus"), args);
        if (!p.waitForStarted(5000)) {
            ADD_FAILURE() << "gdbus cannot start (libglib2.0-bin)";
            return {};
        }
        EXPECT_TRUE(waitUntil([&] { return p.state() == QProcess::NotRunning; }, 15000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": "
                                   << p.readAllStandardError().toStdString();
        return out;
    }
    QString call(const QString& method, const QStringList& args = {}) {
        return gdbus(QStringLiteral("call"), QStringList{QStringLiteral("--method"), method} + args);
    }
    // A property as gdbus prints it, without the reply's tuple: "<'Playing'>".
    QString get(const QString& interface, const QString& name) {
        QString out = call(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {interface, name});
        if (out.startsWith('(') && out.endsWith(",)")) out = out.mid(1, out.size() - 3);
        return out;
    }
    void set(const QString& name, const QString& value) {
        call(QStringLiteral("org.freedesktop.DBus.Properties.Set"), {kPlayer, name, value});
    }
    void player(const QString& method) { call(kPlayer + QLatin1Char('.') + method); }

    void openDisk(const std::vector<Track>& t, const std::string& volumeTitle = "VOL") {
        tracksOnDisk = t;
        ASSERT_NO_FATAL_FAILURE(openDiskAndWait(writeDisk(QStringLiteral("a.dsk"), t, volumeTitle)));
    }
    // Three tracks that play long enough for the checks made while they
    // play; stopping ends them early.
    void openThreeTracks() {
        openDisk(
            {track("One", 3.0, 300, "A1"), track("Two", 3.0, 400, "A2"), track("Three", 3.0, 500, "A3")});
    }
    bool waitFor(const std::function<bool()>& pred) { return waitUntil(pred, 10000); }
    // The service answers a request at once and carries it out afterwards,
    // as a queued call posted before its reply went out; a queued call
    // posted now, after the reply came, runs after it. Waiting for that one
    // shows what the request did, or that it did nothing.
    void settle() {
        bool done = false;
        QMetaObject::invokeMethod(prog.get(), [&done] { done = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(waitFor([&done] { return done; }));
    }
    bool announcedAs(const QString& name, const QVariant& value) {
        return waitFor([&] { return announced.last(name) == value; });
    }

    std::vector<Track> tracksOnDisk;
    QDBusConnection listener{QString()};
    Announcements announced;
};

TEST_F(Mpris, IntrospectionShowsBothInterfacesAndTheRootNamesTheProgram) {
    const QString xml = gdbus(QStringLiteral("introspect"), {});
    for (const char* part :
         {"interface org.mpris.MediaPlayer2 {", "interface org.mpris.MediaPlayer2.Player {", "Raise();",
          "Quit();", "PlayPause();", "Next();", "Previous();", "Stop();", "Play();", "Pause();",
          "Seek(in  x Offset);", "SetPosition(in  o TrackId,", "Seeked(x Position);",
          "readonly a{sv} Metadata", "readwrite d Volume", "readwrite d Rate", "readwrite s LoopStatus",
          "readonly x Position", "readonly s PlaybackStatus"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part;

    const QString root = call(QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), {kRoot});
    for (const char* part : {"'Identity': <'ミヴォラ'>", "'DesktopEntry': <'mivola'>", "'CanQuit': <true>",
                             "'CanRaise': <true>", "'HasTrackList': <false>"})
        EXPECT_TRUE(root.contains(QString::fromUtf8(part))) << part << " in " << root.toStdString();
}

TEST_F(Mpris, PlayPauseStartsAndStopsTheActiveTrackAsTheDiscDoes) {
    // Nothing in the player: the disc does nothing, nor does the bus.
    EXPECT_EQ(get(kPlayer, QStringLiteral("CanPlay")), QStringLiteral("<false>"));
    player(QStringLiteral("PlayPause"));
    settle();
    EXPECT_EQ(prog->play().phase(), PlayPhase::Idle);

    openThreeTracks();
    EXPECT_TRUE(announcedAs(QStringLiteral("CanPlay"), true));
    EXPECT_EQ(get(kPlayer, QStringLiteral("PlaybackStatus")), QStringLiteral("<'Stopped'>"));
    player(QStringLiteral("PlayPause"));
    ASSERT_TRUE(announcedAs(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")));
    EXPECT_EQ(prog->play().phase(), PlayPhase::Playing);
    EXPECT_EQ(prog->disk().activeRow(), 1);
    EXPECT_FALSE(button(f1(), "cmdOPEN")->isEnabled()) << "the window shows it playing";
    EXPECT_EQ(get(kPlayer, QStringLiteral("PlaybackStatus")), QStringLiteral("<'Playing'>"));
    // The window refuses another row while a track plays; so does the bus,
    // without the window's message.
    EXPECT_EQ(announced.last(QStringLiteral("CanGoNext")), QVariant(false));
    player(QStringLiteral("Next"));
    settle();
    EXPECT_EQ(prog->disk().activeRow(), 1);

    // There is no pause: Pause stops, as the disc's second press does.
    player(QStringLiteral("Pause"));
    ASSERT_TRUE(announcedAs(QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")));
    EXPECT_TRUE(waitFor([&] { return button(f1(), "cmdOPEN")->isEnabled(); }));
    EXPECT_EQ(prog->player().player().positionSeconds(), 0.0);
    EXPECT_TRUE(announcedAs(QStringLiteral("CanGoNext"), true));
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Mpris, MetadataCarriesTheActiveRowsTextsInUtf8) {
    openDisk(
        {track("さくらさくら", 1.0, 300, "ミヴォラ合奏団"), track("荒城の月", 2.0, 400, "ミヴォラ電子楽団")},
        "ミヴォラ　デモ");
    QString m = get(kPlayer, QStringLiteral("Metadata"));
    for (const char* part : {"'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/mivola/track/1'>",
                             "'mpris:length': <int64 1000000>", "'xesam:title': <'さくらさくら'>",
                             "'xesam:artist': <['ミヴォラ合奏団']>", "'xesam:album': <'ミヴォラ　デモ'>",
                             "'xesam:trackNumber': <1>"})
        EXPECT_TRUE(m.contains(QString::fromUtf8(part))) << part << " in " << m.toStdString();

    // A row chosen in the window changes what the bus shows and announces.
    selectRow(*prog, 2);
    ASSERT_TRUE(waitFor([&] {
        return asMap(announced.last(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")) ==
               QStringLiteral("荒城の月");
    }));
    const QVariantMap sent = asMap(announced.last(QStringLiteral("Metadata")));
    EXPECT_EQ(sent.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("ミヴォラ電子楽団")});
    EXPECT_EQ(sent.value(QStringLiteral("xesam:trackNumber")).toInt(), 2);
    EXPECT_EQ(sent.value(QStringLiteral("mpris:length")).toLongLong(), 2'000'000);
    m = get(kPlayer, QStringLiteral("Metadata"));
    EXPECT_TRUE(m.contains(QString::fromUtf8("'xesam:title': <'荒城の月'>"))) << m.toStdString();
}

TEST_F(Mpris, NextAndPreviousSelectRowsAsTheirPressesDo) {
    openThreeTracks();
    ASSERT_EQ(prog->disk().activeRow(), 1);
    EXPECT_EQ(get(kPlayer, QStringLiteral("CanGoPrevious")), QStringLiteral("<false>"));

    struct Step {
        const char* method;
        int row;
    };
    for (const Step& s : {Step{"Next", 2}, Step{"Next", 3}, Step{"Next", 3}, Step{"Previous", 2},
                          Step{"Previous", 1}, Step{"Previous", 1}}) {
        player(QString::fromLatin1(s.method));
        ASSERT_TRUE(waitFor([&] {
            return prog->disk().activeRow() == s.row &&
                   prog->player().player().state() == media::MediaPlayer::State::Ready;
        })) << s.method
            << " to row " << s.row << ", at " << prog->disk().activeRow();
        EXPECT_TRUE(lit(s.row)) << s.row;
        EXPECT_EQ(playFile(), tracksOnDisk[static_cast<std::size_t>(s.row - 1)].bytes) << s.row;
    }
    EXPECT_TRUE(announcedAs(QStringLiteral("CanGoPrevious"), false));
    EXPECT_EQ(
        asMap(announced.last(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:trackNumber")).toInt(),
        1);
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Mpris, VolumeAndRateMoveTheControlPanelAndFollowIt) {
    // Nothing in the player and no panel shown: the disc's other button
    // would not open the panel, so the bus cannot move it either.
    set(QStringLiteral("Volume"), QStringLiteral("<0.5>"));
    settle();
    EXPECT_EQ(prog->controlPanel, nullptr);
    EXPECT_EQ(get(kPlayer, QStringLiteral("Volume")), QStringLiteral("<1.0>"));

    openThreeTracks();
    set(QStringLiteral("Volume"), QStringLiteral("<0.5>"));
    ASSERT_TRUE(announcedAs(QStringLiteral("Volume"), 0.5));
    ASSERT_NE(prog->controlPanel, nullptr);
    ControlPanel& panel = *prog->controlPanel;
    EXPECT_FALSE(panel.isVisible()) << "the panel is stepped where it is, hidden";
    EXPECT_EQ(panel.level(panel::Volume), 5);
    EXPECT_EQ(image(panel, "imgVALUE", panel::Volume)->x(), 87 + 16 * 5);
    EXPECT_EQ(prog->player().player().volume(), panel::kVolume[5]);
    EXPECT_TRUE(button(panel, "cmdRESET")->isEnabled());

    // The panel's own arrow: the bus follows.
    button(panel, "cmdRIGHT", panel::Volume)->click();
    EXPECT_TRUE(announcedAs(QStringLiteral("Volume"), 0.6));
    EXPECT_EQ(get(kPlayer, QStringLiteral("Volume")), QStringLiteral("<0.59999999999999998>"));

    // A rate between the panel's steps takes the nearest; out of range, the
    // end of the scale.
    struct Case {
        const char* sent;
        double rate;
        int level;
    };
    for (const Case& c :
         {Case{"<1.5>", 1.5, 3}, Case{"<0.75>", 0.7, -3}, Case{"<9.0>", 2.0, 4}, Case{"<1.0>", 1.0, 0}}) {
        set(QStringLiteral("Rate"), QString::fromLatin1(c.sent));
        EXPECT_TRUE(waitFor([&] { return panel.level(panel::Speed) == c.level; })) << c.sent;
        EXPECT_TRUE(announcedAs(QStringLiteral("Rate"), c.rate)) << c.sent;
        EXPECT_EQ(prog->player().player().rate(), c.rate) << c.sent;
    }
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(Mpris, LoopStatusTurnsRepeatOnWithoutAskingAndTheDiscEndsIt) {
    openThreeTracks();
    set(QStringLiteral("LoopStatus"), QStringLiteral("<'Track'>"));
    ASSERT_TRUE(announcedAs(QStringLiteral("LoopStatus"), QStringLiteral("Track")));
    EXPECT_TRUE(prog->play().repeat());
    EXPECT_FALSE(pictureButton(f1(), "cmdAUTO", 2)->isHidden());
    // A file at its start begins at once, as after the window's question.
    EXPECT_TRUE(announcedAs(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")));
    EXPECT_TRUE(modal->prompts().empty()) << "the bus's choice is not asked again";

    // The window's stop ends repeat too.
    stopPlaying(*prog);
    EXPECT_TRUE(announcedAs(QStringLiteral("LoopStatus"), QStringLiteral("None")));
    EXPECT_TRUE(announcedAs(QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")));
    EXPECT_TRUE(pictureButton(f1(), "cmdAUTO", 2)->isHidden());

    // Off from the bus, while it plays on.
    set(QStringLiteral("LoopStatus"), QStringLiteral("<'Track'>"));
    ASSERT_TRUE(announcedAs(QStringLiteral("LoopStatus"), QStringLiteral("Track")));
    set(QStringLiteral("LoopStatus"), QStringLiteral("<'None'>"));
    EXPECT_TRUE(announcedAs(QStringLiteral("LoopStatus"), QStringLiteral("None")));
    EXPECT_FALSE(prog->play().repeat());
    EXPECT_TRUE(modal->prompts().empty());
    player(QStringLiteral("Stop"));
    EXPECT_TRUE(announcedAs(QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")));
}

TEST_F(Mpris, QuitTakesTheEndButtonsRoadAndWritesAPendingTitle) {
    openThreeTracks();
    // A title changed in memory, not yet in the file.
    prog->disk().setTrackTexts(2, "新しい題", prog->disk().entry(2).artist());
    ASSERT_TRUE(prog->disk().pending());

    // The program's own close road, watched on its way in.
    std::vector<UnloadMode> asked;
    const auto road = prog->queryUnload;
    prog->queryUnload = [&](UnloadMode mode) {
        asked.push_back(mode);
        return road(mode);
    };

    // A busy window refuses the end button, and so the bus's Quit.
    setBusy(*prog, true);
    call(kRoot + QStringLiteral(".Quit"));
    settle();
    EXPECT_TRUE(asked.empty());
    setBusy(*prog, false);

    // The closing window comes; its cancel keeps the program, so that the
    // test can look at the file, which has the title all the same.
    bool cancelled = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (cancelled || !prog->closingWindow->isVisible()) return;
        cancelled = true;
        button(*prog->closingWindow, "Command1")->click();
    });
    cancel.start(50);
    call(kRoot + QStringLiteral(".Quit"));
    ASSERT_TRUE(waitFor([&] { return cancelled && !asked.empty() && !prog->disk().pending(); }));
    EXPECT_EQ(asked, std::vector<UnloadMode>{UnloadMode::Code}) << "Quit asks as the end button does";
    EXPECT_FALSE(prog->ending());
    const disk::OpenResult written = disk::openDisk(prog->disk().path().toStdString());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.entries[1].title(), "新しい題");
    prog->queryUnload = road;
}

#include "mpris_test.moc"
