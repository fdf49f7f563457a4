#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace platform {

// Replaces a file in one step, or not at all: the new contents go to a temporary file beside it,
// every write is checked, the file is flushed and synced, and only then renamed over the old
// one. A full disk, a quota or an I/O error at any step cancels the write and leaves the old file
// exactly as it was. A symbolic link at `path` is replaced, never written through.
class AtomicFileWriter {
public:
    AtomicFileWriter() = delete;

    // Writes the contents; false makes the write fail (its device's error, if any, is reported).
    using Body = std::function<bool(QIODevice&)>;

    static constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Nothing on success, else why the file could not be written.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes,
                                        QFileDevice::Permissions permissions = ownerOnly);
    static std::optional<QString> write(const QString& path, const Body& body,
                                        QFileDevice::Permissions permissions = ownerOnly);
};

} // namespace platform
