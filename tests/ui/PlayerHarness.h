#pragma once
// The program with the real player (sink from MIVOLA_AUDIO_SINK, silent under
// CTest), a play file in a fresh folder, and disks and audio files made by
// code: short tones, so that every track really plays.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "../core/disk_fixture.h"
#include "../support/AudioFixtures.h"
#include "Harness.h"
#include "media/MediaPlayer.h"
#include "gui/disk/DiskOpen.h"
#include "gui/files/OpenFiles.h"
#include "gui/playback/Player.h"
#include "gui/shell/WorkingWindow.h"
#include "core/text/Cp932.h"
#include "core/util/Util.h"

namespace mivola::test {

namespace fx = mivola::fixtures;
using disktest::Track;

class PlayerShellTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        prog->player().setAppFolder(dir.path() + QStringLiteral("/"));
        loadAndOpen();
    }
    void TearDown() override {
        prog->player().letGo();
        platform::showDefaultPointer();
        ShellTest::TearDown();
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString write(const QString& name, const fx::Bytes& bytes) {
        const QString p = path(name);
        EXPECT_TRUE(fx::writeFile(p.toStdString(), bytes));
        return p;
    }

    // A playable track: a short mono tone; the pitch makes each track's
    // bytes differ.
    static Track track(const std::string& title, double seconds = 0.2, int pitch = 440,
                       const std::string& artist = "Artist") {
        fx::Tone t;
        t.frequency = pitch;
        t.seconds = seconds;
        t.sampleRate = 8000;
        t.channels = 1;
        t.bits = 8;
        Track tr;
        tr.bytes = fx::wave(t);
        tr.title = title;
        tr.artist = artist;
        tr.seconds = static_cast<std::int16_t>(std::lround(seconds));
        return tr;
    }
    static std::vector<Track> tracks(int n) {
        std::vector<Track> out;
        for (int i = 1; i <= n; ++i)
            out.push_back(track("Track " + std::to_string(i), 0.1 + 0.05 * i, 300 + 40 * i));
        return out;
    }
    QString writeDisk(const QString& name, const std::vector<Track>& t, const std::string& title = "VOL") {
        return write(name, disktest::makeDisk(t, title));
    }

    // A disk's directory as loadDisk would leave it, without opening the
    // disk, for the procedures that work on an open disk's state.
    void useDirectory(const QString& diskPath, const std::vector<Track>& t) {
        prog->disk().setPlace(diskPath, QString());
        const auto entries = disktest::entriesFor(t);
        prog->disk().holdRead(disktest::headerFor(t, "VOL"), entries, {});
        prog->disk().setTrackCount(static_cast<int>(t.size()));
    }

    // Opens a disk file as the open dialog does once its questions are
    // answered: the open disk is left (its pending changes written back),
    // and the chosen one is read under the extension its path ends in.
    void openDiskAsTheDialogDoes(const QString& diskPath) {
        platform::showHourglass();
        leaveDisk(*prog);
        prog->disk().setOpenedExt(QString::fromStdString(util::upperExtension(diskPath.toStdString())));
        openDiskFile(*prog, diskPath);
    }
    // The same for a disk that must open, until the player holds its first
    // track (an empty disk gives the player nothing to open).
    void openDiskAndWait(const QString& diskPath) {
        openDiskAsTheDialogDoes(diskPath);
        ASSERT_TRUE(prog->disk().isOpen());
        if (prog->disk().activeRow() != 0) {
            ASSERT_TRUE(waitForPlayer());
        }
    }

    // Opens an audio file as the single file, as the open dialog does with
    // no file open, and waits until the player has completed its opening.
    void openSingleAndWait(const QString& file) {
        openAudioFile(*prog, file);
        ASSERT_TRUE(waitUntil([&] { return prog->single().isOpen(); }, 5000));
    }

    // After any command: the windows usable again, no hourglass, no working
    // window.
    void expectIdle() {
        EXPECT_TRUE(f1().isEnabled());
        EXPECT_TRUE(f3().isEnabled());
        EXPECT_FALSE(platform::hourglassShown());
        EXPECT_FALSE(prog->workingWindow->isVisible());
    }

    fx::Bytes playFile() { return fx::readFile(prog->player().playFilePath().toStdString()); }
    bool playFileExists() { return QFileInfo::exists(prog->player().playFilePath()); }

    // Waits until the player has finished an opening, or a message (its
    // error) has come.
    bool waitForPlayer(int timeoutMs = 5000) {
        const std::size_t before = modal->prompts().size();
        return waitUntil(
            [&] {
                return prog->player().player().state() == media::MediaPlayer::State::Ready ||
                       prog->player().player().state() == media::MediaPlayer::State::Running ||
                       modal->prompts().size() > before;
            },
            timeoutMs);
    }

    // Answers the next n message boxes with OK.
    void oks(int n) {
        for (int i = 0; i < n; ++i) modal->answer(platform::Answer::Ok);
    }

    bool lit(int row) { return label(f1(), "lblDSKt", row)->backColor() == kLitBack; }

    QTemporaryDir dir;
};

// Shift-JIS bytes of a text, as a file or a tag stores it.
inline std::string sjis(const std::string& utf8) {
    const auto b = text::encode(utf8);
    return std::string(b.begin(), b.end());
}

}  // namespace mivola::test
