// The store alert of the real tovan binary, read from the accessibility tree as a user reads it:
// what it says was found where the store should be, and that a store made by a newer version of
// Tovan is left exactly as it was, its file and its folder, when the user quits from the alert.
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Platform/ObjectStore/ObjectStore.h"
#include "DesktopDriver.h"
#include "support/FileDigest.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

using namespace desktop;
using testsupport::fileDigest;
using testsupport::waitUntil;

namespace {

// The last modification in nanoseconds.
qint64 modifiedAt(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

class StoreAlert : public AppOnTheDesktop {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(freshProfile()); }

    // Starts the app on the store as it is: its launch waits for the alert.
    void launchOntoTheAlert()
    {
        tovan_ = std::make_unique<TovanProcess>();
        ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Launch parked until the store is open"), 60000)) << log();
    }

    // The alert's text, once it is on screen, and then Quit from the keyboard: the app ends at
    // once with status 0, without finishing its launch.
    void readAlertAndQuit(const QString& said)
    {
        AccessibilityTree tree;
        EXPECT_TRUE(waitUntil([&] { return tree.find(tovan_->pid(), said).has_value(); }))
            << "the alert does not say: " << said.toStdString() << "\n" << log();
        ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Tovan")));
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        ASSERT_TRUE(tovan_->waitForExit()) << log();
        EXPECT_EQ(tovan_->exitCode(), 0);
        EXPECT_FALSE(tovan_->log().contains(QStringLiteral("Launch finished"))) << log();
    }
};

} // namespace

TEST_F(StoreAlert, AFileThatIsNoDatabaseIsCalledNotATovanStore)
{
    const QString store = ModelContainerProvider::storeURL();
    {
        QFile notes(store);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("my notes, kept where the store should be\n");
    }
    ASSERT_NO_FATAL_FAILURE(launchOntoTheAlert());
    readAlertAndQuit(store + QStringLiteral(" is not a Tovan store. Your saved data has not been reset or replaced. "
                                            "Move it elsewhere to start with an empty history, then try again. "
                                            "You can also quit and reopen Tovan later."));
}

TEST_F(StoreAlert, AStoreMadeByANewerVersionIsLeftAsItWasAndTheUserIsToldSo)
{
    const QString store = ModelContainerProvider::storeURL();
    {
        platform::ModelContainer container(ModelContainerProvider::schema(), store);
        container.mainContext().insert(
            std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("copied before the upgrade"), ContentType::text));
        container.mainContext().save();
    }
    // What the newer version did: a column and a table this build does not know, a row in each,
    // and its schema version.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &db), SQLITE_OK);
    const int changed = sqlite3_exec(db,
                                     "ALTER TABLE ClipboardItem ADD COLUMN colourLabel TEXT;"
                                     "UPDATE ClipboardItem SET colourLabel = 'teal';"
                                     "CREATE TABLE Board (_pk INTEGER PRIMARY KEY, name TEXT);"
                                     "INSERT INTO Board (name) VALUES ('Work');"
                                     "PRAGMA user_version = 2000000;",
                                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(changed, SQLITE_OK);
    ASSERT_FALSE(QFile::exists(store + QStringLiteral("-wal")));
    const QByteArray digest = fileDigest(store);
    const qint64 modified = modifiedAt(store);

    ASSERT_NO_FATAL_FAILURE(launchOntoTheAlert());
    // A copy made meanwhile is not saved into it.
    xclip_ = x11test::xclipOffer(QByteArray("copied while the alert is up"), QStringLiteral("UTF8_STRING"));
    readAlertAndQuit(store + QStringLiteral(" was made by a newer version of Tovan, which this version can’t use. "
                                            "Your saved data has not been reset or replaced. Open it with that "
                                            "version, or move it elsewhere to start with an empty history, then "
                                            "try again. You can also quit and reopen Tovan later."));
    EXPECT_EQ(fileDigest(store), digest);
    EXPECT_EQ(modifiedAt(store), modified);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(store + QLatin1String(suffix))) << suffix;
}
