#include "Marbletab/Models/FileReference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Kind = FileReference::Resolved::Kind;

namespace {

// The mounts of a typical desktop: the boot volume and the runtime tmpfs mounts above the
// removable areas.
QSet<QString> desktopMounts(std::initializer_list<QString> more = {})
{
    QSet<QString> mounts{QStringLiteral("/"), QStringLiteral("/run"), QStringLiteral("/run/user/1000")};
    for (const QString& mount : more)
        mounts.insert(mount);
    return mounts;
}

} // namespace

TEST(FileReference, ResolveClassifiesLocations)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("My Report.pdf"));
    QFile(file).open(QIODevice::WriteOnly);
    const QSet<QString> mounts{QStringLiteral("/")};

    EXPECT_EQ(FileReference::resolve(std::nullopt, mounts), FileReference::Resolved::missing());
    EXPECT_EQ(FileReference::resolve(QString(), mounts), FileReference::Resolved::missing());

    const auto plain = FileReference::resolve(file, mounts);
    EXPECT_EQ(plain, FileReference::Resolved::ok(QUrl::fromLocalFile(file)));

    // A file URL with percent escapes resolves through its decoded path and keeps the parsed URL.
    const QString urlText = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(urlText.contains(u"%20"));
    const auto viaURL = FileReference::resolve(urlText, mounts);
    EXPECT_EQ(viaURL.kind, Kind::ok);
    EXPECT_EQ(viaURL.url, QUrl(urlText));

    EXPECT_EQ(FileReference::resolve(QStringLiteral("file://[bad"), mounts).kind, Kind::missing);
    // The scheme test is case-sensitive: this is a relative path that does not exist.
    EXPECT_EQ(FileReference::resolve(QStringLiteral("FILE://") + file, mounts).kind, Kind::missing);
    EXPECT_EQ(FileReference::resolve(dir.filePath(QStringLiteral("gone")), mounts).kind, Kind::missing);

    // Relative paths count from the current directory.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(FileReference::resolve(QStringLiteral("My Report.pdf"), mounts).kind, Kind::ok);
    QDir::setCurrent(previous);

    // A symlink to nothing is nothing.
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling);
    EXPECT_EQ(FileReference::resolve(dangling, mounts).kind, Kind::missing);
}

TEST(FileReference, UnmountedRemovableVolumesAreOffline)
{
    const QSet<QString> mounts = desktopMounts({QStringLiteral("/media/ann/Backup")});
    EXPECT_EQ(FileReference::resolve(QStringLiteral("file:///media/ann/USB%20Stick/a.png"), mounts).kind,
              Kind::volumeOffline);
    // "/run" is mounted, yet the drive under it is not.
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/run/media/ann/Card/x"), mounts).kind, Kind::volumeOffline);
    // Mounted: the existence test decides.
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/media/ann/Backup/none"), mounts).kind, Kind::missing);
    // The mount point itself exists.
    QTemporaryDir dir;
    EXPECT_EQ(FileReference::resolve(dir.path(), {dir.path()}).kind, Kind::ok);
    // The Linux removable roots may be plain folders: what is there is used, what is not counts
    // as the volume being away.
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/mnt/definitely-not-mounted/x"), {}).kind, Kind::volumeOffline);
}

TEST(FileReference, PlainFolderUnderALinuxRemovableRootIsUsed)
{
    // A temporary folder stands for the file system's root, so "/mnt/stick" can be a plain folder.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("mnt/stick")));
    const auto underRoot = [&root](const QString& path) { return QFileInfo::exists(root.path() + path); };
    const QSet<QString> mounts = desktopMounts();
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/mnt/stick"), mounts, underRoot).kind, Kind::ok);
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/mnt/stick/gone"), mounts, underRoot).kind, Kind::volumeOffline);
    // Outside the removable areas the same existence test decides between there and deleted.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home/ann")));
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/home/ann"), mounts, underRoot).kind, Kind::ok);
    EXPECT_EQ(FileReference::resolve(QStringLiteral("/home/ann/gone"), mounts, underRoot).kind, Kind::missing);
}

TEST(FileReference, VolumeRoots)
{
    const QSet<QString> mounts = desktopMounts({QStringLiteral("/data"), QStringLiteral("/data/inner"),
                                                QStringLiteral("/srv/slash/"), QStringLiteral("/media"),
                                                QStringLiteral("/media/cdrom"), QStringLiteral("/mnt/nas"),
                                                QStringLiteral("/run/media/ann/Card/inner")});
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"/data/inner/x", "/data/inner"},
        {"/data/innerx/y", "/data"},
        {"/data", "/data"},
        {"/home/ann/x", std::nullopt},
        {"/", std::nullopt},
        {"/srv/slash/x", std::nullopt},        // a mount written with a trailing slash matches only itself
        {"/srv/slash/", "/srv/slash/"},
        {"/mnt/Photos/a/b", "/mnt/Photos"},
        {"/mnt/Photos", "/mnt/Photos"},
        {"/mnt//x", std::nullopt},
        {"/mnt/", std::nullopt},
        {"/Volumes/Photos/a/b", std::nullopt}, // an ordinary folder here
        // The removable areas name their volume whatever is mounted above ("/run", "/media"); a
        // mount at or below the volume's name wins.
        {"/media/ann/USB/x", "/media/ann/USB"},
        {"/media/ann", "/media/ann"},
        {"/media/ann/", "/media/ann"},
        {"/media/cdrom/x", "/media/cdrom"},
        {"/run/media/ann/Card", "/run/media/ann/Card"},
        {"/run/media/ann/Card/x", "/run/media/ann/Card"},
        {"/run/media/ann/Card/inner/x", "/run/media/ann/Card/inner"},
        {"/run/media/ann", "/run"},
        {"/run/user/1000/doc", "/run/user/1000"},
        {"/mnt/nas/share", "/mnt/nas"},
        {"/mnt/usb/x", "/mnt/usb"},
        {"/mntx/nas", std::nullopt},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(FileReference::volumeRoot(path, mounts), root) << path.toStdString();
}

TEST(FileReference, NonLocalRootsFromMountinfo)
{
    const QByteArray mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:40 / /mnt/nas\\040share rw,relatime shared:5 - nfs4 server:/export rw\n"
        "41 22 0:41 / /home/ann/remote rw - fuse.sshfs ann@host: rw\n"
        "42 22 0:42 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "43 22 0:43 / /media/ann/USB rw - vfat /dev/sdb1 rw\n"
        "44 22 0:44 / /srv/win rw master:3 - cifs //nas/share rw\n"
        "45 22 0:45 / /mnt/usb rw - fuseblk /dev/sdc1 rw\n"
        "garbage line\n";
    const QSet<QString> expected{QStringLiteral("/mnt/nas share"), QStringLiteral("/home/ann/remote"),
                                 QStringLiteral("/run/user/1000/gvfs"), QStringLiteral("/srv/win")};
    EXPECT_EQ(FileReference::nonLocalVolumeRoots(mountinfo), expected);

    // The live table is read whole, although the kernel reports its size as 0.
    QFile live(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    const QByteArray liveText = live.readAll();
    ASSERT_FALSE(liveText.isEmpty());
    EXPECT_EQ(FileReference::nonLocalVolumeRoots(), FileReference::nonLocalVolumeRoots(liveText));
}
