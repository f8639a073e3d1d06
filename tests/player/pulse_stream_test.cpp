// The player on a real sound server: a private PulseAudio with a null sink
// (scripts/sound-server), reached through the player's own default sink.
// What is asserted is the server's own account of our stream (pactl): how
// much sound it holds queued ahead of what it plays. Skipped where the
// server's programs are not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "../support/AudioFixtures.h"
#include "../support/Wait.h"
#include "media/MediaPlayer.h"

namespace fx = mivola::fixtures;
using mivola::media::MediaPlayer;
using mivola::test::waitUntil;

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A private server for the test's life; this process's sound clients are
// pointed at it and back.
class PulseServer {
public:
    // "" when it started; otherwise why not.
    std::string start() {
        const std::string out = run(std::string(MIVOLA_SOUND_SERVER) + " start pulse 2>&1; echo \"rc=$?\"");
        if (out.find("rc=77") != std::string::npos)
            return "PulseAudio is not installed (scripts/install-deps)";
        if (out.find("rc=0") == std::string::npos) return "the sound server did not start: " + out;
        static const std::regex pair(R"(([A-Z_]+)=('[^']*'|\S*))");
        for (std::sregex_iterator it(out.begin(), out.end(), pair), end; it != end; ++it) {
            std::string value = (*it)[2];
            if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
            if (value == "''") value.clear();
            const std::string name = (*it)[1];
            if (name == "rc") continue;
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            setenv(name.c_str(), value.c_str(), 1);
        }
        dir_ = std::getenv("MIVOLA_SOUND_DIR") ? std::getenv("MIVOLA_SOUND_DIR") : "";
        return dir_.empty() ? "the sound server gave no folder" : "";
    }
    ~PulseServer() {
        if (!dir_.empty()) run(std::string(MIVOLA_SOUND_SERVER) + " stop '" + dir_ + "'");
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::string dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// The server's account of our one stream.
struct Stream {
    bool present = false;
    bool corked = true;
    long bufferedUs = 0;  // queued ahead of what the server plays
};

Stream ourStream() {
    const std::string out = run("pactl list sink-inputs 2>/dev/null");
    Stream s;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Corked: (yes|no))"))) {
        s.present = true;
        s.corked = m[1] == "yes";
    }
    if (std::regex_search(out, m, std::regex(R"(Buffer Latency: (\d+) usec)")))
        s.bufferedUs = std::stol(m[1]);
    return s;
}

void pump(int ms) {
    waitUntil([] { return false; }, ms);
}

}  // namespace

// A pulse stream is made when the file prerolls and stays corked while the
// file sits open. Played from there after a wait, the first sound used to be
// placed as far ahead of the server's read place as the wait was long, and
// the server held (and played) that much silence first. The stream must hold
// no more than its own buffer after any wait: on the first run of a file and
// on a run after stop().
TEST(PulseStream, ARunAfterTheFileSatOpenQueuesNoSilenceAhead) {
    PulseServer server;
    const std::string why = server.start();
    if (!why.empty()) GTEST_SKIP() << why;

    QTemporaryDir dir;
    fx::Tone tone;
    tone.seconds = 4;
    const std::string path = QDir(dir.path()).filePath("tone.wav").toStdString();
    ASSERT_TRUE(fx::writeFile(path, fx::wave(tone)));

    MediaPlayer p;
    p.setAudioSink(QString());  // the player's own choice, as users have it
    int opened = 0, errors = 0;
    QObject::connect(&p, &MediaPlayer::openComplete, [&] { ++opened; });
    QObject::connect(&p, &MediaPlayer::error, [&](int, const QString& text) {
        ++errors;
        ADD_FAILURE() << text.toStdString();
    });
    p.setFileName(QString::fromStdString(path));
    ASSERT_TRUE(waitUntil([&] { return opened > 0 || errors > 0; }, 5000));
    ASSERT_EQ(errors, 0);

    // The wait that used to be heard as silence: the stream is corked on the
    // server all the while.
    const long waitMs = 2000;
    auto mostQueuedAfterRun = [&] {
        EXPECT_TRUE(waitUntil([] { return ourStream().present && ourStream().corked; }, 5000));
        pump(waitMs);
        p.run();
        long most = 0;
        int seen = 0;
        // Samples of the server's report during the first half second of sound.
        waitUntil(
            [&] {
                const Stream s = ourStream();
                if (s.present && !s.corked && s.bufferedUs > 0) {
                    most = std::max(most, s.bufferedUs);
                    ++seen;
                }
                return seen >= 10;
            },
            5000);
        EXPECT_GE(seen, 10) << "the stream never played";
        return most;
    };

    // The player's buffer is half a second; a hole of the wait would be 2 s.
    const long limitUs = 1200000;
    EXPECT_LT(mostQueuedAfterRun(), limitUs) << "on the first run";
    p.stop();
    EXPECT_EQ(p.positionSeconds(), 0.0);
    EXPECT_LT(mostQueuedAfterRun(), limitUs) << "on a run after stop()";
    EXPECT_GT(p.positionSeconds(), 0.0);
    p.setFileName(QString());
}
