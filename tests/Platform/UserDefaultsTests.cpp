/*
 * Checks a settings store that keeps typed values in one JSON file. Tests either write through one
 * store and read the file back with a second one on the same path, or plant raw bytes first and
 * look at what a new store makes of them. Loading happens at construction, so a planted file must
 * be complete and closed before the store is created. The later tests compare the file's bytes
 * before and after changes that cannot be stored, and set those against the values held in memory
 * and the signals sent.
 */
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
// googletest builds a new fixture object for each test, so no settings file carries over from one
// test to the next.
class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The Marbletab directory does not exist at first. A test that plants a file has to create it;
    // otherwise the store does so on its first write.
    QString path() const { return dir.filePath(QStringLiteral("Marbletab/com.marbletab.app.json")); }
};
} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesAcrossAReload)
{
    // The 250 ms are there to show that the stored form keeps fractions of a second.
    const QDateTime when = QDateTime(QDate(2026, 3, 1), QTime(9, 41, 0, 250), Qt::UTC);
    {
        // The block ends the first store before the second reads, so the values below can only
        // have come from the file.
        UserDefaults defaults(path());
        defaults.set(QStringLiteral("flag"), true);
        defaults.set(QStringLiteral("count"), 42);
        defaults.set(QStringLiteral("ratio"), 0.5);
        defaults.set(QStringLiteral("name"), QStringLiteral("Tovan ✓"));
        // The length is given because the first byte is zero, which would otherwise end the
        // literal and leave an empty array.
        defaults.set(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
        defaults.set(QStringLiteral("when"), when);
        defaults.set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        defaults.set(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 1}});
    }
    UserDefaults reread(path());
    EXPECT_EQ(reread.storedBool(QStringLiteral("flag")), true);
    // 42 goes in as an int and comes back as a 64-bit integer: whole numbers return in one type,
    // whatever width was set.
    EXPECT_EQ(reread.object(QStringLiteral("count")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(reread.integer(QStringLiteral("count")), 42);
    EXPECT_EQ(reread.object(QStringLiteral("ratio")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(reread.string(QStringLiteral("name")), QStringLiteral("Tovan ✓"));
    EXPECT_EQ(reread.data(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reread.object(QStringLiteral("when")).toDateTime(), when);
    EXPECT_EQ(reread.stringArray(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reread.object(QStringLiteral("map")).toMap().value(QStringLiteral("k")).toLongLong(), 1);
}

TEST_F(UserDefaultsTest, AValueOfAnotherTypeCountsAsAbsent)
{
    QDir().mkpath(QFileInfo(path()).path());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand rather than with set(), since the point is JSON whose types do not match
    // what the getters ask for.
    file.write(R"({"debugSummonHook": "yes", "asOne": 1, "asTrueText": "true", "flag": true,
                   "count": "12", "fraction": 2.75, "whole": 3, "onOff": false, "list": [1]})");
    file.close();
    UserDefaults defaults(path());

    // QVariant's own conversion would turn "yes", 1 and "true" into true. Only a JSON true may
    // count here.
    for (const char* key : {"debugSummonHook", "asOne", "asTrueText", "list", "absent"})
        EXPECT_FALSE(defaults.boolValue(QLatin1String(key))) << key;
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));
    // storedBool() tells "nothing usable stored" from a stored false, where boolValue() answers
    // false for both.
    EXPECT_FALSE(defaults.storedBool(QStringLiteral("debugSummonHook")).has_value());

    EXPECT_EQ(defaults.integer(QStringLiteral("count")), 0) << "a number written as text is no number";
    EXPECT_EQ(defaults.integer(QStringLiteral("flag")), 0);
    // The fraction is cut off, not rounded: 2.75 gives 2, not 3.
    EXPECT_EQ(defaults.integer(QStringLiteral("fraction")), 2);
    EXPECT_EQ(defaults.integer(QStringLiteral("whole")), 3);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("count")), 0.0);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("onOff")), 0.0);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("fraction")), 2.75);
    EXPECT_FALSE(defaults.string(QStringLiteral("asOne")).has_value());
    EXPECT_EQ(defaults.string(QStringLiteral("count")), QStringLiteral("12"));
}

TEST_F(UserDefaultsTest, FileIsPrivateAndChangesAreSignalledPerKey)
{
    UserDefaults defaults(path());
    // The spy has to be connected before the first change, or the count below would miss it.
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("a"), 1); // unchanged: no signal, no write
    defaults.removeObject(QStringLiteral("a"));
    defaults.removeObject(QStringLiteral("a"));
    // Two of the four calls change something: the first set and the first removal. Removing an
    // absent key is as silent as setting an equal value.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));

    struct stat info {};
    // The file is still there although its only key was removed.
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The store created this directory itself, so its mode is the store's choice too.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path()).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UserDefaultsTest, CorruptFileIsKeptAsideAndNeverOverwritten)
{
    QDir().mkpath(QFileInfo(path()).path());
    // Three ways to be unusable: JSON cut short, valid JSON whose root is an array instead of an
    // object, and bytes that are not UTF-8.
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
        // Removed so that the next round starts without an earlier round's file beside it.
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
    // Opening and closing leaves a file of zero bytes. That is not valid JSON, yet it counts as
    // empty settings and is not put aside.
    file.close();
    UserDefaults empty(path());
    EXPECT_TRUE(empty.keys().isEmpty());
    EXPECT_FALSE(empty.lastQuarantinedFile().has_value());
}

TEST_F(UserDefaultsTest, AFullDiskKeepsTheOldFileAndSaysSo)
{
    SmallFullDisk disk;
    // Mounting may be impossible where the tests run, which says nothing about the store, so the
    // test is skipped rather than failed.
    if (!disk.available())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString file = disk.filePath(QStringLiteral("com.marbletab.app.json"));
    UserDefaults defaults(file);
    defaults.set(QStringLiteral("excludedApps"), QStringList{QStringLiteral("KeePassXC")});
    defaults.set(QStringLiteral("hotKey"), QStringLiteral("Super+Shift+V"));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Read straight after set(), which therefore has to have written the file by the time it
    // returns.
    const QByteArray old = before.readAll();
    before.close();

    disk.fill();
    QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
    defaults.set(QStringLiteral("notes"), QString(8000, QLatin1Char('n')));
    defaults.set(QStringLiteral("privacyMode"), true);

    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old) << "the settings file is byte for byte what it was";
    // One signal for each of the two changes made while the disk was full.
    EXPECT_EQ(failed.size(), 2);
    // Hidden files are listed as well, since a leftover temporary file could have a name starting
    // with a dot, as the filler's does.
    EXPECT_EQ(QDir(disk.filePath(QString())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("com.marbletab.app.json")}))
        << "no temporary file is left behind";
    EXPECT_EQ(defaults.storedBool(QStringLiteral("privacyMode")), true) << "the change holds while the app runs";
    EXPECT_EQ(UserDefaults(file).stringArray(QStringLiteral("excludedApps")), QStringList{QStringLiteral("KeePassXC")});

    QFile::remove(disk.filePath(QStringLiteral(".filler")));
    // Only hotKey changes here, but a write stores the whole set of values, so the privacyMode
    // that failed earlier reaches the disk with it.
    defaults.set(QStringLiteral("hotKey"), QStringLiteral("Super+V"));
    EXPECT_EQ(UserDefaults(file).storedBool(QStringLiteral("privacyMode")), true) << "the next write takes it along";
}

// Whatever is stored, the file written is one the next launch reads: a change that would push it
// past the load's bounds is refused, and the file and the value stay as they were.
TEST_F(UserDefaultsTest, AChangeTheNextLoadWouldRefuseIsNotMade)
{
    UserDefaults defaults(path());
    defaults.set(QStringLiteral("excludedApps"), QStringList{QStringLiteral("KeePassXC")});
    defaults.set(QStringLiteral("cache"), QByteArray(1000, 'c'));
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // Starts at one empty list and wraps it maxNesting times, which makes maxNesting + 1 lists.
    // With a bound of 2 that would be [[[]]].
    QVariant deep = QVariantList{};
    for (int level = 0; level < UserDefaults::maxNesting; ++level)
        deep = QVariantList{deep};
    // The cases cover a new key, a key that already has a value, and depth instead of size. In the
    // second, 3,500,000 bytes become 4,666,668 base64 characters, against 4,194,304 in 4 MiB.
    const struct {
        const char* what;
        QString key;
        QVariant value;
    } refused[] = {
        {"a new key of 5 MB", QStringLiteral("huge"), QString(5 * 1024 * 1024, QLatin1Char('x'))},
        // Bytes are stored as base64: 3.5 MB of them make more than 4 MiB of text.
        {"an existing key grown past the bound", QStringLiteral("cache"), QByteArray(3'500'000, 'c')},
        {"a value nested too deep", QStringLiteral("deep"), deep},
    };
    QSignalSpy refusedKeys(&defaults, &UserDefaults::writeRefused);
    QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
    for (const auto& r : refused) {
        defaults.set(r.key, r.value);
        QFile after(path());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), old) << r.what;
    }
    // Refusals arrive in the order of the table, so index 1 below is the cache case. The assertion
    // also keeps that index in range.
    ASSERT_EQ(refusedKeys.size(), 3);
    EXPECT_EQ(refusedKeys[1].at(0).toString(), QStringLiteral("cache"));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(defaults.contains(QStringLiteral("huge")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("deep")));
    EXPECT_EQ(defaults.data(QStringLiteral("cache")), QByteArray(1000, 'c')) << "the value in memory is the file's";

    // Writes within the bounds go on as before, and the file reads back whole.
    defaults.set(QStringLiteral("privacyMode"), true);
    UserDefaults reread(path());
    EXPECT_FALSE(reread.lastQuarantinedFile());
    EXPECT_EQ(reread.stringArray(QStringLiteral("excludedApps")), QStringList{QStringLiteral("KeePassXC")});
    EXPECT_EQ(reread.storedBool(QStringLiteral("privacyMode")), true);
}

// A settings file is small; one that is huge or nested thousands deep is damaged (or hostile) and
// must neither take seconds to read nor overflow the stack: it is kept aside like a corrupt one.
TEST_F(UserDefaultsTest, OversizedOrDeeplyNestedFileIsKeptAsideWithoutReadingIt)
{
    // The brackets sit inside the root object, so the text is depth + 1 levels deep.
    const auto nested = [](int depth) -> QByteArray {
        return "{\"key\": " + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    // The filler alone is maxFileBytes long; the 11 characters around it push the file past the
    // bound.
    QByteArray oversized = "{\"big\": \"" + QByteArray(UserDefaults::maxFileBytes, 'x') + "\"}";
    // Closed brackets far too deep, brackets that are never closed, a depth just past the bound,
    // and a flat file that is too large.
    const QByteArray hostile[] = {nested(500'000), QByteArray(50'000, '['), nested(UserDefaults::maxNesting + 1),
                                  oversized};
    QDir().mkpath(QFileInfo(path()).path());
    for (const QByteArray& content : hostile) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        UserDefaults defaults(path());
        EXPECT_TRUE(defaults.keys().isEmpty()) << content.size();
        ASSERT_TRUE(defaults.lastQuarantinedFile().has_value()) << content.size();
        EXPECT_EQ(QFileInfo(*defaults.lastQuarantinedFile()).size(), content.size());
        // The file is moved, not copied, which leaves the path free for new settings.
        EXPECT_FALSE(QFile::exists(path()));
        QFile::remove(*defaults.lastQuarantinedFile());
    }

    // Within the bounds, and brackets inside strings do not count as nesting.
    const QByteArray fine = "{\"deep\": " + QByteArray(UserDefaults::maxNesting - 1, '[')
        + QByteArray(UserDefaults::maxNesting - 1, ']') + ", \"text\": \"" + QByteArray(1000, '[') + "\\\"{\"}";
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(fine);
    file.close();
    UserDefaults defaults(path());
    EXPECT_FALSE(defaults.lastQuarantinedFile().has_value());
    // The escaped quote does not end the string, so the brace after it is text as well, and both
    // come back behind the 1000 brackets.
    EXPECT_EQ(defaults.string(QStringLiteral("text")), QString(1000, u'[') + QStringLiteral("\"{"));
}
