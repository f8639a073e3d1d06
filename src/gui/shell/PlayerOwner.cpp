#include "gui/shell/PlayerOwner.h"

#include "gui/shell/OpenDisk.h"
#include "gui/shell/SingleFile.h"
#include "media/MediaPlayer.h"
#include "platform/Waits.h"

#include <QFile>
#include <utility>

namespace mivola {

PlayerOwner::PlayerOwner(media::MediaPlayer& player, const OpenDisk& disk, const SingleFile& single,
                         QObject* parent)
    : QObject(parent), player_(player), disk_(disk), single_(single) {}

void PlayerOwner::setAppFolder(const QString& folder) {
    appFolder_ = folder;
    playFilePath_ = folder + QStringLiteral("dsk.pfn");
    nextPlayFilePath_ = folder + QStringLiteral("dsk2.pfn");
}

void PlayerOwner::dropNext() {
    if (next_.row == 0) return;
    next_ = Next{};
    player_.setNextFileName(QString());
    QFile::remove(nextPlayFilePath_);
}

int PlayerOwner::takeNext() {
    const int row = next_.row;
    next_ = Next{};
    std::swap(playFilePath_, nextPlayFilePath_);
    // The track that played has been read to its end; its copy goes.
    if (playFileMade_) QFile::remove(nextPlayFilePath_);
    playFileMade_ = true;
    emit changed();
    return row;
}

void PlayerOwner::hold(PlayerSource source, const QString& file) {
    // Whatever the player is given now, the prepared next track is not
    // what follows it.
    dropNext();
    // The source is set before the player is told, so that nothing running
    // while it opens takes it for holding something else.
    source_ = source;
    player_.setFileName(file);
    platform::processPendingEvents();
    emit changed();
}

void PlayerOwner::letGo() { hold(PlayerSource::Nothing, QString()); }

void PlayerOwner::handBack() {
    if (disk_.activeRow() > 0 && playFileMade_)
        hold(PlayerSource::PlayFile, playFilePath_);
    else if (disk_.activeRow() == 0 && single_.isOpen() && !single_.path().isEmpty())
        hold(PlayerSource::SingleFile, single_.path());
    else
        letGo();
}

void PlayerOwner::openSingle(const QString& path) {
    // Not SingleFile yet: the file becomes the single file only when its
    // opening completes.
    dropNext();
    source_ = PlayerSource::Nothing;
    player_.setFileName(path);
    emit changed();
}

void PlayerOwner::singleOpened() {
    source_ = PlayerSource::SingleFile;
    emit changed();
}

}  // namespace mivola
