#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class QObject;

namespace platform {

// Calls a method of a freedesktop service whose interface carries the service's own name
// (org.freedesktop.Notifications, org.freedesktop.FileManager1 …) without waiting for the answer.
// The call goes on the session bus, or on the bus registered under `connectionName` (tests use a
// private bus). False when that bus is not connected: nothing was sent. When the call fails or
// times out, `failed` gets the error's name on `context`'s thread (dropped with `context`; none:
// it runs on the calling thread).
bool callDesktopService(const QString& connectionName, const QString& service, const QString& path,
                        const QString& method, const QVariantList& arguments, QObject* context,
                        std::function<void(const QString& errorName)> failed);

} // namespace platform
