// The data tools: export then import through the section, with the real export service on a
// temporary store; refused files and their messages; the link-preview cache.
#include "SettingsTestSupport.h"
#include "StoreTestSupport.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Settings/DataToolsSection.h"
#include "Marbletab/Views/Settings/ResultBanner.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace settingstest;

namespace {

// The export service over a temporary store, writing into its own folder.
struct World {
    TempStore store;
    std::unique_ptr<platform::ModelContainer> container = store.open();
    PersistenceSaveRecovery recovery{{}, [](platform::ModelContext&) {}};
    StorageManager history{&container->mainContext(), &recovery};
    SnippetManager library{&container->mainContext(), &recovery};
    QTemporaryDir exports;
    ExportImportManager manager{exports.path(),
                                {.historyStore = [this]() -> StorageManager& { return history; },
                                 .libraryStore = [this]() -> SnippetManager& { return library; },
                                 .currentStatistics = {}},
                                4096};
    int reloads = 0;

    int itemCount() { return container->mainContext().fetchCount<ClipboardItem>(); }

    DataTools::Dependencies tools()
    {
        DataTools::Dependencies d;
        d.readExport = [this](const QString& path) {
            auto result = manager.importClipboardHistory(path);
            return std::make_pair(std::move(result.value), result.error);
        };
        d.merge = [this](const ClipboardExport& data) { return manager.mergeImportedData(data, true, true); };
        d.reloadHistory = [this] { ++reloads; };
        d.writeExport = [this]() -> std::pair<std::optional<DataTools::Written>, QString> {
            const auto items = history.loadItems().value_or(ExportImportManager::Items{});
            const auto result = manager.exportClipboardHistory(items, ExportFormat::json, true, false);
            if (!result.value)
                return {std::nullopt, result.error};
            return {DataTools::Written{*result.value, qsizetype(items.size())}, QString()};
        };
        return d;
    }
};

} // namespace

TEST(DataTools, AnExportNamesItsFileAndImportsBackAsTheSameItems)
{
    World world;
    for (const char* text : {"first copy", "second copy\nwith two lines"})
        world.container->mainContext().insert(makeItem(QString::fromUtf8(text)));
    ASSERT_TRUE(world.history.flush());

    Fixture fixture;
    fixture.tools = world.tools();
    DataToolsSection::Dependencies deps = fixture.panes().general.dataTools;
    DataToolsSection section(deps, fixture.router);

    section.exportButton()->click();
    ResultBanner* banner = section.banner();
    ASSERT_TRUE(banner->isVisibleTo(&section));
    EXPECT_TRUE(banner->succeeded());
    const QString prefix = QStringLiteral("Exported 2 items to ");
    ASSERT_TRUE(banner->text().startsWith(prefix)) << banner->text().toStdString();
    const QString written = banner->text().mid(prefix.size());
    EXPECT_TRUE(written.startsWith(world.exports.path() + QStringLiteral("/Tovan_Export_")));
    EXPECT_TRUE(written.endsWith(QStringLiteral(".json")));
    EXPECT_TRUE(QFile::exists(written));

    // Cancelling the chooser leaves the banner as it was.
    section.importButton()->click();
    EXPECT_TRUE(banner->text().startsWith(prefix));

    fixture.chosenFile = written;
    DataToolsSection importing(fixture.panes().general.dataTools, fixture.router);
    importing.importButton()->click();
    EXPECT_EQ(importing.banner()->text(), QStringLiteral("Imported 2 items."));
    EXPECT_TRUE(importing.banner()->succeeded());
    EXPECT_EQ(world.itemCount(), 4) << "every record is inserted again";
    EXPECT_EQ(world.reloads, 1);
}

TEST(DataTools, RefusedFilesAreNamedWithTheirReasonAndChangeNothing)
{
    World world;
    Fixture fixture;
    fixture.tools = world.tools();
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString fifo = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const std::vector<std::pair<QString, QString>> cases{
        {file("notes.json", "{\"hello\": 1}"), QStringLiteral("Import failed: The file is not a valid Tovan export: ")},
        {file("garbage.json", "not json"), QStringLiteral("Import failed: The file is not a valid Tovan export: ")},
        {file("huge.json", QByteArray(5000, ' ')), QStringLiteral("Import failed: The file is too large to import (5000 bytes; at most 4096 bytes).")},
        {fifo, QStringLiteral("Import failed: Could not read ") + fifo + QStringLiteral(": it is not a regular file.")},
        {dir.filePath(QStringLiteral("missing.json")), QStringLiteral("Import failed: Could not read ")},
    };
    for (const auto& [path, message] : cases) {
        fixture.chosenFile = path;
        DataToolsSection section(fixture.panes().general.dataTools, fixture.router);
        section.presentImportPanel();
        EXPECT_TRUE(section.banner()->text().startsWith(message)) << section.banner()->text().toStdString();
        EXPECT_FALSE(section.banner()->succeeded());
    }
    EXPECT_EQ(world.itemCount(), 0);
    EXPECT_EQ(world.reloads, 0) << "nothing merged, nothing reloaded";
}

TEST(DataTools, ImportMessagesCountTheFilesItemsAndAnUnsavedMergeSaysSo)
{
    EXPECT_EQ(DataTools::importedMessage(0), QStringLiteral("Imported 0 items."));
    EXPECT_EQ(DataTools::importedMessage(1), QStringLiteral("Imported 1 item."));
    EXPECT_EQ(DataTools::exportedMessage({QStringLiteral("/x/a.json"), 1}), QStringLiteral("Exported 1 item to /x/a.json"));

    int reloads = 0;
    DataTools tools({.readExport = [](const QString&) { return std::make_pair(std::optional<ClipboardExport>(ClipboardExport(ClipboardExport::currentVersion, QDateTime::currentDateTimeUtc(), {}, {}, {}, std::nullopt)), QString()); },
                     .merge = [](const ClipboardExport&) { return false; },
                     .reloadHistory = [&] { ++reloads; },
                     .writeExport = {}});
    const DataTools::Banner banner = tools.importFile(QStringLiteral("/x/a.json"));
    EXPECT_FALSE(banner.succeeded);
    EXPECT_EQ(banner.text, QStringLiteral("Import is in memory but not fully saved. Keep Tovan open and use Retry in the "
                                          "save alert; don’t import the file again."));
    EXPECT_EQ(reloads, 1);
}

TEST(DataTools, ClearingTheLinkPreviewCacheEmptiesItAndTheCountFollows)
{
    Fixture fixture;
    LinkPreviewManager::Dependencies linkDeps;
    linkDeps.defaults = &fixture.defaults;
    linkDeps.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
        LinkMetadataFetcher::Metadata metadata;
        metadata.title = url.host();
        metadata.originalURL = url;
        completion({metadata, std::nullopt});
    };
    LinkPreviewManager previews(linkDeps);
    previews.fetchMetadata(QStringLiteral("https://a.example/"), [](std::optional<LinkMetadata>) {});
    previews.fetchMetadata(QStringLiteral("https://b.example/"), [](std::optional<LinkMetadata>) {});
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
    AnalyticsManager analytics({
        .settings = &fixture.defaults,
        .now = [&] { return fixture.now; },
        .timeZone = [] { return QTimeZone::utc(); },
        .firstDayOfWeek = [] { return Qt::Monday; },
    });
    DataToolsSection::Dependencies deps = fixture.panes().general.dataTools;
    deps.analytics = &analytics;
    DataToolsSection section(deps, fixture.router);
    analytics.recordClipboard(ClipboardItem(QUuid::createUuid(), QStringLiteral("copied"), ContentType::text, fixture.now));
    analytics.recordSearch();
    analytics.recordSearch();
    EXPECT_EQ(section.totalsCaption()->text(), QStringLiteral("Total Clipboards: 1"));
    EXPECT_EQ(section.searchesCaption()->text(), QStringLiteral("Searches: 2"));

    section.resetStatisticsButton()->click();
    EXPECT_EQ(analytics.statistics(), ClipboardStatistics());
    EXPECT_EQ(section.totalsCaption()->text(), QStringLiteral("Total Clipboards: 0"));
    EXPECT_EQ(section.searchesCaption()->text(), QStringLiteral("Searches: 0"));

    // Without statistics the section is not offered.
    deps.analytics = nullptr;
    DataToolsSection without(deps, fixture.router);
    EXPECT_EQ(without.resetStatisticsButton(), nullptr);
}
