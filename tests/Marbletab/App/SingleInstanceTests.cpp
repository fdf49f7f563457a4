// One Tovan per user: a later launch reaches the running one through its private socket.
#include "AppTestSupport.h"

#include "Marbletab/App/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace apptest;
using Role = SingleInstance::Role;

TEST(SingleInstance, ASecondLaunchHandsOverToTheFirst)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("runtime");
    // A socket file left by a crashed run does not get in the way.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile stale(QDir(folder).filePath("instance.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto first = std::make_unique<SingleInstance>(folder);
    ASSERT_EQ(first->claim(), Role::primary);
    int reopens = 0;
    QObject::connect(first.get(), &SingleInstance::reopenRequested, [&] { ++reopens; });

    // Only we can reach it.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
    struct stat socketInfo = {};
    ASSERT_EQ(::stat(QFile::encodeName(first->socketPath()).constData(), &socketInfo), 0);
    EXPECT_TRUE(S_ISSOCK(socketInfo.st_mode));
    EXPECT_EQ(socketInfo.st_mode & 077, 0u);

    SingleInstance second(folder);
    EXPECT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(second.handOver());
    EXPECT_TRUE(waitUntil([&] { return reopens == 1; }));

    // Once the first is gone, the next launch takes over.
    first.reset();
    SingleInstance third(folder);
    EXPECT_EQ(third.claim(), Role::primary);
}

TEST(SingleInstance, AFolderThatIsNotOursIsNotUsed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere");
    QDir().mkpath(target);
    const QString link = dir.filePath("runtime");
    ASSERT_TRUE(QFile::link(target, link));
    SingleInstance instance(link);
    EXPECT_EQ(instance.claim(), Role::unavailable);
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST(SingleInstance, HandOverGivesUpWhenNobodyListens)
{
    QTemporaryDir dir;
    SingleInstance lonely(dir.filePath("runtime"));
    QDir().mkpath(dir.filePath("runtime"));
    EXPECT_FALSE(lonely.handOver(200));
}
