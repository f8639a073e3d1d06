// The whole start: the splash window, five caption flashes, the opening
// blind, and the tidying up after it. Each test runs the real timings
// (about three seconds).
#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../support/AudioFixtures.h"
#include "Harness.h"

using namespace mivola;
using namespace mivola::test;

namespace {
// Watches the main window grow: the first height above the caption and the
// caption then, and the tallest height reached.
struct BlindWatch : QObject {
    MainWindow* f = nullptr;
    int tallest = 0;
    QString captionAtStart;
    bool enabledDuringBlind = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            if (f->outerHeight() > geometry::CaptionHeight && tallest <= geometry::CaptionHeight) {
                captionAtStart = f->windowTitle();
                enabledDuringBlind = f->isEnabled();
            }
            tallest = std::max(tallest, f->outerHeight());
        }
        return false;
    }
};
}  // namespace

class StartUp : public ShellTest {
protected:
    void start(const QString& cmdLine) {
        watch.f = prog->mainWindow;
        prog->mainWindow->installEventFilter(&watch);
        QObject::connect(prog->mainWindow, &QWidget::windowTitleChanged, [this](const QString& t) {
            titles.push_back({t, platform::msNow()});
        });
        prog->start(cmdLine, exe.path());
        ASSERT_TRUE(waitUntil([this] { return prog->startedUp(); }, 10000));
    }
    void expectTheShortWindow() {
        EXPECT_EQ(f1().outerHeight(), 191);
        EXPECT_FALSE(prog->ui().listShown);
        EXPECT_EQ(prog->ui().currentHeight, 191);
        EXPECT_TRUE(f1().isEnabled());
        EXPECT_FALSE(image(f1(), "imgDSKoc", 1)->isHidden());
        for (int i : {0, 2, 3}) EXPECT_TRUE(image(f1(), "imgDSKoc", i)->isHidden());
        EXPECT_TRUE(f1().bottomStripPainted());
        EXPECT_EQ(prog->splashWindow->height(), 49);
        EXPECT_EQ(prog->splashWindow->pos(), f1().pos() - QPoint(0, 25));
        EXPECT_TRUE(prog->splashWindow->isVisible());
        EXPECT_FALSE(watch.enabledDuringBlind);
    }

    QTemporaryDir exe;  // the program's folder
    BlindWatch watch;
    std::vector<std::pair<QString, std::int64_t>> titles;
};

TEST_F(StartUp, FlashesFiveTimesUnrollsAndRemovesTheLeftoverPlayFile) {
    // Both play files (AUTO's next track waits in the second) may be left.
    for (const char* name : {"dsk.pfn", "dsk2.pfn"}) {
        QFile leftover(exe.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("old track");
        leftover.close();
    }
    // A file named on the command line opens as the single file; the probe
    // goes by its content, whatever its extension says.
    const QString song = exe.filePath(QStringLiteral("曲 1.mp3"));
    fixtures::Tone tone;
    tone.seconds = 0.2;
    ASSERT_TRUE(fixtures::writeFile(song.toStdString(), fixtures::wave(tone)));

    start(song);

    ASSERT_GE(titles.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const bool flashed = i % 2 == 0;
        EXPECT_EQ(titles[i].first != QStringLiteral("ミヴォラ"), flashed) << i;
        EXPECT_TRUE(titles[i].first.contains(QStringLiteral("ミヴォラ"))) << i;
    }
    // Each change comes with a tick of the 300 ms flash timer; how far apart
    // the ticks fell on a loaded machine says nothing about the program.
    EXPECT_EQ(prog->splashWindow->tmrFLASH->interval(), 300);
    EXPECT_EQ(watch.captionAtStart, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ"));
    EXPECT_FALSE(f1().captionFlashed());

    EXPECT_EQ(watch.tallest, 192);  // the last step overshoots by a pixel
    expectTheShortWindow();

    EXPECT_EQ(prog->player().appFolder(), exe.path() + QLatin1Char('/'));
    EXPECT_EQ(prog->player().playFilePath(), exe.path() + QStringLiteral("/dsk.pfn"));
    EXPECT_FALSE(QFileInfo::exists(prog->player().playFilePath()));
    EXPECT_EQ(prog->player().nextPlayFilePath(), exe.path() + QStringLiteral("/dsk2.pfn"));
    EXPECT_FALSE(QFileInfo::exists(prog->player().nextPlayFilePath()));
    EXPECT_FALSE(prog->player().playFileMade());
    EXPECT_EQ(prog->single().probePath(), song);
    EXPECT_TRUE(waitUntil([this] { return prog->single().isOpen(); }, 5000));
    EXPECT_EQ(prog->single().path(), song);
    EXPECT_FALSE(prog->ui().commandLinePending);
    EXPECT_TRUE(prog->ui().commandLine.isEmpty());
    EXPECT_TRUE(modal->prompts().empty());
}

TEST_F(StartUp, ReportsALeftoverItCannotRemoveAndAMissingFileAndGoesOn) {
    // A play file that cannot be removed, even by root: a folder in its way.
    ASSERT_TRUE(QDir(exe.path()).mkpath(QStringLiteral("dsk.pfn/inside")));
    const QString missing = QStringLiteral("/nonexistent/曲.mp3");
    modal->answer(platform::Answer::Ok).answer(platform::Answer::Ok);

    start(missing);

    ASSERT_EQ(modal->prompts().size(), 2u);
    const auto& first = modal->prompts()[0];
    EXPECT_EQ(first.text,
              QStringLiteral("エラー！\n\nソフトのフォルダに前回のテンポラリファイルが残っています。"));
    EXPECT_EQ(first.title, QStringLiteral("ミヴォラ"));
    EXPECT_EQ(first.icon, platform::Icon::Exclamation);
    const auto& second = modal->prompts()[1];
    EXPECT_EQ(second.text, QStringLiteral("ファイルが見つかりません！　　　/nonexistent/曲.mp3"));
    EXPECT_EQ(second.icon, platform::Icon::Exclamation);
    EXPECT_TRUE(prog->single().probePath().isEmpty()) << "nothing was opened";
    expectTheShortWindow();
}

TEST(Blind, StepsAreWholeTwipsSoTheLastStepMayOvershootByAPixel) {
    struct Case {
        int step, current, height;
    } cases[] = {
        {1, 191, 6},  {32, 191, 192},                  // 90 twips a step
        {1, 410, 13}, {16, 410, 205}, {32, 410, 410},  // 192 twips a step
    };
    for (const Case& c : cases)
        EXPECT_EQ(blindHeight(c.step, c.current), c.height) << c.step << "/" << c.current;
}

TEST_F(StartUp, TheClosingBlindRollsTheTallWindowUpToItsCaption) {
    loadAndOpen();
    showDiskList(*prog);
    std::vector<int> heights;
    struct Watch : QObject {
        MainWindow* f;
        std::vector<int>* h;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize) h->push_back(f->outerHeight());
            return false;
        }
    } w;
    w.f = prog->mainWindow;
    w.h = &heights;
    f1().installEventFilter(&w);
    runClosingBlind(*prog);
    f1().removeEventFilter(&w);
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.front(), 397);                     // step 32 keeps 410; step 31 is 5952 twips
    EXPECT_EQ(heights.back(), geometry::CaptionHeight);  // never lower than the caption
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend()));
}
