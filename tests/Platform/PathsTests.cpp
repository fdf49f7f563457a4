#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Paths = platform::Paths;

namespace {
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}
} // namespace

TEST(PathsTest, PrivateFoldersAreCreatedOrTightenedTo0700)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("a/b/fresh"));
    ASSERT_TRUE(Paths::ensurePrivateDirectory(fresh));
    EXPECT_EQ(modeOf(fresh), 0700u);
    // So is every folder created on the way.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a/b"))), 0700u);

    const QString loose = dir.filePath(QStringLiteral("loose"));
    QDir().mkdir(loose);
    ::chmod(QFile::encodeName(loose).constData(), 0755);
    ASSERT_TRUE(Paths::ensurePrivateDirectory(loose));
    EXPECT_EQ(modeOf(loose), 0700u);
}

TEST(PathsTest, SymlinksAndFilesAreRefused)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    QDir().mkdir(target);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(Paths::ensurePrivateDirectory(link));

    const QString file = dir.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Paths::ensurePrivateDirectory(file));
}

TEST(PathsTest, FoldersLiveUnderTheTestRunsXdgFolders)
{
    ASSERT_TRUE(platform::isTestRun());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    const auto privateDir = Paths::privateRuntimeDirectory();
    ASSERT_TRUE(privateDir.has_value());
    EXPECT_EQ(*privateDir, QDir(runtime).filePath(QStringLiteral("Marbletab")));
    EXPECT_EQ(modeOf(*privateDir), 0700u);

    const QString support = Paths::applicationSupportDirectory();
    EXPECT_TRUE(support.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_TRUE(support.endsWith(QStringLiteral("/Marbletab")));
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_TRUE(Paths::settingsFile().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}
