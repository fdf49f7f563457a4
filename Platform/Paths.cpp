/*
 * Works out the per-user folders and files from the XDG locations Qt reports, and creates the
 * private ones. Private folders go through ensurePrivateDirectory, which makes missing parents,
 * checks who owns the result and sets its mode. The documents folder takes a separate path with
 * ordinary permissions, since it belongs to the user.
 */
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
    // An absolute `name` comes back unchanged, without `base`.
    return QDir(base).filePath(name);
}

// Creates the missing folders of `path`, outermost first, each 0700 (as the XDG base directory
// rules ask of the folders they name).
bool makePrivatePath(const QString& path)
{
    QStringList missing;
    // The path is made absolute so that the walk up ends at an existing folder or the root. With
    // only /a present, /a/b/c leaves /a/b and then /a/b/c to create.
    for (QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path)); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == QFileInfo(folder).path())
            return false; // not even the root exists
    }
    for (const QString& folder : missing) {
        // EEXIST counts as success, as another process may have made the folder since the walk.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
} // namespace

bool Paths::isOwnedRealDirectory(const QString& path)
{
    // lstat looks at the link itself, so a symlink to a directory fails S_ISDIR.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool Paths::ensurePrivateDirectory(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        // ENOENT means a parent is missing: the parents are made, then the folder is tried once
        // more.
        if (errno != ENOENT || !makePrivatePath(QFileInfo(path).path()))
            return false;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Must come before chmod, which follows symlinks and would change the mode of the link's
    // target.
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
    // Builds the path only; no folder is created here.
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

namespace {

// XDG_DOCUMENTS_DIR as "user-dirs.dirs" sets it: "$HOME/…" or an absolute path, in double quotes.
std::optional<QString> configuredDocumentsDirectory(const QString& home)
{
    QFile file(joined(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                      QStringLiteral("user-dirs.dirs")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray key = "XDG_DOCUMENTS_DIR=";
    std::optional<QString> result;
    // The last usable assignment wins; unquoted or relative values are skipped.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (!line.startsWith(key))
            continue;
        QString value = QString::fromUtf8(line.mid(key.size()));
        if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
            continue;
        value = value.mid(1, value.size() - 2);
        // "$HOME" is five characters: "$HOME/Docs" keeps "/Docs" and appends it to the home path.
        if (value.startsWith(QLatin1String("$HOME")))
            value = home + value.mid(5);
        if (value.startsWith(u'/'))
            result = QDir::cleanPath(value);
    }
    return result;
}

} // namespace

QString Paths::documentsDirectory()
{
    const QString home = QDir::homePath();
    const QString dir =
        configuredDocumentsDirectory(home).value_or(joined(home, QStringLiteral("Documents")));
    // mkpath also succeeds for an existing folder, and isDir follows symlinks, so a linked
    // documents folder is accepted.
    if (QDir().mkpath(dir) && QFileInfo(dir).isDir())
        return dir;
    return home;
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

} // namespace platform
