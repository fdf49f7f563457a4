/*
 * Decides whether a stored path or file URL can be used now, is missing, or lies on a volume that
 * is away. resolve reduces the input to a local path, asks volumeRoot for the volume it belongs
 * to, and compares that with the mounts its caller passes in. Known mounts take precedence over
 * the fixed list of removable prefixes. Separately, the network mount points are picked out of the
 * system's mount table.
 */
#include "Marbletab/Utilities/FileReference.h"

#include "Platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// Removable roots: the prefix and how many path components after it name the volume.
struct RemovableRoot {
    QStringView prefix;
    int components;
};
constexpr std::array<RemovableRoot, 4> kRemovableRoots{{
    {u"/Volumes/", 1},
    {u"/media/", 2},
    {u"/run/media/", 2},
    {u"/mnt/", 1},
}};

// Works on the text alone. "/media/user/stick/a.txt" needs two components after the prefix and
// gives "/media/user/stick"; "/media/user" has one and gives nothing. An empty component, as in
// "/mnt//a", is refused too.
std::optional<QString> removableRoot(const QString& path)
{
    for (const RemovableRoot& root : kRemovableRoots) {
        if (!path.startsWith(root.prefix))
            continue;
        qsizetype end = root.prefix.size();
        bool valid = true;
        for (int i = 0; i < root.components; ++i) {
            const qsizetype start = end;
            qsizetype slash = path.indexOf(u'/', start);
            if (slash < 0)
                slash = path.size();
            if (slash == start) {
                valid = false;
                break;
            }
            end = slash;
            if (i + 1 < root.components) {
                if (end >= path.size()) {
                    valid = false;
                    break;
                }
                ++end; // past the slash between components
            }
        }
        if (valid)
            return path.left(end);
    }
    return std::nullopt;
}

} // namespace

FileReference::Resolved FileReference::resolve(const std::optional<QString>& path,
                                               const QSet<QString>& mountedVolumes)
{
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
    // Mount points are compared as exact text, so "/mnt/disk/" has to become "/mnt/disk"; a lone
    // "/" is kept.
    while (localPath.size() > 1 && localPath.endsWith(u'/'))
        localPath.chop(1);
    if (localPath.isEmpty())
        return Resolved::missing();
    if (const auto root = volumeRoot(localPath, mountedVolumes); root && !mountedVolumes.contains(*root)) {
        // "/Volumes/<name>" is decided from the text alone. The Linux roots ("/media", "/mnt", …)
        // may be plain folders on the boot volume, so a file that is there is used; only a
        // missing one is put down to the volume being away.
        if (root->startsWith(u"/Volumes/") || !QFileInfo::exists(localPath))
            return Resolved::volumeOffline();
        return Resolved::ok(url);
    }
    return QFileInfo::exists(localPath) ? Resolved::ok(url) : Resolved::missing();
}

std::optional<QString> FileReference::volumeRoot(const QString& path, const QSet<QString>& knownMounts)
{
    std::optional<QString> best;
    for (const QString& mount : knownMounts) {
        if (mount == u"/")
            continue;
        // The slash check keeps "/mnt/nas2" from counting as inside "/mnt/nas".
        const bool inside = path == mount
            || (path.size() > mount.size() && path.startsWith(mount) && path[mount.size()] == u'/');
        // The longest mount wins, so a volume mounted within another is the one reported.
        if (inside && (!best || mount.size() > best->size()))
            best = mount;
    }
    if (best)
        return best;
    return removableRoot(path);
}

QSet<QString> FileReference::nonLocalVolumeRoots()
{
    QFile file(QString::fromLatin1(platform::MountTable::kDefaultPath));
    // An unreadable mount table gives the same empty set as having no network mounts.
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
