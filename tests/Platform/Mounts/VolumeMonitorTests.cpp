/*
 * Drives VolumeMonitor with a fake mount table and checks that it and the static MountSnapshot
 * stay in step. A test changes the fake's paths and fires its event; the monitor's handler reads
 * the paths again, replaces the snapshot and signals if the set differs. Other tests ask the
 * snapshot before a monitor exists, when a provider function supplies the paths. Because the
 * snapshot outlives each test, the fixture resets it on both sides.
 */
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/VolumeMonitor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A mount table the test edits, with an event source the test fires.
class FakeMountTable : public QObject {
    Q_OBJECT
public:
    // No value here plays the part of a table that cannot be read.
    std::optional<QStringList> paths = QStringList{"/", "/home"};
    int reads = 0;
    int registrations = 0;

    VolumeMonitor::Dependencies dependencies()
    {
        VolumeMonitor::Dependencies d;
        // Both functions capture this, so the fake must outlive the monitor that holds them. The
        // tests keep to this by making the monitor a local and the table a fixture member.
        d.mountedVolumePaths = [this] {
            ++reads;
            return paths;
        };
        d.observeVolumeChanges = [this](QObject* receiver, std::function<void()> handler) {
            ++registrations;
            // Passing the receiver as the context object makes Qt drop the connection when it is
            // destroyed, so the handler cannot run on a dead receiver.
            return QObject::connect(this, &FakeMountTable::event, receiver, std::move(handler));
        };
        return d;
    }

    void fire(std::optional<QStringList> newPaths)
    {
        // The paths must change before the event goes out: the handler runs inside the emit and
        // would otherwise read the old list.
        paths = std::move(newPaths);
        Q_EMIT event();
    }

Q_SIGNALS:
    void event();
};

class VolumeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { MountSnapshot::resetForTesting(); }
    void TearDown() override { MountSnapshot::resetForTesting(); }
    FakeMountTable table;
};

QSet<QString> set(std::initializer_list<const char*> paths)
{
    QSet<QString> out;
    for (const char* p : paths)
        out.insert(QString::fromLatin1(p));
    return out;
}

} // namespace

TEST_F(VolumeMonitorTest, MountUnmountAndRelabelReachMonitorAndSnapshot)
{
    VolumeMonitor monitor(table.dependencies());
    monitor.start();
    // The spy is attached after start(), so the counts below leave out the start-up refreshes.
    QSignalSpy changed(&monitor, &VolumeMonitor::mountPointsChanged);

    table.fire(QStringList{"/", "/home", "/media/ann/USB"});
    EXPECT_EQ(monitor.mountPoints(), set({"/", "/home", "/media/ann/USB"}));
    EXPECT_EQ(MountSnapshot::current(), monitor.mountPoints());

    // A relabel is an unmount plus a mount: the old path leaves, the new one arrives.
    table.fire(QStringList{"/", "/home", "/media/ann/Backup"});
    EXPECT_EQ(MountSnapshot::current(), set({"/", "/home", "/media/ann/Backup"}));

    table.fire(QStringList{"/", "/home"});
    EXPECT_EQ(monitor.mountPoints(), set({"/", "/home"}));
    EXPECT_EQ(MountSnapshot::current(), set({"/", "/home"}));
    EXPECT_EQ(changed.count(), 3);

    // An event that leaves the set unchanged is silent.
    table.fire(QStringList{"/home", "/"});
    // The same two paths in another order make an equal set, so the count stays at 3.
    EXPECT_EQ(changed.count(), 3);

    // An unreadable table empties both.
    table.fire(std::nullopt);
    EXPECT_TRUE(monitor.mountPoints().isEmpty());
    EXPECT_TRUE(MountSnapshot::current().isEmpty());
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(VolumeMonitorTest, SlotsSeeTheSnapshotAlreadyUpdated)
{
    VolumeMonitor monitor(table.dependencies());
    monitor.start();
    QSet<QString> seen;
    // The lambda runs during the emit, so it sees the new paths only if the snapshot is replaced
    // before the signal is sent.
    QObject::connect(&monitor, &VolumeMonitor::mountPointsChanged, [&] { seen = MountSnapshot::current(); });
    table.fire(QStringList{"/mnt/disk"});
    EXPECT_EQ(seen, set({"/mnt/disk"}));
}

TEST_F(VolumeMonitorTest, StartTwiceRegistersAndRefreshesOnce)
{
    VolumeMonitor monitor(table.dependencies());
    EXPECT_EQ(table.reads, 1) << "the constructor refreshes";
    monitor.start();
    monitor.start();
    EXPECT_EQ(table.registrations, 1);
    // One read comes from the constructor and one from the first start(); the second start() adds
    // none.
    EXPECT_EQ(table.reads, 2);
}

TEST_F(VolumeMonitorTest, EventsStopReachingADestroyedMonitor)
{
    {
        VolumeMonitor monitor(table.dependencies());
        monitor.start();
    }
    table.fire(QStringList{"/x"}); // must not touch freed memory (ASan)
    // The two reads are those of the constructor and start(); a third would mean the handler still
    // ran.
    EXPECT_EQ(table.reads, 2);
}

TEST_F(VolumeMonitorTest, SnapshotBeforeTheMonitorCachesTheFirstAnswer)
{
    int calls = 0;
    QStringList live{"/", "/media/ann/Stick"};
    MountSnapshot::setProviderForTesting([&] {
        ++calls;
        return std::optional<QStringList>(live);
    });
    EXPECT_EQ(MountSnapshot::current(), set({"/", "/media/ann/Stick"}));
    live = QStringList{"/"};
    EXPECT_EQ(MountSnapshot::current(), set({"/", "/media/ann/Stick"})) << "cached until a refresh";
    EXPECT_EQ(calls, 1);

    // The monitor reads the fake table, not the provider set above, which is why "/home" appears
    // and the stick is gone.
    VolumeMonitor monitor(table.dependencies()); // its refresh replaces the cached set
    EXPECT_EQ(MountSnapshot::current(), set({"/", "/home"}));
}

TEST_F(VolumeMonitorTest, ConcurrentFirstReadersComputeOnce)
{
    std::atomic<int> calls = 0;
    MountSnapshot::setProviderForTesting([&] {
        ++calls;
        // The pause holds the first computation open so that the other readers arrive while it is
        // still running. Without it they might start late and find the answer cached, and the test
        // would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::optional<QStringList>(QStringList{"/"});
    });
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([] { EXPECT_EQ(MountSnapshot::current().size(), 1); });
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(calls.load(), 1);
}

TEST(VolumeMonitorLive, SharedMonitorFollowsTheProcessMountTable)
{
    VolumeMonitor::shared().start();
    EXPECT_TRUE(VolumeMonitor::shared().mountPoints().contains("/"));
    EXPECT_TRUE(MountSnapshot::current().contains("/"));
}

#include "VolumeMonitorTests.moc"
