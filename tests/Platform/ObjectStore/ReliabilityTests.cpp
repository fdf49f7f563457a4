#include "tests/Platform/ObjectStore/SampleStoreFixture.h"
#include "support/FileDigest.h"
#include "support/Soak.h"
#include "support/StoreFileAlone.h"
#include "support/WaitUntil.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QThread>

#include <csignal>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FetchDescriptor;
using platform::StoreError;
using testsupport::fileDigest;
using F = SampleRecord::Fields;

namespace {

enum class Fault { injected, diskFull };

class FailedSaveTest : public StoreTest, public ::testing::WithParamInterface<Fault> {};

} // namespace

// A save that fails writes nothing and keeps every pending insert, change and deletion; the next
// save writes them all.
TEST_P(FailedSaveTest, FailedSaveWritesNothingAndKeepsEveryPendingChange)
{
    auto container = open();
    auto& context = container->mainContext();
    auto changed = record(QStringLiteral("changed"));
    auto deleted = record(QStringLiteral("deleted"));
    context.insert(changed);
    context.insert(deleted);
    context.insert(record(QStringLiteral("untouched")));
    context.save();

    changed->setTitle(QStringLiteral("changed again"));
    changed->setImage(QByteArray(300'000, 'c'));
    context.remove(deleted);
    std::vector<std::shared_ptr<SampleRecord>> fresh;
    for (int i = 0; i < 3; ++i) {
        fresh.push_back(record(QStringLiteral("new %1").arg(i)));
        fresh.back()->setPayload(QByteArray(200'000, char('0' + i)));  // needs new pages
        context.insert(fresh.back());
    }
    const auto temporaryID = fresh[0]->persistentModelID();

    if (GetParam() == Fault::injected)
        container->setFailNextWrites(1);
    else
        container->setMaxPageCount(container->pageCount());
    const QList<QString> before = savedTitles();
    try {
        context.save();
        FAIL() << "the save should fail";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), GetParam() == Fault::injected ? StoreError::Kind::injected : StoreError::Kind::write);
    }
    EXPECT_EQ(savedTitles(), before);
    EXPECT_TRUE(context.hasChanges());
    const auto inserted = context.insertedModels();
    ASSERT_EQ(inserted.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(inserted[i], fresh[i]);
    EXPECT_EQ(fresh[0]->persistentModelID(), temporaryID);
    EXPECT_TRUE(deleted->isDeleted());
    EXPECT_EQ(changed->title(), QStringLiteral("changed again"));
    EXPECT_EQ(context.fetchCount<SampleRecord>(), 5);
    EXPECT_EQ(context.fetchCount<SampleRecord>({.includePendingChanges = false}), 3);

    if (GetParam() == Fault::diskFull)
        container->setMaxPageCount(1'000'000);
    context.save();
    EXPECT_FALSE(context.hasChanges());
    EXPECT_FALSE(fresh[0]->persistentModelID().isTemporary());
    EXPECT_EQ(savedTitles(), (QList<QString>{"changed again", "new 0", "new 1", "new 2", "untouched"}));
    auto reopened = open();
    auto rows = reopened->mainContext().fetch<SampleRecord>({.predicate = F::title == QStringLiteral("changed again")});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->image(), QByteArray(300'000, 'c'));
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSaveTest, ::testing::Values(Fault::injected, Fault::diskFull),
                         [](const auto& info) { return info.param == Fault::injected ? "Injected" : "DiskFull"; });

TEST_F(StoreTest, InjectedFailuresCountDownAndCanBeSetAtOpen)
{
    auto container = open({.failNextWrites = 2});
    auto& context = container->mainContext();
    context.save();  // nothing to write: not a write
    context.insert(record(QStringLiteral("x")));
    EXPECT_THROW(context.save(), StoreError);
    EXPECT_THROW(context.save(), StoreError);
    EXPECT_EQ(container->failNextWrites(), 0);
    context.save();
    EXPECT_EQ(savedTitles(), QList<QString>{"x"});
}

TEST_F(StoreTest, NonStoreOrCorruptFileFailsToOpenAndStaysUntouched)
{
    // A real store to damage.
    {
        auto container = open();
        for (int i = 0; i < 200; ++i)
            container->mainContext().insert(record(QStringLiteral("row %1").arg(i)));
        container->mainContext().save();
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray store = file.readAll();
    file.close();
    ASSERT_GT(store.size(), 8192);

    QByteArray garbledSchema = store;
    for (int i = 100; i < 4096; ++i)
        garbledSchema[i] = char(i * 7);
    QByteArray walModeGarbage = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a');
    walModeGarbage[16] = 0x10;  // page size 4096
    walModeGarbage[17] = 0x00;
    walModeGarbage[18] = 2;     // WAL
    walModeGarbage[19] = 2;

    // Another program's database: tables, and no store version.
    const QString foreignPath = dir.filePath(QStringLiteral("bookmarks.sqlite"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreignPath).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE bookmarks (url TEXT); INSERT INTO bookmarks VALUES ('https://example.org');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    QFile foreignFile(foreignPath);
    ASSERT_TRUE(foreignFile.open(QIODevice::ReadOnly));
    const QByteArray foreign = foreignFile.readAll();

    using Kind = StoreError::Kind;
    const std::vector<std::tuple<const char*, QByteArray, Kind>> cases = {
        {"text file", QByteArray("these are my notes, not a database\n"), Kind::notAStore},
        {"random bytes", QByteArray(8192, '\xA7'), Kind::notAStore},
        {"another program's database", foreign, Kind::notAStore},
        {"header only", store.left(100), Kind::corrupt},
        {"truncated store", store.left(store.size() - 1000), Kind::corrupt},
        {"garbled schema page", garbledSchema, Kind::corrupt},
        {"wal-mode header over garbage", walModeGarbage, Kind::corrupt},
    };
    for (const auto& [name, content, kind] : cases) {
        SCOPED_TRACE(name);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path() + QLatin1String(suffix));
        QFile out(path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        ASSERT_TRUE(out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QByteArray digest = fileDigest(path());
        try {
            platform::ModelContainer container(schema(), path());
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), kind) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(path())) << error.message().toStdString();
        }
        EXPECT_EQ(fileDigest(path()), digest);
        EXPECT_EQ(QFileInfo(path()).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(path() + QLatin1String(suffix))) << suffix;
    }
}

TEST_F(StoreTest, FolderAtStorePathIsNoStore)
{
    ASSERT_TRUE(QDir().mkpath(path()));
    try {
        platform::ModelContainer container(schema(), path());
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::notAStore);
    }
}

namespace {

// Runs SQL on a store file as another program would, with SQLite alone.
::testing::AssertionResult runSql(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << (error ? error : "?");
    sqlite3_free(error);
    return failure;
}

} // namespace

// A newer version of the program added a column, a table and a row, and raised the schema
// version. This build neither reads nor changes such a store: not its file, not its log, and it
// leaves no log or shared-memory file of its own beside it, whether the newer version closed
// the store or left its last changes in the log.
TEST_F(StoreTest, AStoreOfANewerSchemaVersionIsRefusedAndLeftExactlyAsItWas)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed by the newer version" : "its changes still in the log");
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        {
            auto container = open();
            container->mainContext().insert(record(QStringLiteral("saved before")));
            container->mainContext().save();
        }
        sqlite3* newer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &newer), SQLITE_OK);
        ASSERT_TRUE(runSql(newer, "PRAGMA wal_autocheckpoint = 0;"
                                  "ALTER TABLE \"SampleRecord\" ADD COLUMN \"colour\" TEXT;"
                                  "CREATE TABLE \"Board\" (\"_pk\" INTEGER PRIMARY KEY, \"name\" TEXT);"
                                  "INSERT INTO \"Board\" (\"name\") VALUES ('made by the newer version');"
                                  "PRAGMA user_version = 1000001;"));
        if (closed) {
            sqlite3_close(newer);
            newer = nullptr;
            ASSERT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
        }
        const QByteArray digest = fileDigest(path());
        const QByteArray logDigest = fileDigest(path() + QStringLiteral("-wal"));
        const QDateTime modified = QFileInfo(path()).lastModified();
        try {
            platform::ModelContainer container(schema(), path());
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::newerVersion) << error.message().toStdString();
        }
        EXPECT_EQ(fileDigest(path()), digest);
        EXPECT_EQ(QFileInfo(path()).lastModified(), modified);
        EXPECT_EQ(fileDigest(path() + QStringLiteral("-wal")), logDigest);
        if (closed) {
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(QFile::exists(path() + QLatin1String(suffix))) << suffix;
        }
        sqlite3_close(newer);
    }
}

// Through a symbolic link the store would take over another program's database: its tables,
// WAL mode and file mode. A link at any of the store's files is refused before anything changes.
TEST_F(StoreTest, SymbolicLinksAtTheStoreFilesAreRefusedAndTheirTargetsLeftAlone)
{
    const QString foreign = dir.filePath(QStringLiteral("other-program.sqlite"));
    {
        platform::ModelContainer other(platform::Schema::of<SampleNote>({1, 0, 0}), foreign);
    }
    ASSERT_TRUE(QFile::setPermissions(foreign, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFileDevice::Permissions permissions = QFileInfo(foreign).permissions();
    const QByteArray digest = fileDigest(foreign);
    const QString nowhere = dir.filePath(QStringLiteral("nowhere"));

    const std::pair<const char*, QString> links[] = {
        {"", foreign}, {"-wal", foreign}, {"-shm", foreign}, {"", nowhere},
    };
    for (const auto& [suffix, target] : links) {
        SCOPED_TRACE(std::string("link at store") + suffix + " to " + target.toStdString());
        for (const char* file : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(file));
        ASSERT_TRUE(QFile::link(target, path() + QLatin1String(suffix)));
        try {
            platform::ModelContainer container(schema(), path());
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::open);
        }
        EXPECT_EQ(fileDigest(foreign), digest);
        EXPECT_EQ(QFileInfo(foreign).permissions(), permissions);
        EXPECT_FALSE(QFile::exists(foreign + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(nowhere));
    }

    // A link further up the path (a home or data folder kept on another disk) is fine.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("linked"))));
    platform::ModelContainer throughLinkedFolder(schema(), dir.filePath(QStringLiteral("linked/s.store")));
    throughLinkedFolder.mainContext().insert(record(QStringLiteral("kept")));
    throughLinkedFolder.mainContext().save();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("real/s.store"))).isFile());
}

namespace {

struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child startChild(const QString& store, const QString& prefix)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const QByteArray program = QByteArrayLiteral(OBJECT_STORE_CRASH_CHILD);
    const QByteArray storeArg = QFile::encodeName(store);
    const QByteArray prefixArg = prefix.toUtf8();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const char* args[] = {program.constData(), storeArg.constData(), prefixArg.constData(), nullptr};
        ::execv(args[0], const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Reads until the child has reported its first save (or gives up after `timeoutMs`).
QByteArray readFirstLine(int fd, int timeoutMs)
{
    QByteArray data;
    char buffer[4096];
    while (!data.contains('\n')) {
        pollfd poll{fd, POLLIN, 0};
        if (::poll(&poll, 1, timeoutMs) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

QString readAll(int fd, QByteArray data = {})
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return QString::fromUtf8(data);
}

} // namespace

// Killing the process at random moments while it saves never leaves a store that cannot be
// opened, and every save it reported as done is there.
// A dozen runs in `make test`; the soak (ctest -L soak) kills hundreds.
TEST_F(StoreTest, KilledWhileSavingStoreOpensWithEveryReportedSave)
{
    std::mt19937 random(20261214);
    QSet<QString> reported;
    const int runs = testsupport::soaking() ? 300 : 12;
    int killedMidLoop = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        Child child = startChild(path(), QStringLiteral("r%1").arg(run));
        ASSERT_GT(child.pid, 0);
        // Some runs die while opening or creating the store, the others at a random moment of
        // their save loop.
        QByteArray early;
        if (run % 6 == 0)
            ::usleep(useconds_t(random() % 100'000));
        else {
            early = readFirstLine(child.output, testsupport::kPatienceMs);
            ::usleep(useconds_t(random() % 50'000));
            ++killedMidLoop;
        }
        ::kill(child.pid, SIGKILL);
        const QString output = readAll(child.output, early);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
        // Only complete lines count: a line is written after its save returned.
        QStringList lines = output.split(QLatin1Char('\n'));
        lines.removeLast();
        for (const QString& line : lines)
            for (const QString& title : line.split(QLatin1Char(' ')))
                reported.insert(title);

        auto container = open();
        const QList<QString> titles(reported.begin(), reported.end());
        ASSERT_EQ(container->mainContext().fetchCount<SampleRecord>({.predicate = F::title.isIn(titles)}), titles.size())
            << "a reported save is missing";
    }
    EXPECT_GE(reported.size(), killedMidLoop);  // every run killed mid-loop had reported at least one save
}

// A save commits without waiting for the disk: the store's writer thread flushes the log and
// copies it into the store file. With that thread held, saves still return and their rows are
// read back at once, while the store file alone lacks them; the wait on the way out finds them
// all there once the thread goes on.
TEST_F(StoreTest, SavesLeaveTheDiskFlushToTheWriterThread)
{
    std::atomic<bool> holdWriter{false};
    QSemaphore writerHeld;
    QSemaphore releaseWriter;
    std::atomic<bool> flushedOnMainThread{false};
    QThread* const mainThread = QThread::currentThread();
    auto container = open({.beforeLogSync = [&] {
        if (QThread::currentThread() == mainThread)
            flushedOnMainThread = true;
        if (holdWriter) {
            writerHeld.release();
            releaseWriter.acquire();
        }
    }});
    auto& context = container->mainContext();
    const QString copy = otherDir.filePath(QStringLiteral("alone.store"));
    const auto titlesInStoreFileAlone = [&] { return testsupport::columnInStoreFileAlone(path(), copy, "SampleRecord", "title"); };

    context.insert(record(QStringLiteral("a first")));
    context.save();
    ASSERT_TRUE(container->waitForWrites(testsupport::kPatienceMs));
    EXPECT_EQ(titlesInStoreFileAlone(), QList<QString>{QStringLiteral("a first")});

    holdWriter = true;
    for (const QString& title : {QStringLiteral("b second"), QStringLiteral("c third")}) {
        context.insert(record(title));
        context.save();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return writerHeld.available() > 0; }));
    EXPECT_EQ(context.fetchCount<SampleRecord>({.includePendingChanges = false}), 3);
    EXPECT_EQ(titlesInStoreFileAlone(), QList<QString>{QStringLiteral("a first")});
    EXPECT_FALSE(container->waitForWrites(0));

    holdWriter = false;
    releaseWriter.release();
    ASSERT_TRUE(container->waitForWrites(testsupport::kPatienceMs));
    EXPECT_EQ(titlesInStoreFileAlone(),
              (QList<QString>{QStringLiteral("a first"), QStringLiteral("b second"), QStringLiteral("c third")}));
    EXPECT_FALSE(flushedOnMainThread);
}

// Between copies into the store file the writer thread only flushes the log: a save is durable in
// the log, and the store file takes the log's pages once the log has grown (or on the way out),
// each page once however many saves changed it.
TEST_F(StoreTest, TheStoreFileTakesTheLogOnceItHasGrown)
{
    std::atomic<int> syncs{0};
    auto container = open({.beforeLogSync = [&] { ++syncs; }});
    auto& context = container->mainContext();
    const QString copy = otherDir.filePath(QStringLiteral("alone.store"));
    const auto titlesInStoreFileAlone = [&] { return testsupport::columnInStoreFileAlone(path(), copy, "SampleRecord", "title"); };

    // The second save's sync starts once the first one ended.
    for (const QString& title : {QStringLiteral("a first"), QStringLiteral("b second")}) {
        const int before = syncs;
        context.insert(record(title));
        context.save();
        ASSERT_TRUE(testsupport::waitUntil([&] { return syncs > before; }));
    }
    EXPECT_EQ(titlesInStoreFileAlone(), QList<QString>{});

    // Each save of a 40 KB title adds about ten pages to the log.
    const QString large(40'000, u'x');
    for (int i = 0; i < 150; ++i) {
        context.insert(record(large + QString::number(i)));
        context.save();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return titlesInStoreFileAlone().contains(QStringLiteral("a first")); }));
    EXPECT_EQ(context.fetchCount<SampleRecord>({}), 152);
}

TEST_F(StoreTest, AGrownLogIsCutBackOnceCopiedInAndEmptiedBeforeQuitting)
{
    const QString log = path() + QStringLiteral("-wal");
    constexpr qint64 limit = 4 * 1024 * 1024;
    // The writer's first sync waits until the test has seen the log grown.
    QSemaphore seen;
    std::atomic<bool> first{true};
    auto container = open({.beforeLogSync = [&] {
        if (first.exchange(false))
            seen.acquire();
    }});
    auto& context = container->mainContext();
    // One save far larger than the log keeps, as a migration makes.
    constexpr int records = 1100;
    for (int i = 0; i < records; ++i) {
        auto large = record(QStringLiteral("large %1").arg(i));
        large->setPayload(QByteArray(64 * 1024, char('a' + i % 26)));
        context.insert(large);
    }
    context.save();
    EXPECT_GT(QFileInfo(log).size(), 16 * limit);
    seen.release();

    // Once the writer has copied it into the store file, the log is cut back without waiting for
    // another commit (after a migration none may come for the rest of the session).
    EXPECT_TRUE(testsupport::waitUntil([&] { return QFileInfo(log).size() <= limit; }))
        << "the log stayed at " << QFileInfo(log).size() << " bytes";

    // The wait before quitting leaves the store file alone, with everything in it.
    ASSERT_TRUE(container->waitForWrites(30'000));
    EXPECT_EQ(QFileInfo(log).size(), 0);
    container.reset();
    EXPECT_EQ(savedTitles().size(), records);
}
