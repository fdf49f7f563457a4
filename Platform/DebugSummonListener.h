#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <memory>

namespace platform {

// The debug summon hook: the session-bus name "com.kestrelworks.Tovan" with the object
// "/com/kestrelworks/Tovan/debug", whose method "summon" (interface "com.kestrelworks.Tovan.debug")
// takes nothing. A call is answered at once; it summons only once the bus has confirmed that the
// caller runs as our own Unix user. Nothing waits on the bus.
class DebugSummonListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kestrelworks.Tovan.debug")
public:
    static const QString serviceName;
    static const QString objectPath;
    static const QString interfaceName;

    // Listens on the session bus; null when there is none or the object path is taken.
    // `onSummon` runs on the main thread.
    static std::unique_ptr<DebugSummonListener> registerOnSessionBus(std::function<void()> onSummon);
    // Gives the name and the object back.
    ~DebugSummonListener() override;

public Q_SLOTS:
    Q_SCRIPTABLE void summon(const QDBusMessage& message);

private:
    explicit DebugSummonListener(std::function<void()> onSummon);

    std::function<void()> onSummon_;
};

} // namespace platform
