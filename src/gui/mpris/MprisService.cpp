#include "gui/mpris/MprisService.h"

#include <QAbstractEventDispatcher>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>

#include "gui/mpris/MediaControls.h"
#include "gui/shell/Program.h"

namespace mivola {

namespace {
const QString kIdentity = QStringLiteral("ミヴォラ");
const QString kDesktopEntry = QStringLiteral("mivola");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

MprisService::MprisService(Program& program, const QDBusConnection& bus)
    : QObject(&program), program_(program), bus_(bus) {
    new MprisRoot(this);
    new MprisPlayer(this);
}

MprisService::~MprisService() {
    if (nameOwned_) bus_.unregisterService(QString::fromLatin1(kMprisServiceName));
    if (objectRegistered_) bus_.unregisterObject(QString::fromLatin1(kMprisObjectPath));
}

bool MprisService::start() {
    objectRegistered_ =
        bus_.registerObject(QString::fromLatin1(kMprisObjectPath), this, QDBusConnection::ExportAdaptors);
    if (!objectRegistered_) return false;
    nameOwned_ = bus_.registerService(QString::fromLatin1(kMprisServiceName));
    if (!nameOwned_) return false;
    announced_ = playerProperties();
    if (auto* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &MprisService::announceChanges);
    return true;
}

void MprisService::later(std::function<void()> action) {
    QMetaObject::invokeMethod(
        this,
        [this, action = std::move(action)] {
            if (!program_.ending()) action();
        },
        Qt::QueuedConnection);
}

QVariantMap MprisService::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), mpris::playbackStatus()},
        {QStringLiteral("LoopStatus"), mpris::loopStatus()},
        {QStringLiteral("Rate"), mpris::rate()},
        {QStringLiteral("Volume"), mpris::volume()},
        {QStringLiteral("Metadata"), mpris::metadata()},
        {QStringLiteral("CanGoNext"), mpris::nextRow().has_value()},
        {QStringLiteral("CanGoPrevious"), mpris::previousRow().has_value()},
        {QStringLiteral("CanPlay"), mpris::canPlay()},
        {QStringLiteral("CanPause"), mpris::canPause()},
    };
}

void MprisService::announceChanges() {
    // The windows are gone once the program has ended; nothing is left to
    // announce.
    if (program_.ending() || program_.mainWindow == nullptr) return;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    if (changed.isEmpty()) return;
    announced_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kMprisObjectPath), kPropertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kMprisPlayerInterface) << changed << QStringList();
    bus_.send(signal);
}

// ---- the root interface ------------------------------------------------------

MprisRoot::MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRoot::identity() const { return kIdentity; }
QString MprisRoot::desktopEntry() const { return kDesktopEntry; }

void MprisRoot::Raise() {
    service_->later([] { mpris::raise(); });
}

void MprisRoot::Quit() {
    service_->later([] { mpris::quit(); });
}

// ---- the player interface ----------------------------------------------------

MprisPlayer::MprisPlayer(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayer::playbackStatus() const { return mpris::playbackStatus(); }
QString MprisPlayer::loopStatus() const { return mpris::loopStatus(); }
double MprisPlayer::rate() const { return mpris::rate(); }
QVariantMap MprisPlayer::metadata() const { return mpris::metadata(); }
double MprisPlayer::volume() const { return mpris::volume(); }
qlonglong MprisPlayer::position() const { return mpris::positionMicroseconds(); }
double MprisPlayer::minimumRate() const { return mpris::kMinimumRate; }
double MprisPlayer::maximumRate() const { return mpris::kMaximumRate; }
bool MprisPlayer::canGoNext() const { return mpris::nextRow().has_value(); }
bool MprisPlayer::canGoPrevious() const { return mpris::previousRow().has_value(); }
bool MprisPlayer::canPlay() const { return mpris::canPlay(); }
bool MprisPlayer::canPause() const { return mpris::canPause(); }

void MprisPlayer::setLoopStatus(const QString& status) {
    service_->later([status] { mpris::setLoopStatus(status); });
}
void MprisPlayer::setRate(double rate) {
    service_->later([rate] { mpris::setRate(rate); });
}
void MprisPlayer::setVolume(double volume) {
    service_->later([volume] { mpris::setVolume(volume); });
}

void MprisPlayer::Next() {
    service_->later([] { mpris::next(); });
}
void MprisPlayer::Previous() {
    service_->later([] { mpris::previous(); });
}
void MprisPlayer::Pause() {
    service_->later([] { mpris::stop(); });
}
void MprisPlayer::PlayPause() {
    service_->later([] { mpris::playPause(); });
}
void MprisPlayer::Stop() {
    service_->later([] { mpris::stop(); });
}
void MprisPlayer::Play() {
    service_->later([] { mpris::play(); });
}
// Without CanSeek these have no effect, as the standard asks; OpenUri has
// no URI scheme to take.
void MprisPlayer::Seek(qlonglong) {}
void MprisPlayer::SetPosition(const QDBusObjectPath&, qlonglong) {}
void MprisPlayer::OpenUri(const QString&) {}

void installMpris(Program& p) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* service = new MprisService(p, bus);
    if (!service->start()) delete service;
}

}  // namespace mivola
