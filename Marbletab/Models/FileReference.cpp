#include "Marbletab/Models/FileReference.h"

#include "Platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// A removable area, and how many path components after its prefix name a volume there:
// "/media/<user>/<name>" and "/media/<name>" both occur.
struct RemovableArea {
    QStringView prefix;
    int minComponents;
    int maxComponents;
};
constexpr std::array<RemovableArea, 3> kRemovableAreas{{
    {u"/run/media/", 2, 2},
    {u"/media/", 1, 2},
    {u"/mnt/", 1, 1},
}};

struct RemovableRoot {
    QString shortest; // the root with the area's fewest components
    QString root;     // the root with as many components as the path has, up to the most
};

// The removable volume a path names by its own text, whatever is mounted.
std::optional<RemovableRoot> removableRoot(const QString& path)
{
    for (const RemovableArea& area : kRemovableAreas) {
        if (!path.startsWith(area.prefix))
            continue;
        RemovableRoot found;
        qsizetype end = area.prefix.size() - 1; // the slash before the first component
        for (int i = 0; i < area.maxComponents && end < path.size(); ++i) {
            const qsizetype start = end + 1;
            qsizetype slash = path.indexOf(u'/', start);
            if (slash < 0)
                slash = path.size();
            if (slash == start)
                break; // an empty component ends the name
            end = slash;
            found.root = path.left(end);
            if (i + 1 == area.minComponents)
                found.shortest = found.root;
        }
        if (found.shortest.isEmpty())
            return std::nullopt;
        return found;
    }
    return std::nullopt;
}

bool isAtOrBelow(const QString& path, const QString& folder)
{
    return path == folder || (path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == u'/');
}

std::optional<QString> innermostMount(const QString& path, const QSet<QString>& knownMounts)
{
    std::optional<QString> best;
    for (const QString& mount : knownMounts) {
        if (mount != u"/" && isAtOrBelow(path, mount) && (!best || mount.size() > best->size()))
            best = mount;
    }
    return best;
}

} // namespace

FileReference::Resolved FileReference::resolve(const std::optional<QString>& path,
                                               const QSet<QString>& mountedVolumes, const ExistenceTest& exists)
{
    const auto isThere = [&exists](const QString& location) {
        return exists ? exists(location) : QFileInfo::exists(location);
    };
    if (!path || path->isEmpty())
        return Resolved::missing();
    QUrl url;
    if (path->startsWith(u"file://")) {
        url = QUrl(*path, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return Resolved::missing();
    } else {
        url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(*path));
    }
    QString localPath = url.toLocalFile();
    while (localPath.size() > 1 && localPath.endsWith(u'/'))
        localPath.chop(1);
    if (localPath.isEmpty())
        return Resolved::missing();
    if (const auto root = volumeRoot(localPath, mountedVolumes); root && !mountedVolumes.contains(*root)) {
        // The removable roots ("/media", "/mnt", …) may be plain folders on the boot volume, so a
        // file that is there is used; only a missing one is put down to the volume being away.
        return isThere(localPath) ? Resolved::ok(url) : Resolved::volumeOffline();
    }
    return isThere(localPath) ? Resolved::ok(url) : Resolved::missing();
}

std::optional<QString> FileReference::volumeRoot(const QString& path, const QSet<QString>& knownMounts)
{
    const std::optional<QString> mount = innermostMount(path, knownMounts);
    if (const std::optional<RemovableRoot> removable = removableRoot(path)) {
        // The path names its removable volume itself. Mounts above that ("/run", "/media" as a
        // tmpfs) say nothing about the volume; only a mount at or below its shortest root does.
        if (!mount || !isAtOrBelow(*mount, removable->shortest))
            return removable->root;
    }
    return mount;
}

QSet<QString> FileReference::nonLocalVolumeRoots()
{
    QFile file(QString::fromLatin1(platform::MountTable::kDefaultPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return nonLocalVolumeRoots(file.readAll());
}

QSet<QString> FileReference::nonLocalVolumeRoots(const QByteArray& mountinfo)
{
    QSet<QString> roots;
    for (const platform::MountEntry& entry : platform::MountTable::parse(mountinfo)) {
        if (platform::MountTable::isNetworkFileSystem(entry.fileSystemType))
            roots.insert(entry.mountPoint);
    }
    return roots;
}
