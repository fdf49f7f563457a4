// A real mount and unmount, made in a private mount namespace of this test process so that
// nothing reaches the machine's own mount table. Skipped where namespaces are not allowed.
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/VolumeMonitor.h"
#include "Platform/MountTable.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

using testsupport::waitUntil;

TEST(MountEvents, RealMountAndUnmountReachTheMonitor)
{
    // Own namespace first, and every mount in it private, so nothing propagates outwards.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here";

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString point = QDir(scratch.path()).filePath(QStringLiteral("My Volume"));
    ASSERT_TRUE(QDir().mkpath(point));

    platform::MountTable table; // opened inside the new namespace
    ASSERT_TRUE(table.isWatching());
    VolumeMonitor monitor(VolumeMonitor::Dependencies::live());
    monitor.start();
    QSignalSpy tableChanged(&table, &platform::MountTable::changed);
    QSignalSpy monitorChanged(&monitor, &VolumeMonitor::mountPointsChanged);
    ASSERT_FALSE(monitor.mountPoints().contains(point));

    ASSERT_EQ(::mount("tovan-test", point.toLocal8Bit().constData(), "tmpfs", 0, "size=64k"), 0);
    EXPECT_TRUE(waitUntil([&] { return monitor.mountPoints().contains(point); }))
        << "the mount was not noticed (the space in the name arrives escaped)";
    EXPECT_TRUE(MountSnapshot::current().contains(point));
    EXPECT_GE(tableChanged.count(), 1);

    ASSERT_EQ(::umount(point.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(waitUntil([&] { return !monitor.mountPoints().contains(point); }));
    EXPECT_FALSE(MountSnapshot::current().contains(point));
    EXPECT_EQ(monitorChanged.count(), 2);
}
