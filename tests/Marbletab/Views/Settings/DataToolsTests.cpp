// The data tools: export then import through the section, with the real export service on a
// temporary store; an import that outlives the section that started it; Cancel; refused files and
// the messages; the link-preview cache.
#include "SettingsTestSupport.h"
#include "TempAppStore.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryImport.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Settings/DataToolsSection.h"
#include "Marbletab/Views/Settings/ResultBanner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace settingstest;
using Outcome = HistoryImport::Outcome;

namespace {

// The export service over a temporary store, writing into its own folder, and the importer over it.
struct World {
    // The order of these members matters. The container is opened from the store, both managers
    // take its context and the address of the recovery object, and the export manager calls back
    // into both managers. Members are destroyed in reverse, so each goes before what it points to.
    TempStore store;
    std::unique_ptr<platform::ModelContainer> container = store.open();
    PersistenceSaveRecovery recovery{{}, [](platform::ModelContext&) {}};
    StorageManager history{&container->mainContext(), &recovery};
    SnippetManager library{&container->mainContext(), &recovery};
    QTemporaryDir exports;
    // The stores are handed over as functions that return references to the members above. The
    // last argument is the largest file an import accepts, 1,048,576 bytes, which the test of
    // refused files exceeds by one.
    ExportImportManager manager{exports.path(),
                                {.historyStore = [this]() -> StorageManager& { return history; },
                                 .libraryStore = [this]() -> SnippetManager& { return library; },
                                 .currentStatistics = {}},
                                1024 * 1024};
    // Counts calls of the importer's reloadHistory, so a test can tell a merge that asked for a
    // reload from a file refused before it.
    int reloads = 0;

    int itemCount() { return container->mainContext().fetchCount<ClipboardItem>(); }

    DataTools::Dependencies tools()
    {
        DataTools::Dependencies d;
        // Joins the history store and the export service into the single call the section makes:
        // either the written path with the number of items, or no value and the error text. It
        // captures this World, which must therefore outlive the sections that use it.
        d.writeExport = [this]() -> std::pair<std::optional<DataTools::Written>, QString> {
            const auto items = history.loadItems().value_or(ExportImportManager::Items{});
            const auto result = manager.exportClipboardHistory(items, ExportFormat::json, true, false);
            if (!result.value)
                return {std::nullopt, result.error};
            return {DataTools::Written{*result.value, qsizetype(items.size())}, QString()};
        };
        return d;
    }

    // One record a slice, so that an import spans many turns of the event loop.
    std::unique_ptr<HistoryImport> importer()
    {
        // The file is read through the manager and merged through it too, with background work on
        // Qt's global thread pool. A slice budget of zero leaves no time for a second record, and
        // that gives the tests moments between records in which to look at progress, drop a
        // section or cancel.
        return std::make_unique<HistoryImport>(HistoryImport::Dependencies{
            .readExport = [this](const QString& path) {
                auto result = manager.importClipboardHistory(path);
                return std::make_pair(std::move(result.value), result.error);
            },
            .runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); },
            .beginMerge = [this](ClipboardExport data) { return manager.beginMerge(std::move(data)); },
            .reloadHistory = [this] { ++reloads; },
            .sliceBudget = std::chrono::milliseconds(0),
            .saveRetryDelay = std::chrono::milliseconds(100),
        });
    }

    QString exportFile(int count)
    {
        // These items are written to the file but never inserted into the context, so the store
        // stays empty and importing the file adds each of them. A failed export gives an empty
        // path.
        ExportImportManager::Items items;
        for (int i = 0; i < count; ++i)
            items.push_back(makeItem(QStringLiteral("imported %1").arg(i)));
        return manager.exportAs(ExportFormat::json, items, QStringLiteral("file")).value.value_or(QString());
    }
};

bool showsProgress(const DataToolsSection& section)
{
    // The tests never show the section in a window, so isVisible() would be false throughout.
    // isVisibleTo() asks whether the row would show if the section did.
    return section.importProgressRow()->isVisibleTo(&section);
}

} // namespace

TEST(DataTools, AnExportNamesItsFileAndImportingItBackAddsNothing)
{
    World world;
    for (const char* text : {"first copy", "second copy\nwith two lines"})
        world.container->mainContext().insert(makeItem(QString::fromUtf8(text)));
    ASSERT_TRUE(world.history.flush());

    Fixture fixture;
    // The tools and the importer are put into the fixture before panes() is called, so that the
    // section's dependencies include them.
    fixture.tools = world.tools();
    fixture.importer = world.importer();
    DataToolsSection::Dependencies deps = fixture.panes().general.dataTools;
    DataToolsSection section(deps, fixture.router);
    EXPECT_FALSE(showsProgress(section));

    section.exportButton()->click();
    ResultBanner* banner = section.banner();
    ASSERT_TRUE(banner->isVisibleTo(&section));
    EXPECT_TRUE(banner->succeeded());
    const QString prefix = QStringLiteral("Exported 2 items to ");
    ASSERT_TRUE(banner->text().startsWith(prefix)) << banner->text().toStdString();
    // What follows the prefix is the path of the file. The test checks its folder and name here,
    // and then imports this same file.
    const QString written = banner->text().mid(prefix.size());
    EXPECT_TRUE(written.startsWith(world.exports.path() + QStringLiteral("/Tovan_Export_")));
    EXPECT_TRUE(written.endsWith(QStringLiteral(".json")));
    EXPECT_TRUE(QFile::exists(written));

    // Cancelling the chooser leaves the banner as it was.
    section.importButton()->click();
    EXPECT_FALSE(fixture.importer->isRunning());
    EXPECT_TRUE(banner->text().startsWith(prefix));

    fixture.chosenFile = written;
    DataToolsSection importing(fixture.panes().general.dataTools, fixture.router);
    importing.importButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !fixture.importer->isRunning(); }));
    // Both records carry the ids of items already in the store, so they are counted as skipped and
    // no row is added. The import still counts as a success.
    EXPECT_EQ(importing.banner()->text(), QStringLiteral("Imported 0 items; 2 were already in the history."));
    EXPECT_TRUE(importing.banner()->succeeded());
    EXPECT_EQ(world.itemCount(), 2) << "one row per id";
    // The reload is waited for on its own, because it need not have happened by the time the
    // importer stops running.
    EXPECT_TRUE(waitUntil([&] { return world.reloads == 1; }));
}

// The tab switches while the chooser is open, and again while the file comes in: the import goes
// on, each section built meanwhile shows its progress, and the first one built after it ended
// unseen shows the result.
TEST(DataTools, TheImportOutlivesTheSectionsThatShowIt)
{
    World world;
    Fixture fixture;
    fixture.importer = world.importer();
    // Holds the chooser's answer back in fixture.pendingChoice, so the section can be destroyed
    // while the chooser is still open.
    fixture.deferChoice = true;
    auto section = std::make_unique<DataToolsSection>(fixture.panes().general.dataTools, fixture.router);
    section->importButton()->click();
    ASSERT_TRUE(fixture.pendingChoice);
    section.reset();

    // The section that opened the chooser is gone by now. Its callback has to start the import
    // without touching that section, or this call would use a destroyed object.
    fixture.pendingChoice(world.exportFile(25));
    // This section did not start the import, so the progress it shows must come from the importer,
    // which the fixture keeps.
    section = std::make_unique<DataToolsSection>(fixture.panes().general.dataTools, fixture.router);
    EXPECT_TRUE(showsProgress(*section));
    EXPECT_FALSE(section->importButton()->isEnabled()) << "one import at a time";
    // The caption and the bar are checked after at least one record is in. With one record a
    // slice, the wait can end long before the 25th.
    ASSERT_TRUE(waitUntil([&] { return fixture.importer->progress().processedRecords > 0; }));
    EXPECT_TRUE(section->importProgressCaption()->text().startsWith(QStringLiteral("Importing ")))
        << section->importProgressCaption()->text().toStdString();
    EXPECT_TRUE(section->importProgressCaption()->text().endsWith(QStringLiteral(" of 25 items…")));
    EXPECT_GT(section->importProgressBar()->value(), 0);
    EXPECT_TRUE(section->cancelImportButton()->isEnabled());
    // Dropped a second time, so that the import ends with no section to tell. The importer has to
    // keep the result until one asks for it.
    section.reset();

    ASSERT_TRUE(waitUntil([&] { return !fixture.importer->isRunning(); }));
    EXPECT_EQ(world.itemCount(), 25);
    section = std::make_unique<DataToolsSection>(fixture.panes().general.dataTools, fixture.router);
    EXPECT_FALSE(showsProgress(*section));
    EXPECT_TRUE(section->importButton()->isEnabled());
    EXPECT_EQ(section->banner()->text(), QStringLiteral("Imported 25 items."));
    // The section above has already taken the result, so one built after it starts without a
    // banner even though that section still exists.
    DataToolsSection later(fixture.panes().general.dataTools, fixture.router);
    EXPECT_FALSE(later.banner()->isVisibleTo(&later)) << "a result is told once";
}

TEST(DataTools, CancelStopsTheImportAndSaysWhatCameIn)
{
    World world;
    Fixture fixture;
    fixture.importer = world.importer();
    fixture.chosenFile = world.exportFile(40);
    DataToolsSection section(fixture.panes().general.dataTools, fixture.router);
    section.importButton()->click();
    // Waits for some progress, so that the cancel falls in the middle: at least 5 of the 40
    // records are in and many are still to come.
    ASSERT_TRUE(waitUntil([&] { return fixture.importer->progress().processedRecords >= 5; }));
    section.cancelImportButton()->click();
    // No waiting here: the click must have stopped the import by the time it returns.
    EXPECT_FALSE(fixture.importer->isRunning());
    EXPECT_FALSE(showsProgress(section));
    // More than five records may have come in before the wait noticed, so the exact number is read
    // from the store and the banner must name the same one. What was merged before the cancel
    // stays.
    const int count = world.itemCount();
    EXPECT_GE(count, 5);
    EXPECT_LT(count, 40);
    EXPECT_EQ(section.banner()->text(), QStringLiteral("Import cancelled. Imported %1 items.").arg(count));
    EXPECT_FALSE(section.banner()->succeeded());
}

TEST(DataTools, RefusedFilesAreNamedWithTheirReasonAndChangeNothing)
{
    World world;
    Fixture fixture;
    fixture.importer = world.importer();
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // Opening a pipe for reading can block until something opens it for writing, and nothing here
    // does. The importer has to see that it is not a regular file and refuse it, or the test would
    // hang.
    const QString fifo = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Some of these messages end in detail from the parser or the system, so the banner is
    // compared by its beginning. The large file holds 1,048,577 blanks, one byte over the limit,
    // and is refused for its size before its content matters.
    const std::vector<std::pair<QString, QString>> cases{
        {file("notes.json", "{\"hello\": 1}"), QStringLiteral("Import failed: The file is not a valid Tovan export: ")},
        {file("garbage.json", "not json"), QStringLiteral("Import failed: The file is not a valid Tovan export: ")},
        {file("huge.json", QByteArray(1024 * 1024 + 1, ' ')),
         QStringLiteral("Import failed: The file is too large to import (1048577 bytes; at most 1048576 bytes).")},
        {fifo, QStringLiteral("Import failed: Could not read ") + fifo + QStringLiteral(": it is not a regular file.")},
        {dir.filePath(QStringLiteral("missing.json")), QStringLiteral("Import failed: Could not read ")},
    };
    for (const auto& [path, message] : cases) {
        fixture.chosenFile = path;
        // A new section for each file, so a banner left by the previous case cannot pass for this
        // one's.
        DataToolsSection section(fixture.panes().general.dataTools, fixture.router);
        section.presentImportPanel();
        ASSERT_TRUE(waitUntil([&] { return !fixture.importer->isRunning(); }));
        EXPECT_TRUE(section.banner()->text().startsWith(message)) << section.banner()->text().toStdString();
        EXPECT_FALSE(section.banner()->succeeded());
    }
    EXPECT_EQ(world.itemCount(), 0);
    EXPECT_EQ(world.reloads, 0) << "nothing merged, nothing reloaded";
}

TEST(DataTools, ImportWordsCountWhatCameInAndWhatWasSkipped)
{
    using Kind = Outcome::Kind;
    // Fields not named keep their defaults. With nothing skipped the second clause is left out,
    // and one skipped item takes "was" where two take "were". A cancelled import counts as no
    // success even with 12 items in, and neither does a finished one that could not be saved,
    // whose text replaces the counts.
    const std::vector<std::pair<Outcome, DataTools::Banner>> banners{
        {{.kind = Kind::finished}, {QStringLiteral("Imported 0 items."), true}},
        {{.kind = Kind::finished, .imported = 1}, {QStringLiteral("Imported 1 item."), true}},
        {{.kind = Kind::finished, .imported = 3, .skipped = 1},
         {QStringLiteral("Imported 3 items; 1 was already in the history."), true}},
        {{.kind = Kind::cancelled, .imported = 12, .skipped = 2},
         {QStringLiteral("Import cancelled. Imported 12 items; 2 were already in the history."), false}},
        {{.kind = Kind::failed, .error = QStringLiteral("Could not read /x/a.json: No such file or directory")},
         {QStringLiteral("Import failed: Could not read /x/a.json: No such file or directory"), false}},
        {{.kind = Kind::finished, .imported = 3, .saved = false},
         {QStringLiteral("Import is in memory but not fully saved. Keep Tovan open and use Retry in the save alert; "
                         "don’t import the file again."),
          false}},
    };
    for (const auto& [outcome, banner] : banners)
        EXPECT_EQ(DataTools::importBanner(outcome), banner) << banner.text.toStdString();

    using Phase = HistoryImport::Phase;
    // The caption counts items, not records: with 7 of 9 records done and 8 items in the file, it
    // reads "7 of 8". A cancel under way takes the place of the phase's own text.
    const std::vector<std::pair<HistoryImport::Progress, QString>> lines{
        {{.phase = Phase::reading}, QStringLiteral("Reading the file…")},
        {{.phase = Phase::reading, .cancelling = true}, QStringLiteral("Cancelling…")},
        {{.phase = Phase::importing, .processedRecords = 7, .records = 9, .processedItems = 7, .items = 8},
         QStringLiteral("Importing 7 of 8 items…")},
        {{.phase = Phase::importing, .items = 1}, QStringLiteral("Importing 0 of 1 item…")},
        {{.phase = Phase::waitingToSave}, QStringLiteral("Waiting until the history can be saved…")},
    };
    for (const auto& [progress, line] : lines)
        EXPECT_EQ(DataTools::progressText(progress), line);
    EXPECT_EQ(DataTools::exportedMessage({QStringLiteral("/x/a.json"), 1}), QStringLiteral("Exported 1 item to /x/a.json"));
}

TEST(DataTools, ClearingTheLinkPreviewCacheEmptiesItAndTheCountFollows)
{
    Fixture fixture;
    LinkPreviewManager::Dependencies linkDeps;
    linkDeps.defaults = &fixture.defaults;
    // Answers at once with the host as title, so no network is used. The two addresses below have
    // different hosts and make two cache entries.
    linkDeps.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
        LinkMetadataFetcher::Metadata metadata;
        metadata.title = url.host();
        metadata.originalURL = url;
        completion({metadata, std::nullopt});
    };
    LinkPreviewManager previews(linkDeps);
    previews.fetchMetadata(QStringLiteral("https://a.example/"), [](std::optional<LinkMetadata>) {});
    previews.fetchMetadata(QStringLiteral("https://b.example/"), [](std::optional<LinkMetadata>) {});
    // Both entries must be in the cache before the section is built, since its caption is read
    // right after that.
    ASSERT_TRUE(waitUntil([&] { return previews.cache().size() == 2; }));

    DataToolsSection::Dependencies deps = fixture.panes().general.dataTools;
    deps.linkPreviews = &previews;
    DataToolsSection section(deps, fixture.router);
    EXPECT_EQ(section.cacheCaption()->text(), QStringLiteral("Cached 2 link previews"));
    section.clearCacheButton()->click();
    EXPECT_TRUE(previews.cache().isEmpty());
    EXPECT_EQ(section.cacheCaption()->text(), QStringLiteral("Cached 0 link previews"));
}

TEST(DataTools, TheStatisticsTotalsFollowTheCountsAndResetAtOnce)
{
    Fixture fixture;
    // The clock comes from the fixture, and the time zone and the first day of the week are fixed,
    // so the totals do not depend on the machine's settings or the day of the run.
    AnalyticsManager analytics({
        .settings = &fixture.defaults,
        .now = [&] { return fixture.now; },
        .timeZone = [] { return QTimeZone::utc(); },
        .firstDayOfWeek = [] { return Qt::Monday; },
    });
    DataToolsSection::Dependencies deps = fixture.panes().general.dataTools;
    deps.analytics = &analytics;
    DataToolsSection section(deps, fixture.router);
    // Recorded after the section was built, so the captions must follow the counts while it is
    // open. One copy and two searches keep the two totals apart.
    analytics.recordClipboard(ClipboardItem(QUuid::createUuid(), QStringLiteral("copied"), ContentType::text, fixture.now));
    analytics.recordSearch();
    analytics.recordSearch();
    EXPECT_EQ(section.totalsCaption()->text(), QStringLiteral("Total Clipboards: 1"));
    EXPECT_EQ(section.searchesCaption()->text(), QStringLiteral("Searches: 2"));

    section.resetStatisticsButton()->click();
    // Compared with a freshly made value, so the reset is checked on the statistics as a whole and
    // not just on the two totals shown.
    EXPECT_EQ(analytics.statistics(), ClipboardStatistics());
    EXPECT_EQ(section.totalsCaption()->text(), QStringLiteral("Total Clipboards: 0"));
    EXPECT_EQ(section.searchesCaption()->text(), QStringLiteral("Searches: 0"));

    // Without statistics the section is not offered.
    deps.analytics = nullptr;
    // With no analytics the button is not created at all, so the accessor gives null; code that
    // uses it has to allow for that.
    DataToolsSection without(deps, fixture.router);
    EXPECT_EQ(without.resetStatisticsButton(), nullptr);
}

TEST(DataTools, ExportIsRefusedWhileDemoModeShowsItsData)
{
    World world;
    // A real item is saved first, so there is something to export and an empty history cannot be
    // the reason for the refusal.
    world.container->mainContext().insert(makeItem(QStringLiteral("a real copy")));
    ASSERT_TRUE(world.history.flush());
    Fixture fixture;
    fixture.tools = world.tools();
    // Added on top of the working export tools. The empty folder at the end then shows that the
    // section refused before writing, not that the export had nowhere to go.
    fixture.tools.isDemoActive = [] { return true; };
    DataToolsSection section(fixture.panes().general.dataTools, fixture.router);

    section.exportButton()->click();
    EXPECT_FALSE(section.banner()->succeeded());
    EXPECT_EQ(section.banner()->text(),
              QStringLiteral("Export isn’t available in demo mode. Stop Demo Mode to export your history."));
    EXPECT_TRUE(QDir(world.exports.path()).isEmpty()) << "nothing written";
}
