/*
 * Puts the program on the session bus as a media player: two adaptors answer property reads at
 * once through MediaControls and defer each method call or property write through later(). start()
 * must follow construction; it registers the object, then the name, takes a baseline snapshot of
 * the player's properties and then connects to the owners' change signals. Every change funnels
 * into scheduleAnnounce, which collapses a burst into one queued announceChanges; that call
 * compares the current properties with announced_ and emits PropertiesChanged for the differences.
 * The destructor undoes whichever registrations succeeded.
 */
#include "gui/mpris/MprisService.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>

#include "gui/dialogs/ControlPanel.h"
#include "gui/mpris/MediaControls.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"

namespace mivola {

namespace {
// The name the desktop shows for the player.
const QString kIdentity = QStringLiteral("ミヴォラ");
// The desktop entry's base name, without a file extension.
const QString kDesktopEntry = QStringLiteral("mivola");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

// Parented to the program, so Qt deletes the service along with it.
MprisService::MprisService(Program& program, const QDBusConnection& bus)
    : QObject(&program), program_(program), bus_(bus) {
    // Each adaptor is a child of the service, and ExportAdaptors in start() publishes them under
    // the service's object path, so no pointer to them is kept.
    new MprisRoot(this);
    new MprisPlayer(this);
}

// Only what start() achieved is undone; a failed registration leaves its flag false.
MprisService::~MprisService() {
    if (nameOwned_) bus_.unregisterService(QString::fromLatin1(kMprisServiceName));
    if (objectRegistered_) bus_.unregisterObject(QString::fromLatin1(kMprisObjectPath));
}

bool MprisService::start() {
    // The object comes first, so that by the time the name appears its interfaces are already in
    // place.
    objectRegistered_ =
        bus_.registerObject(QString::fromLatin1(kMprisObjectPath), this, QDBusConnection::ExportAdaptors);
    if (!objectRegistered_) return false;
    nameOwned_ = bus_.registerService(QString::fromLatin1(kMprisServiceName));
    // objectRegistered_ stays true here, so deleting the service after this failure still
    // unregisters the object.
    if (!nameOwned_) return false;
    // The baseline, so that the first announcement carries only what changed after start.
    announced_ = playerProperties();
    followProgram();
    return true;
}

void MprisService::followProgram() {
    // What the interfaces show follows the program's owners; a change
    // announced by any of them (or by the window's being enabled, or a modal
    // window coming and going) is compared and sent once the procedure that
    // made it has returned to the event loop.
    const auto schedule = [this] { scheduleAnnounce(); };
    connect(&program_.disk(), &OpenDisk::changed, this, schedule);
    connect(&program_.single(), &SingleFile::changed, this, schedule);
    connect(&program_.player(), &PlayerOwner::changed, this, schedule);
    connect(&program_.play(), &PlayState::changed, this, schedule);
    // The control panel is made the first time it is needed.
    const auto followPanel = [this, schedule] {
        // Runs only once the panel exists, so controlPanel is not null here.
        connect(program_.controlPanel, &ControlPanel::levelsChanged, this, schedule);
        // The panel's arrival can change Volume, Rate and which levels can be set, so a comparison
        // is queued.
        schedule();
    };
    if (program_.controlPanel != nullptr)
        followPanel();
    else
        connect(&program_, &Program::controlPanelMade, this, followPanel);
    // Focus moves as modal windows open and close, which changes acceptsInput and with it the Can…
    // properties.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, schedule);
    // Enabled changes reach the service as events rather than signals, so they are caught in
    // eventFilter.
    program_.mainWindow->installEventFilter(this);
}

bool MprisService::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; the base class decides whether it is consumed.
    if (event->type() == QEvent::EnabledChange) scheduleAnnounce();
    return QObject::eventFilter(watched, event);
}

void MprisService::scheduleAnnounce() {
    // Collapses a burst: several signals raised in one procedure lead to a single queued
    // comparison.
    if (announcePending_) return;
    announcePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before announcing, so that a change raised while announcing queues a further
            // pass.
            announcePending_ = false;
            announceChanges();
        },
        Qt::QueuedConnection);
}

void MprisService::later(std::function<void()> action) {
    QMetaObject::invokeMethod(
        this,
        [this, action = std::move(action)] {
            // Checked when the action runs, not when it was queued: a request that arrives as the
            // program starts ending is dropped.
            if (!program_.ending()) action();
        },
        Qt::QueuedConnection);
}

// Lists only the properties that can change; Position and the constant ones are left out and are
// read on demand.
QVariantMap MprisService::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), mpris::playbackStatus(program_)},
        {QStringLiteral("LoopStatus"), mpris::loopStatus(program_)},
        {QStringLiteral("Rate"), mpris::rate(program_)},
        {QStringLiteral("Volume"), mpris::volume(program_)},
        {QStringLiteral("Metadata"), mpris::metadata(program_)},
        {QStringLiteral("CanGoNext"), mpris::nextRow(program_).has_value()},
        {QStringLiteral("CanGoPrevious"), mpris::previousRow(program_).has_value()},
        {QStringLiteral("CanPlay"), mpris::canPlay(program_)},
        {QStringLiteral("CanPause"), mpris::canPause(program_)},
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
    // The arguments are the interface name, the changed properties and an empty list of
    // invalidated properties.
    signal << QString::fromLatin1(kMprisPlayerInterface) << changed << QStringList();
    bus_.send(signal);
}

// ---- the root interface ------------------------------------------------------

MprisRoot::MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRoot::identity() const { return kIdentity; }
QString MprisRoot::desktopEntry() const { return kDesktopEntry; }

void MprisRoot::Raise() {
    // The queued call runs with the service as its context, and the adaptor is a child of the
    // service, so it still exists whenever the lambda runs.
    service_->later([this] { mpris::raise(service_->program()); });
}

void MprisRoot::Quit() {
    service_->later([this] { mpris::quit(service_->program()); });
}

// ---- the player interface ----------------------------------------------------

MprisPlayer::MprisPlayer(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

// Reads are answered during delivery; only requests and writes are deferred.
QString MprisPlayer::playbackStatus() const { return mpris::playbackStatus(service_->program()); }
QString MprisPlayer::loopStatus() const { return mpris::loopStatus(service_->program()); }
double MprisPlayer::rate() const { return mpris::rate(service_->program()); }
QVariantMap MprisPlayer::metadata() const { return mpris::metadata(service_->program()); }
double MprisPlayer::volume() const { return mpris::volume(service_->program()); }
qlonglong MprisPlayer::position() const { return mpris::positionMicroseconds(service_->program()); }
double MprisPlayer::minimumRate() const { return mpris::kMinimumRate; }
double MprisPlayer::maximumRate() const { return mpris::kMaximumRate; }
bool MprisPlayer::canGoNext() const { return mpris::nextRow(service_->program()).has_value(); }
bool MprisPlayer::canGoPrevious() const { return mpris::previousRow(service_->program()).has_value(); }
bool MprisPlayer::canPlay() const { return mpris::canPlay(service_->program()); }
bool MprisPlayer::canPause() const { return mpris::canPause(service_->program()); }

void MprisPlayer::setLoopStatus(const QString& status) {
    // status is captured by value, since the lambda runs after this call has returned.
    service_->later([this, status] { mpris::setLoopStatus(service_->program(), status); });
}
void MprisPlayer::setRate(double rate) {
    service_->later([this, rate] { mpris::setRate(service_->program(), rate); });
}
void MprisPlayer::setVolume(double volume) {
    service_->later([this, volume] { mpris::setVolume(service_->program(), volume); });
}

void MprisPlayer::Next() {
    service_->later([this] { mpris::next(service_->program()); });
}
void MprisPlayer::Previous() {
    service_->later([this] { mpris::previous(service_->program()); });
}
void MprisPlayer::Pause() {
    // Pause has the same effect as Stop.
    service_->later([this] { mpris::stop(service_->program()); });
}
void MprisPlayer::PlayPause() {
    // The choice between stop and play is made when the action runs, not when the request arrived.
    service_->later([this] { mpris::playPause(service_->program()); });
}
void MprisPlayer::Stop() {
    service_->later([this] { mpris::stop(service_->program()); });
}
void MprisPlayer::Play() {
    service_->later([this] { mpris::play(service_->program()); });
}
// Without CanSeek these have no effect, as the standard asks; OpenUri has
// no URI scheme to take.
void MprisPlayer::Seek(qlonglong) {}
void MprisPlayer::SetPosition(const QDBusObjectPath&, qlonglong) {}
void MprisPlayer::OpenUri(const QString&) {}

void installMpris(Program& p) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, the program runs with no service and no message.
    if (!bus.isConnected()) return;
    auto* service = new MprisService(p, bus);
    // On failure, delete undoes any partial registration; on success, the program keeps the
    // service as its child for the rest of the run.
    if (!service->start()) delete service;
}

}  // namespace mivola
