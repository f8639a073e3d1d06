#pragma once
// The one owner of the media player control (ActMovi) and of the play file.
//
// The player holds one of three things (PlayerSource): nothing, the single
// file in place, or the play file, which holds a copy of the active disk
// track. Whoever must write, delete or copy a file the player holds first
// lets go of it (letGo) and afterwards hands the player back what the
// program has active (handBack), by one rule:
//
//   a disk track is active and the play file holds it  -> the play file
//   the single file is active and open                   -> the single file
//   anything else                                        -> nothing
//
// so source() always says what the player really holds. changed() announces
// every change of what it holds.
//
// While AUTO plays a disk track, the next track may wait in a second play
// file beside the first, handed to the player to follow without a gap. When
// it starts, the two play files change names: the play file is always the
// one that holds the track that plays. Letting go of the player, like every
// release of the play file, drops the next one and deletes its file.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace mivola {

namespace media {
class MediaPlayer;
}
class OpenDisk;
class SingleFile;

// Where the player's file comes from.
enum class PlayerSource {
    Nothing,
    SingleFile,  // the single audio file, played in place
    PlayFile,    // a disk track, copied into the play file
};

class PlayerOwner : public QObject {
    Q_OBJECT
public:
    PlayerOwner(media::MediaPlayer& player, const OpenDisk& disk, const SingleFile& single, QObject* parent);

    media::MediaPlayer& player() { return player_; }
    const media::MediaPlayer& player() const { return player_; }
    PlayerSource source() const { return source_; }
    bool holdsFile() const { return source_ != PlayerSource::Nothing; }

    // The program folder (ending in "/") and the play file in it.
    const QString& appFolder() const { return appFolder_; }
    const QString& playFilePath() const { return playFilePath_; }
    void setAppFolder(const QString& folder);
    // The play file exists because this run wrote it.
    bool playFileMade() const { return playFileMade_; }
    void setPlayFileMade(bool made) { playFileMade_ = made; }
    // The file the next track is copied into, and both play file names (a
    // run that ended badly may have left either behind).
    const QString& nextPlayFilePath() const { return nextPlayFilePath_; }
    QStringList playFilePaths() const { return {playFilePath_, nextPlayFilePath_}; }

    // The next track waiting in the next play file: its row (0: none), its
    // slot and where its bytes lie in the disk file.
    struct Next {
        int row = 0;
        int slot = 0;
        std::int32_t position = 0;
        std::int32_t size = 0;
    };
    const Next& next() const { return next_; }
    // The next play file holds `next`, and the player has it as its next file.
    void setNext(const Next& next) { next_ = next; }
    // Takes the next track back from the player and deletes its file.
    void dropNext();
    // The player reports the next track started: the next play file becomes
    // the play file, and the one that played is deleted. Returns its row.
    int takeNext();

    // Empties the player at once (the file is released, nothing plays).
    void letGo();
    // Gives the player what the program has active, by the rule above.
    void handBack();
    // Opens a single file that is still being opened (not active yet): its
    // opening completes when the player reports it open.
    void openSingle(const QString& path);
    // The player reports the single file open: it is what the player holds.
    void singleOpened();

signals:
    void changed();

private:
    void hold(PlayerSource source, const QString& file);

    media::MediaPlayer& player_;
    const OpenDisk& disk_;
    const SingleFile& single_;
    QString appFolder_;
    QString playFilePath_;
    QString nextPlayFilePath_;
    Next next_;
    PlayerSource source_ = PlayerSource::Nothing;
    bool playFileMade_ = false;
};

}  // namespace mivola
