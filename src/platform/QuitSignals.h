#pragma once
// SIGTERM, SIGINT and SIGHUP, which a desktop sends at logout, a terminal at
// Ctrl+C and a terminal that is closed, as a Qt signal on the user-interface thread. A signal handler may
// do almost nothing, so it only writes one byte into a pipe; a socket
// notifier on the other end raises received() from the event loop, where the
// program can run its closing sequence as for any other close request.

#include <QObject>

class QSocketNotifier;

namespace mivola::platform {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers for SIGTERM, SIGINT and SIGHUP. One object at a time.
    explicit QuitSignals(QObject* parent = nullptr);
    // Restores the default handling.
    ~QuitSignals() override;

    bool installed() const { return notifier_ != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mivola::platform
