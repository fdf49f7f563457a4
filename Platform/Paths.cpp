#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
const QString kAppFolder = QStringLiteral("Marbletab");

QString joined(const QString& base, const QString& name)
{
    return QDir(base).filePath(name);
}
} // namespace

bool Paths::isOwnedRealDirectory(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool Paths::ensurePrivateDirectory(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (!QDir().mkpath(QFileInfo(path).path()) || ::mkdir(native.constData(), 0700) != 0)
            return false;
    }
    if (!isOwnedRealDirectory(path))
        return false;
    return ::chmod(native.constData(), 0700) == 0;
}

QString Paths::applicationSupportDirectory()
{
    const QString dir = joined(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), kAppFolder);
    ensurePrivateDirectory(dir);
    return dir;
}

QString Paths::settingsFile()
{
    const QString dir = joined(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), kAppFolder);
    return joined(dir, QStringLiteral("com.marbletab.app.json"));
}

std::optional<QString> Paths::privateRuntimeDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString dir = joined(base, kAppFolder);
    if (!ensurePrivateDirectory(dir))
        return std::nullopt;
    return dir;
}

std::optional<QString> Paths::privateRuntimeSubdirectory(const QString& name)
{
    const auto root = privateRuntimeDirectory();
    if (!root)
        return std::nullopt;
    const QString dir = joined(*root, name);
    if (!ensurePrivateDirectory(dir))
        return std::nullopt;
    return dir;
}

bool isTestRun()
{
    return qEnvironmentVariable("TOVAN_TEST_RUN") == QLatin1String("1")
        || qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}

} // namespace platform
