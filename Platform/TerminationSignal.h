#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM into a Qt signal on the main thread: the handler only writes a byte into a
// socket pair that a socket notifier reads. One instance per process; destroying it restores
// the default action.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received();

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
