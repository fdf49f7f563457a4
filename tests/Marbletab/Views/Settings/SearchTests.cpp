// The settings search: which entries a query finds, how their titles are marked, and what the
// sidebar lists.
#include "Marbletab/Views/Settings/SettingsSearchHighlight.h"
#include "Marbletab/Views/Settings/SettingsSearchIndex.h"
#include "Marbletab/Views/Settings/SettingsSidebarModel.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Feeds literal queries to the search index, the title highlighter and the sidebar model, and
// compares what comes back with ids, ranges, markup and texts spelled out in the tests. No widget
// or settings store is built: the inputs are plain arguments. ids() reduces entries to their ids
// in order, so one comparison covers both which entries were found and how they are ranked. The
// sidebar test adds two inputs to the query, the tabs on offer and a predicate that says which
// entries can be reached.
QStringList ids(const QList<SettingsIndexEntry>& entries)
{
    QStringList list;
    for (const SettingsIndexEntry& e : entries)
        list << e.id;
    return list;
}

// Switches the reachability filter off for sidebar cases that are only about the query.
const auto reachesAll = [](const SettingsIndexEntry&) { return true; };

} // namespace

TEST(SettingsSearch, TheIndexHasUniqueAnchorsAndGroupsTheHiddenControls)
{
    const QList<SettingsIndexEntry>& entries = SettingsSearchIndex::staticEntries();
    QSet<QString> seen;
    // Ids have to be unique across both lists together, so the static and keyboard entries share
    // one `seen` set.
    for (const SettingsIndexEntry& e : entries + SettingsSearchIndex::keyboardEntries()) {
        EXPECT_FALSE(seen.contains(e.id)) << e.id.toStdString();
        seen.insert(e.id);
    }
    // Gives nullopt for an entry outside any group and also for an id the static list does not
    // hold.
    const auto group = [&](const char* id) {
        for (const SettingsIndexEntry& e : entries)
            if (e.id == QLatin1String(id))
                return e.disclosureGroup();
        return std::optional<SettingsDisclosureGroup>();
    };
    // Comparing an optional with a plain group fails when the optional is empty, so these four
    // lines also prove that their ids exist.
    EXPECT_EQ(group("advanced.importHistory"), SettingsDisclosureGroup::dataMaintenance);
    EXPECT_EQ(group("advanced.exportHistory"), SettingsDisclosureGroup::dataMaintenance);
    EXPECT_EQ(group("demo.appearance"), SettingsDisclosureGroup::demoScreenshots);
    EXPECT_EQ(group("general.showTabs"), SettingsDisclosureGroup::visibleControls);
    EXPECT_EQ(group("advanced.clipboardRules"), std::nullopt);
    EXPECT_EQ(group("general.allowQuit"), std::nullopt);
}

TEST(SettingsSearch, QueriesMatchTitlesThenKeywordsIgnoringCaseAndAccents)
{
    struct Case {
        QString query;
        QStringList first; // the leading hits, in index order
        qsizetype count;
    };
    // Blank queries find nothing rather than the whole index, and padding around "notif" is
    // ignored. "cmd q" has to be a keyword hit: the highlight test below pairs it with the title
    // "Allow quit", where there is nothing to mark.
    const std::vector<Case> cases{
        {QString(), {}, 0},
        {QStringLiteral("   "), {}, 0},
        {QStringLiteral("PASS"), {QStringLiteral("privacy.blockPasswords"), QStringLiteral("advanced.clipboardRules")}, 2},
        {QStringLiteral("cmd q"), {QStringLiteral("general.allowQuit")}, 1},
        {QStringLiteral("  notif  "), {QStringLiteral("general.showNotifications")}, 1},
        {QStringLiteral("NOTÍFICATIONS"), {QStringLiteral("general.showNotifications")}, 1},
        {QStringLiteral("backup"), {QStringLiteral("advanced.importHistory"), QStringLiteral("advanced.exportHistory")}, 2},
        {QStringLiteral("zzz no such setting"), {}, 0},
    };
    for (const Case& c : cases) {
        const QStringList hits = ids(SettingsSearchIndex::results(c.query));
        EXPECT_EQ(hits.size(), c.count) << c.query.toStdString() << ": " << hits.join(u',').toStdString();
        // mid() clamps to the list, so too few hits fail the comparison instead of reading past
        // the end. With an empty `first` it compares two empty lists, and the count above does the
        // checking.
        EXPECT_EQ(hits.mid(0, c.first.size()), c.first) << c.query.toStdString();
    }
}

TEST(SettingsSearch, KeyboardActionsAreFoundButNotTheQuickPasteRows)
{
    const QList<SettingsIndexEntry> hits = SettingsSearchIndex::results(QStringLiteral("shortcut"));
    // The global hot key and the reset of every shortcut first, then the overlay's actions.
    ASSERT_EQ(hits.size(), 30);
    // The ASSERT has ended the test unless there are exactly 30 hits, which keeps these accesses
    // in bounds. An added or removed action that "shortcut" finds changes that number.
    EXPECT_EQ(hits[0].id, QStringLiteral("kbd.globalHotkey"));
    EXPECT_EQ(hits[1].id, QStringLiteral("kbd.resetAllShortcuts"));
    EXPECT_EQ(hits[2].id, QStringLiteral("kbd.filterAll"));
    EXPECT_EQ(hits.back().id, QStringLiteral("kbd.openPasteQueue"));
    for (const SettingsIndexEntry& hit : hits)
        EXPECT_EQ(hit.tab, SettingsTab::keyboard);
    // Other hits are allowed for these queries; only ids starting with kbd.pasteRow are ruled out.
    for (const QString& query : {QStringLiteral("paste row"), QStringLiteral("pasteRow"), QStringLiteral("keyboard")})
        for (const SettingsIndexEntry& hit : SettingsSearchIndex::results(query))
            EXPECT_FALSE(hit.id.startsWith(QLatin1String("kbd.pasteRow"))) << query.toStdString();
}

// The words users type for the settings they look for most: the global hot key and automatic
// pasting, found first.
TEST(SettingsSearch, TheWordsUsersTypeFindTheGlobalHotKeyAndAutoPaste)
{
    const std::pair<const char*, const char*> cases[] = {
        {"hot key", "kbd.globalHotkey"},
        {"HOTKEY", "kbd.globalHotkey"},
        {"global", "kbd.globalHotkey"},
        {"show clipboard history", "kbd.globalHotkey"},
        {"summon", "kbd.globalHotkey"},
        {"auto-paste", "kbd.autoPasteOnEnter"},
        {"autopaste", "kbd.autoPasteOnEnter"},
        {"paste automatically", "kbd.autoPasteOnEnter"},
    };
    for (const auto& [query, id] : cases) {
        const QStringList hits = ids(SettingsSearchIndex::results(QString::fromUtf8(query)));
        // front() needs a non-empty list. A miss ends the whole test here, while a wrong first hit
        // below is reported and the loop goes on.
        ASSERT_FALSE(hits.isEmpty()) << query;
        EXPECT_EQ(hits.front(), QString::fromUtf8(id)) << query << ": " << hits.join(u',').toStdString();
    }
}

TEST(SettingsSearch, TitlesMarkEveryMatchAndKeywordHitsMarkNothing)
{
    using Ranges = QList<std::pair<qsizetype, qsizetype>>;
    // A range is a start and a length: "Block " takes up positions 0 to 5, so "pass" starts at 6
    // and is 4 long.
    EXPECT_EQ(SettingsSearchHighlight::ranges(QStringLiteral("PASS"), QStringLiteral("Block password fields")),
              (Ranges{{6, 4}}));
    EXPECT_EQ(SettingsSearchHighlight::ranges(QStringLiteral("cmd q"), QStringLiteral("Allow quit")), Ranges{});
    // The query is trimmed to "o" first. In "Show toolbar" it stands at 2, 6 and 7, and the two
    // neighbours stay separate ranges instead of merging into {6, 2}.
    EXPECT_EQ(SettingsSearchHighlight::ranges(QStringLiteral(" o "), QStringLiteral("Show toolbar")),
              (Ranges{{2, 1}, {6, 1}, {7, 1}}));
    // Marked text is escaped; the mark is bold on the accent at a quarter opacity.
    const QString html = SettingsSearchHighlight::html(QStringLiteral("a"), QStringLiteral("<a&b>"), QColor(10, 20, 30));
    // The "a" inside &amp; stays unmarked: matches belong to the raw title, not to its escaped
    // form.
    EXPECT_EQ(html, QStringLiteral("&lt;<b><span style=\"background-color: rgba(10, 20, 30, 0.25)\">a</span></b>&amp;b&gt;"));
}

TEST(SettingsSidebar, BlankQueriesListTheTabsAndMissesSayWhatWasTyped)
{
    const std::vector<SettingsTab> offered{SettingsTab::general, SettingsTab::about};
    const SettingsSidebarModel blank = SettingsSidebarModel::make(QStringLiteral("  "), offered, reachesAll);
    EXPECT_EQ(blank.mode, SettingsSidebarModel::Mode::tabs);
    EXPECT_EQ(blank.tabs, offered);

    const SettingsSidebarModel miss = SettingsSidebarModel::make(QStringLiteral(" xyzzy "), offered, reachesAll);
    EXPECT_EQ(miss.mode, SettingsSidebarModel::Mode::noResults);
    // The message quotes the query as typed, with the outer spaces that the search itself ignores.
    EXPECT_EQ(miss.noResultsText, QStringLiteral("No results for “ xyzzy ”"));

    // Hits that lead to no control on screen are not offered; none left reads as no results.
    const auto onlyGeneral = [](const SettingsIndexEntry& e) { return e.tab == SettingsTab::general; };
    const SettingsSidebarModel hits = SettingsSidebarModel::make(QStringLiteral("sticky"), offered, onlyGeneral);
    EXPECT_EQ(hits.mode, SettingsSidebarModel::Mode::noResults);
    const SettingsSidebarModel some = SettingsSidebarModel::make(QStringLiteral("automatic"), offered, onlyGeneral);
    EXPECT_EQ(some.mode, SettingsSidebarModel::Mode::hits);
    EXPECT_EQ(ids(some.hits), QStringList{QStringLiteral("general.historyCleanupEnabled")});
}
