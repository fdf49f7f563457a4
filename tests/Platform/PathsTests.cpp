/*
 * Checks on the real file system where the program's folders lie, which permissions they get and
 * what is refused. The first two tests work inside temporary folders, and permissions are read
 * back through modeOf(). The last two go by the environment of the test run: the documents test
 * writes and removes user-dirs.dirs in the configuration folder and has folders created under the
 * home folder, so both must point to scratch space.
 */
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Paths = platform::Paths;

namespace {
mode_t modeOf(const QString& path)
{
    // Zeroed first, so a path that cannot be read gives mode 0 and fails the comparison with 0700.
    // The lstat() call reports a symlink itself, not what it points to.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Drops the file type bits: 040700 becomes 0700.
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

    // What mkdir() grants depends on the umask, so the open mode 0755 is set explicitly
    // afterwards.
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
    // The target is a proper folder, so only the link itself can be the reason for refusal.
    EXPECT_FALSE(Paths::ensurePrivateDirectory(link));

    const QString file = dir.filePath(QStringLiteral("file"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Paths::ensurePrivateDirectory(file));
}

TEST(PathsTest, FoldersLiveUnderTheTestRunsXdgFolders)
{
    ASSERT_FALSE(qEnvironmentVariable("TOVAN_TEST_SCRATCH").isEmpty()) << "not under run-test.sh";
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

TEST(PathsTest, TheDocumentsFolderFollowsUserDirsAndIsCreated)
{
    const QString home = QDir::homePath();
    const QString userDirs =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("user-dirs.dirs"));
    const auto configure = [&](const QByteArray& line) {
        QFile file(userDirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + line + "\n");
    };
    struct Case {
        QByteArray line; // none: no user-dirs.dirs at all
        QString expected;
    };
    QTemporaryDir elsewhere;
    // A plain file in the place of a parent folder makes creating docs below it fail.
    const QString blocker = elsewhere.filePath(QStringLiteral("a file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    const Case cases[] = {
        {QByteArray(), home + QStringLiteral("/Documents")},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Papiere und Akten\"", home + QStringLiteral("/Papiere und Akten")},
        {"XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(elsewhere.filePath(QStringLiteral("docs"))) + "\"",
         elsewhere.filePath(QStringLiteral("docs"))},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", home},
        // A folder that cannot be made: home.
        {"XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(blocker) + "/docs\"", home},
    };
    for (const Case& c : cases) {
        // An empty line stands for no file at all, so whatever an earlier case or run left has to
        // go first.
        QFile::remove(userDirs);
        if (!c.line.isEmpty())
            configure(c.line);
        EXPECT_EQ(Paths::documentsDirectory(), c.expected) << c.line.constData();
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << "created: " << c.expected.toStdString();
    }
    QFile::remove(userDirs);
}
