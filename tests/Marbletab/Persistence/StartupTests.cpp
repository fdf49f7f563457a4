// Opening the store at start-up: the Retry/Quit alert, parked launch work, private file modes,
// and the reconciliation of a retry interrupted between its write and its clean-up.

#include "TempAppStore.h"

#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/RecoveryJournalEntry.h"
#include "Marbletab/Persistence/RecoveryJournalError.h"
#include "Marbletab/Persistence/StartupPersistenceRecovery.h"
#include "Marbletab/Persistence/StoreOpenFailure.h"
#include "support/SmallFullDisk.h"
#include "support/StoreLockHolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using Decision = StartupPersistenceRecovery::Decision;

namespace {

// The info struct starts zeroed, so a path that cannot be read fails the expectation and yields 0.
// The mask drops the file-type bits, leaving for instance 0700 for a private folder. A link is
// followed, so the mode is that of its target.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// Puts a plain file where the store's folder belongs, so the folder can be neither created nor
// entered. A failed assertion in here returns from this helper and not from the calling test.
void blockWithFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
}

// Goes through the app's own encoder, so the tests with well-formed entries don't depend on how
// the journal is laid out in bytes.
QByteArray journal(const QList<RecoveryJournalEntry>& entries)
{
    return RecoveryJournalEntry::encode(entries);
}

} // namespace

// The folder's path is taken by a file throughout. The first alert answers Retry, the second
// opening fails on the same file, and the second alert answers Quit, which has to end the process
// with status 0 from inside shared().
TEST(StartupOpeningDeathTest, QuitFromTheAlertExitsWithStatusZeroAndLeavesTheBlockingFile)
{
    // In this style the child process runs the test again from its beginning, so the set-up below
    // is executed twice. Removing the file before writing it again keeps that repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Marbletab");
    QDir().mkpath(QFileInfo(folder).path());
    QFile::remove(folder);
    blockWithFile(folder);
    // Three outcomes are told apart by status and stderr: a quit gives 0 and neither message, a
    // return from shared() prints "returned" and exits with 3, and parked work that ran despite
    // the quit shows up in the output.
    EXPECT_EXIT(
        {
            int alerts = 0;
            StartupPersistenceRecovery::setPresenter(
                [&](const StoreOpenFailure&) { return ++alerts == 1 ? Decision::retry : Decision::quit; });
            StartupPersistenceRecovery::setDeferredLaunch([] { std::fprintf(stderr, "parked work ran\n"); });
            ModelContainerProvider::shared();
            std::fprintf(stderr, "returned\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::ContainsRegex("parked work ran|returned")));
    // Checked in the parent after the child has gone: the file has to survive both the retry and
    // the quit.
    EXPECT_TRUE(QFileInfo(folder).isFile()) << "nothing is reset or replaced";
    QFile::remove(folder);
}

// Here the presenter itself repairs the folder, so a single Retry is enough. Launch work is parked
// twice while the alert is up, to show that the later call replaces the earlier one.
TEST(StartupOpening, RetryOpensOnceTheFolderIsBackAndRunsTheLastParkedWorkOnce)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Marbletab"));
    blockWithFile(folder);
    int alerts = 0;
    int firstRuns = 0;
    int secondRuns = 0;
    StartupPersistenceRecovery::setPresenter([&](const StoreOpenFailure& failure) {
        ++alerts;
        EXPECT_EQ(failure.cause, StoreOpenFailure::Cause::notAStore);
        // The obstacle is the folder, so the failure names the folder and not the store path
        // inside it that was passed to openStore().
        EXPECT_EQ(failure.path, folder);
        EXPECT_TRUE(StartupPersistenceRecovery::isOpening());
        StartupPersistenceRecovery::setDeferredLaunch([&] { ++firstRuns; });
        StartupPersistenceRecovery::setDeferredLaunch([&] { ++secondRuns; });
        // The blocking file has to go first, since mkpath() cannot make a folder where a file of
        // that name exists.
        QFile::remove(folder);
        QDir().mkpath(folder);
        return Decision::retry;
    });
    auto container = ModelContainerProvider::openStore(folder + QStringLiteral("/marbletab.store"), {});
    // The presenter refers to locals of this test, so it is taken out before they go out of scope.
    StartupPersistenceRecovery::setPresenter({});
    ASSERT_TRUE(container);
    EXPECT_EQ(alerts, 1);
    EXPECT_FALSE(StartupPersistenceRecovery::isOpening());
    EXPECT_FALSE(container->mainContext().autosaveEnabled());
    EXPECT_EQ(secondRuns, 0) << "parked work runs after the opening has returned";
    // Parked work waits for the event loop. Before this line neither counter has moved; after it
    // the second is 1 and the first is still 0, because its work was replaced.
    QCoreApplication::processEvents();
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
}

// Nothing in this test sets a mode, so the expected 0700 and 0600 have to come from the provider,
// whatever the umask of the process is.
TEST(StartupOpening, StoreFolderIsPrivateAndTheStoreFilesAreOwnerOnly)
{
    const QString path = ModelContainerProvider::storeURL();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Marbletab/marbletab.store")));
    // Checked before openStore() is called, so the folder has to exist with its private mode by
    // the time storeURL() returns.
    EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700u);
    auto container = ModelContainerProvider::openStore(path, {});
    container->mainContext().insert(makeItem(QStringLiteral("x")));
    container->mainContext().save();
    EXPECT_EQ(modeOf(path), 0600u);
    // The write-ahead file is there just in some journal states, and modeOf() would fail on a
    // missing path. The container is still open here, so a file in use is what gets checked.
    if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
        EXPECT_EQ(modeOf(path + QStringLiteral("-wal")), 0600u);
    }
}

// The store's folder is first a link to a folder open to others. Opening has to refuse it and not
// follow it; once a real folder takes its place, the retry narrows that one from 0755 to 0700.
TEST(StartupOpening, StoreFolderThatIsNotOursAloneBringsTheAlertAndIsLeftAlone)
{
    QTemporaryDir root;
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // An explicit chmod, because the mode mkpath() gives depends on the umask and the later check
    // needs exactly 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    const QString folder = root.filePath(QStringLiteral("Marbletab"));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    int alerts = 0;
    StartupPersistenceRecovery::setPresenter([&](const StoreOpenFailure& failure) {
        ++alerts;
        EXPECT_EQ(failure.cause, StoreOpenFailure::Cause::noPermission);
        EXPECT_EQ(failure.path, folder);
        // The user puts a real folder there, too open but ours: it is tightened and used.
        QFile::remove(folder);
        QDir().mkdir(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        return Decision::retry;
    });
    auto container = ModelContainerProvider::openStore(folder + QStringLiteral("/marbletab.store"), {});
    StartupPersistenceRecovery::setPresenter({});
    ASSERT_TRUE(container);
    EXPECT_EQ(alerts, 1);
    // Hidden entries are counted too, so a side file written through the link would show. The
    // unchanged 0755 on the next line proves that the mode was not tightened through the link
    // either.
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    EXPECT_EQ(modeOf(folder), 0700u);
}

namespace {

// A missing or unreadable file gives empty bytes, the same as an empty file, so comparing two
// results also works where no store exists yet.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Works through plain SQLite, past the app's own code. sqlite3_open() creates a missing file,
// which is how the foreign database below comes into being.
void runSql(const QString& store, const char* statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store as the app leaves it, with one item.
void saveOneItem(const QString& store)
{
    // The container is destroyed when this function returns, so callers can then cut, alter or
    // re-own the file without a connection of the app on it.
    const auto container = ModelContainerProvider::openStore(store, {});
    container->mainContext().insert(makeItem(QStringLiteral("kept")));
    container->mainContext().save();
}

} // namespace

// Each failed opening names what was found and where, and leaves it as it was; the alert is
// worded from that. Once the user has dealt with it, Retry opens the store.
TEST(StartupOpening, TheAlertSaysWhatWasFoundWhereTheStoreShouldBe)
{
    using Cause = StoreOpenFailure::Cause;
    // Lives outside the table because the arranging step fills it and the user's step resets it,
    // both by reference. The lock has to last from one to the other, across the failed opening.
    std::unique_ptr<testsupport::StoreLockHolder> lock;
    // Arranging has two phases: the outer function prepares the obstacle before the opening, and
    // the function it returns is kept and run from inside the alert.
    struct Case {
        const char* name;
        Cause cause;
        // Leaves what the opening finds at `store`; returns how the user deals with it.
        std::function<std::function<void()>(const QString& store)> arrange;
        // When set, the store is put on a small disk of its own, which is filled after arranging
        // and before the opening.
        bool onAFullDisk = false;
    };
    // The path is captured by value for the later call. The side files are removed with the store,
    // so the retry doesn't start a new one next to leftovers; a suffix with no file is simply
    // passed over.
    const auto removeStore = [](const QString& store) {
        return std::function<void()>([store] {
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(store + QLatin1String(suffix));
        });
    };
    const Case cases[] = {
        {"a text file", Cause::notAStore,
         [&](const QString& store) {
             // The text is flushed and the file closed when `notes` goes out of scope, before the
             // opening looks at it.
             QFile notes(store);
             EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
             notes.write("these are my notes, not a database\n");
             return removeStore(store);
         }},
        {"another program's database", Cause::notAStore,
         [&](const QString& store) {
             // This is a sound SQLite file, so a check of the file format alone would accept it.
             // It has to be told from a store by its contents.
             runSql(store, "CREATE TABLE bookmarks (url TEXT); INSERT INTO bookmarks VALUES ('https://example.org');");
             return removeStore(store);
         }},
        {"a damaged store", Cause::unreadable,
         [&](const QString& store) {
             saveOneItem(store);
             QFile file(store);
             // SQLite files are made of whole pages, so taking 100 bytes off leaves the last page
             // incomplete. The header at the front is intact, which is why this counts as
             // unreadable and not as something other than a store.
             EXPECT_TRUE(file.resize(file.size() - 100));
             return removeStore(store);
         }},
        {"an interrupted save that cannot be finished", Cause::unreadable,
         [&](const QString& store) {
             const auto container = ModelContainerProvider::openStore(store, {});
             // The file itself is in order here. The journal names a model that doesn't exist, so
             // the reconciliation run by the next opening cannot finish, and that too has to
             // surface as unreadable.
             container->mainContext().insert(std::make_shared<PersistenceRecoveryJournal>(
                 QUuid::createUuid(), 1,
                 journal({{QStringLiteral("NoSuchModel"), QUuid::createUuid(), QUuid::createUuid()}})));
             container->mainContext().save();
             return removeStore(store);
         }},
        {"a store of a newer version", Cause::newerVersion,
         [&](const QString& store) {
             saveOneItem(store);
             // Starts from a real store and then adds a column, a table and a raised user_version,
             // so the opening has to recognise it as one of ours and still decline it.
             runSql(store, "ALTER TABLE ClipboardItem ADD COLUMN colour TEXT; CREATE TABLE Board (name TEXT);"
                           "PRAGMA user_version = 1000001;");
             return removeStore(store);
         }},
        {"a store of another user", Cause::noPermission,
         [&](const QString& store) {
             saveOneItem(store);
             // Changing the owner takes root. Root can normally read such a file all the same, so
             // the refusal has to come from looking at the owner and not from a read that failed.
             EXPECT_EQ(::chown(QFile::encodeName(store).constData(), 4242, 4242), 0) << "the tests run as root";
             return removeStore(store);
         }},
        {"a store another program keeps locked", Cause::inUse,
         [&](const QString& store) {
             saveOneItem(store);
             lock = std::make_unique<testsupport::StoreLockHolder>(store, QStringLiteral("BEGIN EXCLUSIVE"));
             // Without the lock the opening would succeed at once and there would be no failure to
             // examine.
             EXPECT_TRUE(lock->isLocked());
             return std::function<void()>([&] { lock.reset(); });
         }},
        {"a full disk", Cause::noSpace,
         [&](const QString& store) {
             // Nothing is prepared here, as the loop fills the disk afterwards. The store's folder
             // lies directly under the disk's root, so "../.filler" names the file at that root
             // whose removal gives the space back.
             return std::function<void()>([filler = QFileInfo(store).dir().filePath(QStringLiteral("../.filler"))] {
                 QFile::remove(filler);
             });
         },
         true},
    };
    bool noSmallDisk = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        std::unique_ptr<SmallFullDisk> disk;
        QString root = temporary.path();
        if (c.onAFullDisk) {
            disk = std::make_unique<SmallFullDisk>(1024 * 1024);
            if (!disk->available()) {
                // Noted and reported after the loop, so that the remaining cases still run where
                // no small disk can be mounted.
                noSmallDisk = true;
                continue;
            }
            root = disk->filePath({});
        }
        const QString folder = QDir(root).filePath(QStringLiteral("Marbletab"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString store = QDir(folder).filePath(QStringLiteral("marbletab.store"));
        // Runs before the disk is filled, and the folder was made earlier still, since neither
        // could count on having space afterwards.
        const std::function<void()> dealWithIt = c.arrange(store);
        if (disk)
            disk->fill();
        // Taken after the arranging and the filling, so it is the state that the opening finds and
        // must leave alone.
        const QByteArray before = fileBytes(store);
        std::vector<StoreOpenFailure> failures;
        StartupPersistenceRecovery::setPresenter([&](const StoreOpenFailure& failure) {
            failures.push_back(failure);
            // Compared before the user's step runs, because that step may delete the very file
            // being compared.
            EXPECT_EQ(fileBytes(store), before) << "left as it was";
            // Not dealt with at the first try: the test ends (an alert would come back forever).
            if (failures.size() > 1)
                throw std::runtime_error("the store still does not open");
            dealWithIt();
            return Decision::retry;
        });
        // Declared after `disk`, so it is destroyed first and the store is closed before the disk
        // goes away.
        std::unique_ptr<platform::ModelContainer> container;
        // The exception thrown by the presenter on a second alert ends up here as a failed
        // expectation. The container then stays null and the presenter is still cleared below.
        EXPECT_NO_THROW(container = ModelContainerProvider::openStore(store, {}));
        StartupPersistenceRecovery::setPresenter({});
        EXPECT_TRUE(container) << "not opened once dealt with";
        // Guards the indexing below: an opening that succeeded without an alert leaves the list
        // empty.
        ASSERT_GE(failures.size(), 1u);
        EXPECT_EQ(failures[0].cause, c.cause);
        EXPECT_EQ(failures[0].path, store);
        const QString text = failures[0].informativeText();
        EXPECT_TRUE(text.contains(store)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Your saved data has not been reset or replaced."))) << text.toStdString();
    }
    if (noSmallDisk)
        GTEST_SKIP() << "no right to mount a small disk here: the full disk was left out";
}

// A retry wrote its journal and its rows, then the process died before the clean-up.
TEST(StartupReconciliation, InterruptedRetryIsReconciledAtTheNextStart)
{
    TempStore store;
    const QUuid id = QUuid::createUuid();
    const QUuid plainID = QUuid::createUuid();
    const QUuid goneID = QUuid::createUuid();
    const QUuid episode = QUuid::createUuid();
    const QUuid oldToken = QUuid::createUuid();
    const QUuid newToken = QUuid::createUuid();
    const QUuid goneToken = QUuid::createUuid();
    {
        // The inner scope closes this container before the store is opened again. It comes from
        // TempStore, which goes past openStore(), so the journals are still there for the second
        // opening.
        auto container = store.open();
        ModelContext& context = container->mainContext();
        // Three rows share one id and differ in their token: the new one, the old one and none.
        // The old one alone has to go, as the later journal names the new token and a row without
        // a token predates the retry.
        auto survivor = makeItem(QStringLiteral("latest attempt"), id);
        survivor->setRecoveryToken(newToken);
        auto stale = makeItem(QStringLiteral("earlier attempt"), id);
        stale->setRecoveryToken(oldToken);
        auto before = makeItem(QStringLiteral("stored before the episode"), id);
        auto gone = makeItem(QStringLiteral("deleted before the retry"), goneID);
        gone->setRecoveryToken(goneToken);
        auto unrelated = makeItem(QStringLiteral("no journal entry"), plainID);
        for (const auto& item : {survivor, stale, before, gone, unrelated})
            context.insert(item);
        context.insert(std::make_shared<PersistenceRecoveryJournal>(
            episode, 1, journal({{QStringLiteral("ClipboardItem"), id, oldToken},
                                 {QStringLiteral("ClipboardItem"), goneID, goneToken}})));
        // The second attempt overrides the first for both ids. For `id` the surviving token
        // changes from old to new; for `goneID` there is no token, meaning no row should survive,
        // so the row left by attempt 1 is deleted.
        context.insert(std::make_shared<PersistenceRecoveryJournal>(
            episode, 2, journal({{QStringLiteral("ClipboardItem"), id, newToken},
                                 {QStringLiteral("ClipboardItem"), goneID, std::nullopt}})));
        context.save();
    }

    auto container = ModelContainerProvider::openStore(store.path, {});
    ModelContext& context = container->mainContext();
    QStringList contents;
    for (const auto& row : savedRows<ClipboardItem>(context))
        contents << row->content();
    // Sorted so that the comparison doesn't depend on the order of the fetch. Five rows went in,
    // and the stale and the deleted one are missing.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("latest attempt"), QStringLiteral("no journal entry"),
                                     QStringLiteral("stored before the episode")}));
    // The journals have to be cleared along with the reconciliation, or the next start would find
    // them and do the work again.
    EXPECT_TRUE(savedRows<PersistenceRecoveryJournal>(context).empty());
}

// A journal that can't be applied without guessing has to be refused as a whole. Each case gets a
// fresh store, and afterwards its rows and its journal must be exactly those saved before the
// call.
TEST(StartupReconciliation, RejectedJournalsThrowAndSaveNothing)
{
    const QUuid id = QUuid::createUuid();
    const QUuid token = QUuid::createUuid();
    struct Case {
        const char* name;
        QByteArray entries;
        // How many rows carry the journaled token. Exactly one would be a clear survivor, so 0 and
        // 2 are the ambiguous cases; the others use 1, so that their error can't come from the
        // count.
        int copiesWithToken;
        std::optional<RecoveryJournalError::Code> code;  // nullopt: a decoding error
    };
    const Case cases[] = {
        {"token carried by no row", journal({{QStringLiteral("ClipboardItem"), id, token}}), 0,
         RecoveryJournalError::Code::ambiguousSurvivor},
        {"token carried twice", journal({{QStringLiteral("ClipboardItem"), id, token}}), 2,
         RecoveryJournalError::Code::ambiguousSurvivor},
        {"journal type", journal({{QStringLiteral("PersistenceRecoveryJournal"), id, token}}), 1,
         RecoveryJournalError::Code::unknownModel},
        {"unknown type", journal({{QStringLiteral("Nope"), id, token}}), 1, RecoveryJournalError::Code::unknownModel},
        {"not entries", QByteArray("[{\"type\":\"ClipboardItem\"}]"), 1, std::nullopt},
        {"not JSON", QByteArray("{oops"), 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        auto container = store.open();
        ModelContext& context = container->mainContext();
        for (int i = 0; i < c.copiesWithToken; ++i) {
            auto item = makeItem(QStringLiteral("copy"), id);
            item->setRecoveryToken(token);
            context.insert(item);
        }
        // Has the journaled id but no token. In the case with 0 copies it shows that a matching id
        // alone doesn't make a row the survivor.
        context.insert(makeItem(QStringLiteral("plain"), id));
        context.insert(std::make_shared<PersistenceRecoveryJournal>(QUuid::createUuid(), 1, c.entries));
        context.save();

        int saves = 0;
        try {
            // Called directly, so the error arrives in its own type and the saves can be counted
            // through the callback.
            PersistenceSaveRecovery::finishInterruptedRecovery(context, PersistenceRetryIdentifiable::allTypes(),
                                                               [&](ModelContext& ctx) { ++saves; ctx.save(); });
            ADD_FAILURE() << "no error";
        } catch (const RecoveryJournalError& error) {
            // Stops before the optional is read in the cases that expect a decoding error.
            ASSERT_TRUE(c.code);
            EXPECT_EQ(error.code(), *c.code);
        } catch (const JSONDecodingError&) {
            EXPECT_FALSE(c.code);
        }
        EXPECT_EQ(saves, 0);
        // Drops whatever the failed call may have changed in the context, so the counts below
        // describe the stored rows. With two copies that is 2 + 1 = 3 items.
        context.rollback();
        EXPECT_EQ(savedRows<PersistenceRecoveryJournal>(context).size(), 1u);
        EXPECT_EQ(savedRows<ClipboardItem>(context).size(), static_cast<size_t>(c.copiesWithToken + 1));
    }
}

// The usual start has no journal at all, and it must not cost a write. The callback merely counts,
// so a needless save would show as 1.
TEST(StartupReconciliation, EmptyJournalWritesNothing)
{
    TempStore store;
    auto container = store.open();
    int saves = 0;
    PersistenceSaveRecovery::finishInterruptedRecovery(container->mainContext(),
                                                       PersistenceRetryIdentifiable::allTypes(),
                                                       [&](ModelContext&) { ++saves; });
    EXPECT_EQ(saves, 0);
}

// The live alerts, answered by a click and by Escape on an offscreen box.
TEST(StoreAlerts, CriticalAndWarningBoxesOfferTheirTwoAnswers)
{
    // Presenting an alert blocks until it is answered, so the answer is set up beforehand. The
    // timer fires inside the box's own event loop and keeps looking until the box is up.
    auto answerWith = [](const QString& expectedText, std::function<void(QMessageBox&)> answer) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [=] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before answering, so that a further tick can't answer the next box. The
            // deletion is deferred because this code runs from the timer's own signal.
            poll->stop();
            poll->deleteLater();
            EXPECT_EQ(box->text(), expectedText);
            answer(*box);
        });
        poll->start(10);
    };
    auto click = [](const QString& title) {
        return [title](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                // Buttons are found by their visible title, so the titles used below have to match
                // those of the alerts; the modal call returns once the matching button is clicked.
                if (button->text() == title)
                    button->click();
            }
        };
    };
    const QString opening = QStringLiteral("Tovan couldn’t open your saved data");
    const StoreOpenFailure failure{StoreOpenFailure::Cause::notAStore, QStringLiteral("/data/marbletab.store")};
    answerWith(opening, click(QStringLiteral("Retry")));
    EXPECT_EQ(StartupPersistenceRecovery::presentCriticalAlert(failure), Decision::retry);
    // Escape has to count as Quit, so that dismissing the alert doesn't lead to another attempt at
    // opening.
    answerWith(opening, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(StartupPersistenceRecovery::presentCriticalAlert(failure), Decision::quit);

    const QString saving = QStringLiteral("Tovan couldn’t save your changes");
    // Handed to the alert, which may set it while the box is up. After both answers it has to be
    // empty again, or a caller could try to close a box that no longer exists.
    std::function<void()> close;
    answerWith(saving, click(QStringLiteral("Keep Working")));
    EXPECT_FALSE(PersistenceSaveRecovery::presentWarningAlert(close));
    answerWith(saving, click(QStringLiteral("Retry")));
    EXPECT_TRUE(PersistenceSaveRecovery::presentWarningAlert(close));
    EXPECT_FALSE(close) << "nothing to close once the box is gone";
}
