#pragma once
// The program on the session bus as an MPRIS 2 media player, so that the
// keyboard's media keys and the desktop's media controls reach it: the name
// org.mpris.MediaPlayer2.mivola, the object /org/mpris/MediaPlayer2 and its
// two interfaces, the root (org.mpris.MediaPlayer2) and the player
// (org.mpris.MediaPlayer2.Player). What they show and do is MediaControls'.
//
// Every request is answered at once and carried out afterwards, on the event
// loop, outside the bus's delivery: the window's procedures wait for the
// player and let events run, and a desktop must not wait on them for its
// reply (nor Quit's reply be lost with the program).
//
// The state the interfaces show is held by the program's owners (the open
// disk, the single file, the player, the play state, the control panel's
// levels), changed from the windows as much as from the bus. The service
// follows their change signals: after any of them it compares what it would
// show with what it last announced, once the event loop has its turn again,
// and sends PropertiesChanged for what differs.
//
// Without a session bus, or with the name taken, the program runs as it
// would without the service, silently.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace mivola {

class Program;

inline constexpr char kMprisServiceName[] = "org.mpris.MediaPlayer2.mivola";
inline constexpr char kMprisObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kMprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

class MprisService : public QObject {
    Q_OBJECT
public:
    MprisService(Program& program, const QDBusConnection& bus);
    ~MprisService() override;

    // Puts the object and then the name on the bus; false when either is
    // refused.
    bool start();
    // Carries out a request after the current event.
    void later(std::function<void()> action);
    // Sends PropertiesChanged for the player's properties that changed since
    // the last call.
    void announceChanges();
    Program& program() { return program_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followProgram();
    void scheduleAnnounce();
    QVariantMap playerProperties() const;

    Program& program_;
    QDBusConnection bus_;
    QVariantMap announced_;
    bool objectRegistered_ = false;
    bool nameOwned_ = false;
    bool announcePending_ = false;
};

class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool Fullscreen READ fullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(MprisService* service);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool canSetFullscreen() const { return false; }
    bool fullscreen() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    // The program opens files only from its own window, not by a URI.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    MprisService* service_;
};

class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayer(MprisService* service);

    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    double rate() const;
    void setRate(double rate);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    double minimumRate() const;
    double maximumRate() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    // The window has no way to move within a file.
    bool canSeek() const { return false; }
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // The arguments carry the standard's names, which introspection shows.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    void Seeked(qlonglong Position);

private:
    MprisService* service_;
};

// Puts the program on the session bus, when there is one, for the run.
void installMpris(Program& program);

}  // namespace mivola
