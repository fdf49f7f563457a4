#pragma once

// A file's SHA-256, to tell that it was left byte for byte as it was: empty when it cannot be read.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace testsupport {

inline QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace testsupport
