#include "Platform/UserDefaults.h"
#include "support/SmallFullDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::UserDefaults;

namespace {
class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Marbletab/com.marbletab.app.json")); }
};
} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesAcrossAReload)
{
    const QDateTime when = QDateTime(QDate(2026, 3, 1), QTime(9, 41, 0, 250), Qt::UTC);
    {
        UserDefaults defaults(path());
        defaults.set(QStringLiteral("flag"), true);
        defaults.set(QStringLiteral("count"), 42);
        defaults.set(QStringLiteral("ratio"), 0.5);
        defaults.set(QStringLiteral("name"), QStringLiteral("Tovan ✓"));
        defaults.set(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
        defaults.set(QStringLiteral("when"), when);
        defaults.set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        defaults.set(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 1}});
    }
    UserDefaults reread(path());
    EXPECT_EQ(reread.storedBool(QStringLiteral("flag")), true);
    EXPECT_EQ(reread.object(QStringLiteral("count")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(reread.integer(QStringLiteral("count")), 42);
    EXPECT_EQ(reread.object(QStringLiteral("ratio")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(reread.string(QStringLiteral("name")), QStringLiteral("Tovan ✓"));
    EXPECT_EQ(reread.data(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reread.object(QStringLiteral("when")).toDateTime(), when);
    EXPECT_EQ(reread.stringArray(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reread.object(QStringLiteral("map")).toMap().value(QStringLiteral("k")).toLongLong(), 1);
}

TEST_F(UserDefaultsTest, ExactTypeReadsTellABooleanFromAString)
{
    UserDefaults defaults(path());
    defaults.set(QStringLiteral("asString"), QStringLiteral("true"));
    defaults.set(QStringLiteral("asNumber"), 7);
    EXPECT_FALSE(defaults.storedBool(QStringLiteral("asString")).has_value());
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("asString")));
    EXPECT_FALSE(defaults.string(QStringLiteral("asNumber")).has_value());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("absent")));
    EXPECT_EQ(defaults.integer(QStringLiteral("absent")), 0);
}

TEST_F(UserDefaultsTest, FileIsPrivateAndChangesAreSignalledPerKey)
{
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("a"), 1); // unchanged: no signal, no write
    defaults.removeObject(QStringLiteral("a"));
    defaults.removeObject(QStringLiteral("a"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path()).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UserDefaultsTest, CorruptFileIsKeptAsideAndNeverOverwritten)
{
    QDir().mkpath(QFileInfo(path()).path());
    for (const QByteArray& content : {QByteArray("{\"truncated\": tr"), QByteArray("[1,2]"), QByteArray("\xff\xfe")}) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        UserDefaults defaults(path());
        EXPECT_TRUE(defaults.keys().isEmpty());
        ASSERT_TRUE(defaults.lastQuarantinedFile().has_value());
        QFile aside(*defaults.lastQuarantinedFile());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), content);
        aside.remove();
    }
}

TEST_F(UserDefaultsTest, MissingOrEmptyFileIsAnEmptyDomain)
{
    UserDefaults missing(path());
    EXPECT_TRUE(missing.keys().isEmpty());
    EXPECT_FALSE(missing.lastQuarantinedFile().has_value());

    QDir().mkpath(QFileInfo(path()).path());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    UserDefaults empty(path());
    EXPECT_TRUE(empty.keys().isEmpty());
    EXPECT_FALSE(empty.lastQuarantinedFile().has_value());
}

TEST_F(UserDefaultsTest, AFullDiskKeepsTheOldFileAndSaysSo)
{
    SmallFullDisk disk;
    if (!disk.available())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString file = disk.filePath(QStringLiteral("com.marbletab.app.json"));
    UserDefaults defaults(file);
    defaults.set(QStringLiteral("excludedApps"), QStringList{QStringLiteral("KeePassXC")});
    defaults.set(QStringLiteral("hotKey"), QStringLiteral("Super+Shift+V"));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    disk.fill();
    QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
    defaults.set(QStringLiteral("notes"), QString(8000, QLatin1Char('n')));
    defaults.set(QStringLiteral("privacyMode"), true);

    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old) << "the settings file is byte for byte what it was";
    EXPECT_EQ(failed.size(), 2);
    EXPECT_EQ(QDir(disk.filePath(QString())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("com.marbletab.app.json")}))
        << "no temporary file is left behind";
    EXPECT_EQ(defaults.storedBool(QStringLiteral("privacyMode")), true) << "the change holds while the app runs";
    EXPECT_EQ(UserDefaults(file).stringArray(QStringLiteral("excludedApps")), QStringList{QStringLiteral("KeePassXC")});

    QFile::remove(disk.filePath(QStringLiteral(".filler")));
    defaults.set(QStringLiteral("hotKey"), QStringLiteral("Super+V"));
    EXPECT_EQ(UserDefaults(file).storedBool(QStringLiteral("privacyMode")), true) << "the next write takes it along";
}
