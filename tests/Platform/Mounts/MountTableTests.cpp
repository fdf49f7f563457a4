/*
 * Feeds a fixed mountinfo text to the parser and checks which lines become entries and how their
 * fields are unescaped, then sorts file system type names into remote and local. The last two
 * tests leave the fixed text behind: they read the process's real table, try a path that does not
 * exist, and let a watcher run while nothing is mounted.
 */
#include "Platform/MountTable.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::MountEntry;
using platform::MountTable;

namespace {
// The doubled backslashes reach the parser as single ones, so it sees \040 for a space, as the
// kernel writes it. The last three lines are malformed on purpose: no separator, nothing after the
// separator, and empty.
const QByteArray kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    // optional fields of varying count before the separator
    "40 22 8:17 / /media/ann/My\\040Disk rw,nosuid shared:20 master:3 - vfat /dev/sdb1 rw\n"
    "41 22 0:50 / /mnt/tab\\011and\\012line\\134slash rw - tmpfs none rw\n"
    "42 22 0:51 /export /net/home rw - nfs4 srv:/export rw,vers=4.2\n"
    "43 22 0:52 / /home/ann/remote rw,nosuid - fuse.sshfs ann@host:/srv rw,user_id=0\n"
    "44 22 0:53 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "garbage line without separator\n"
    "45 22 0:54 / /too/short rw -\n"
    "\n";
} // namespace

TEST(MountTable, ParsesFieldsEscapesAndOptionalFields)
{
    const auto entries = MountTable::parse(kTable);
    ASSERT_EQ(entries.size(), 6u) << "malformed lines are skipped, good ones kept";

    // The options come from before the separator: "rw,relatime", not the "rw,errors=remount-ro" at
    // the line's end.
    EXPECT_EQ(entries[0], (MountEntry{"/", "/", "ext4", "/dev/sda1", "rw,relatime"}));
    EXPECT_EQ(entries[1].mountPoint, "/media/ann/My Disk");
    EXPECT_EQ(entries[1].fileSystemType, "vfat");
    EXPECT_EQ(entries[2].mountPoint, "/mnt/tab\tand\nline\\slash");
    EXPECT_EQ(entries[3].root, "/export");
    EXPECT_EQ(entries[3].source, "srv:/export");
    EXPECT_EQ(entries[4].fileSystemType, "fuse.sshfs");
    // The subtype is what follows the dot in the type, so "ext4", without a dot, gives an empty
    // string.
    EXPECT_EQ(entries[4].subtype(), "sshfs");
    EXPECT_EQ(entries[0].subtype(), "");
}

TEST(MountTable, UnescapeLeavesIncompleteOrNonOctalEscapesAlone)
{
    EXPECT_EQ(MountTable::unescape("a\\040b"), "a b");
    // An escape needs three octal digits: here there are two, and in the next case 8 is not octal.
    EXPECT_EQ(MountTable::unescape("a\\04"), "a\\04");
    EXPECT_EQ(MountTable::unescape("a\\089b"), "a\\089b");
    EXPECT_EQ(MountTable::unescape("end\\"), "end\\");
    // Non-ASCII names arrive as UTF-8 bytes.
    EXPECT_EQ(MountTable::unescape("/media/\xc3\xa9t\xc3\xa9"), QString::fromUtf8("/media/été"));
}

TEST(MountTable, NetworkAndFuseRemoteTypes)
{
    // A "fuse" prefix alone does not decide: "fuse.sshfs" is remote, while "fuse", "fuseblk" and
    // "fuse.ntfs-3g" are local.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"nfs", true},         {"nfs4", true},       {"cifs", true},           {"smb3", true},
        {"fuse.sshfs", true},  {"sshfs", true},      {"davfs", true},          {"9p", true},
        {"ceph", true},        {"fuse.glusterfs", true}, {"afs", true},        {"fuse.rclone", true},
        {"fuse.gvfsd-fuse", true}, {"ext4", false},  {"tmpfs", false},         {"vfat", false},
        {"fuse", false},       {"fuse.ntfs-3g", false}, {"fuseblk", false},    {"overlay", false},
    };
    for (const auto& [type, remote] : cases)
        EXPECT_EQ(MountTable::isNetworkFileSystem(QString::fromLatin1(type)), remote) << type;
}

TEST(MountTable, ReadsTheLiveTableAndFailsSoftlyOnAMissingFile)
{
    const auto points = MountTable::mountPoints();
    ASSERT_TRUE(points.has_value());
    EXPECT_TRUE(points->contains("/"));

    // A file that cannot be read gives no value, which callers can tell from an empty table.
    EXPECT_FALSE(MountTable::read("/nonexistent/mountinfo").has_value());
    MountTable watcher("/nonexistent/mountinfo");
    EXPECT_FALSE(watcher.isWatching());
}

TEST(MountTable, WatcherStaysQuietWhileNothingIsMounted)
{
    MountTable watcher;
    ASSERT_TRUE(watcher.isWatching());
    QSignalSpy spy(&watcher, &MountTable::changed);
    // The first poll may report the state at open time once; after that, silence.
    QCoreApplication::processEvents();
    spy.clear();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(spy.count(), 0);
}
