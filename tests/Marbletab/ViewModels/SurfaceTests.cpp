// Naming, switching, restoring and remembering surfaces; search and sort inputs.
#include "ViewModelTestSupport.h"

#include "Platform/ObjectStore/FieldValue.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using VM = ClipboardViewModel;
using Kind = VM::PersistedSurfaceKind;

namespace {

// Drives the view model through its surfaces, which are History, a group or a smart list, and
// checks what is shown, what is written to the settings and when the filters run. The set calls
// remember a choice under the three keys here, the restore calls only select, and persistedSurface
// turns the stored text back into a surface. The later tests tell two things apart:
// filteredItemsChanged counts filter runs, while the publication number moves only when new lists
// are published. Batches and hidden lists put runs off, so the order of calls and of settle
// matters there.
const QString surfaceKey = QStringLiteral("lastOpenedSurfaceID");
const QString groupKey = QStringLiteral("lastOpenedGroupID");
const QString listKey = QStringLiteral("lastOpenedSmartListID");

// One item stays loose and the other is filed into Work, which takes it out of History.
// Expectations that History holds just "loose" rest on this, so another unfiled item here would
// break them.
struct SurfaceFixture : ViewModelFixture {
    SurfaceFixture()
    {
        loose = add(QStringLiteral("loose"), ContentType::text, 1);
        filed = add(QStringLiteral("filed"), ContentType::text, 2);
        make();
        work = addGroup(QStringLiteral("Work"));
        file(filed, work->id());
        reports = addSmartList(QStringLiteral("Reports"), {});
        // The trailing true sets this list apart from Reports: it is the one currentAppList
        // returns, and its contents depend on the frontmost application.
        currentApp = addSmartList(QStringLiteral("Current App"), {}, SmartMatchMode::all, true);
    }
    // Gives nullopt for a key that was not written, which the tests tell apart from a stored text.
    std::optional<QString> stored(const QString& key) { return capture.settings->string(key); }

    ClipboardManager::ItemPtr loose, filed;
    std::shared_ptr<ClipboardCollection> work;
    std::shared_ptr<SmartList> reports, currentApp;
};

} // namespace

TEST(Surfaces, NamesTheSpecialGroupsAndLists)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    ASSERT_TRUE(vm.savedGroup());
    EXPECT_EQ(vm.savedGroup()->id(), ClipboardCollection::savedGroupID());
    // The saved group exists as well but is left out of the named groups.
    EXPECT_EQ(vm.namedGroups(), VM::CollectionList{f.work});
    EXPECT_EQ(vm.currentAppList(), f.currentApp);

    EXPECT_EQ(vm.surfaceName(), QStringLiteral("History"));
    EXPECT_EQ(contents(vm.surfaceItems()), QStringList{"loose"});
    vm.setReservoir(f.work);
    EXPECT_EQ(vm.surfaceName(), QStringLiteral("Work"));
    EXPECT_EQ(contents(vm.surfaceItems()), QStringList{"filed"});
    vm.setSmartList(f.reports);
    // A smart list is not a reservoir of its own. Choosing one drops the group, so the name and
    // the items fall back to those of History.
    EXPECT_EQ(vm.surfaceName(), QStringLiteral("History"));
    EXPECT_EQ(contents(vm.surfaceItems()), QStringList{"loose"});
}

TEST(Surfaces, SwitchingRemembersTheSurfaceAndRestoringDoesNot)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    const QString savedText = platform::uuidText(ClipboardCollection::savedGroupID());

    // Set first so that the switch below has a filter to put back to all.
    vm.setActiveFilter(OverlayFilter::images);
    vm.setReservoir(vm.savedGroup());
    EXPECT_EQ(vm.activeFilter(), OverlayFilter::all);
    EXPECT_EQ(f.stored(surfaceKey), savedText);
    // A group is written under both keys: one holds the current surface, the other the last group
    // used.
    EXPECT_EQ(f.stored(groupKey), savedText);
    EXPECT_EQ(vm.persistedSurface().kind, Kind::saved);
    EXPECT_EQ(vm.lastUsedReservoir(), vm.savedGroup());

    vm.setReservoir(nullptr);
    // Going back to History overwrites the surface key only, so the group key still names the
    // saved group.
    EXPECT_EQ(f.stored(surfaceKey), QStringLiteral("history"));
    EXPECT_EQ(vm.lastUsedReservoir(), vm.savedGroup()) << "the last group stays remembered";

    vm.setSmartList(f.currentApp);
    EXPECT_EQ(f.stored(surfaceKey), QString(QStringLiteral("smartList:") + platform::uuidText(f.currentApp->id())));
    // The Current App list is remembered as the surface but not as the last opened list, so this
    // key stays unset until Reports is chosen.
    EXPECT_EQ(f.stored(listKey), std::nullopt);
    EXPECT_EQ(vm.persistedSurface().kind, Kind::smartList);
    EXPECT_EQ(vm.persistedSurface().smartList, f.currentApp);
    EXPECT_EQ(vm.lastOpenedSmartList(), nullptr);

    vm.setSmartList(f.reports);
    EXPECT_EQ(f.stored(listKey), platform::uuidText(f.reports->id()));
    EXPECT_EQ(vm.lastOpenedSmartList(), f.reports);
    vm.setSmartList(nullptr);
    EXPECT_EQ(f.stored(surfaceKey), QStringLiteral("history"));
    // As with groups, returning to History leaves the last list remembered.
    EXPECT_EQ(f.stored(listKey), platform::uuidText(f.reports->id()));

    // Restores keep the filter and write nothing.
    vm.setActiveFilter(OverlayFilter::links);
    vm.restoreSurface(f.work);
    EXPECT_EQ(vm.selectedCollection(), f.work);
    vm.restoreSmartList(f.reports);
    EXPECT_EQ(vm.selectedSmartList(), f.reports);
    // Restoring a list clears the group restored just before, so the two are not selected
    // together.
    EXPECT_EQ(vm.selectedCollection(), nullptr);
    vm.resetSurfaceToHistory();
    EXPECT_EQ(vm.selectedSmartList(), nullptr);
    EXPECT_EQ(vm.activeFilter(), OverlayFilter::links);
    EXPECT_EQ(f.stored(surfaceKey), QStringLiteral("history"));
}

TEST(Surfaces, StoredSurfaceReadsBackOrFallsBackToHistory)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    const QString work = platform::uuidText(f.work->id());
    struct Case {
        std::optional<QString> stored;
        Kind kind;
        std::shared_ptr<ClipboardCollection> group;
        std::shared_ptr<SmartList> list;
    };
    // An id is read in either letter case but not in braces, and it must belong to an existing
    // group, or to an existing list when it follows "smartList:". Everything else reads as
    // History, including a group id behind the list prefix.
    const Case cases[] = {
        {std::nullopt, Kind::history, nullptr, nullptr},
        {QStringLiteral("history"), Kind::history, nullptr, nullptr},
        {QStringLiteral("History"), Kind::history, nullptr, nullptr},
        {work.toLower(), Kind::group, f.work, nullptr},
        {QString(QLatin1Char('{') + work + QLatin1Char('}')), Kind::history, nullptr, nullptr},
        {platform::uuidText(ClipboardCollection::savedGroupID()), Kind::saved, vm.savedGroup(), nullptr},
        {platform::uuidText(QUuid::createUuid()), Kind::history, nullptr, nullptr},
        {platform::uuidText(f.reports->id()), Kind::history, nullptr, nullptr}, // a list id needs its prefix
        {QString(QStringLiteral("smartList:") + platform::uuidText(f.reports->id())), Kind::smartList, nullptr, f.reports},
        {QString(QStringLiteral("smartList:") + work), Kind::history, nullptr, nullptr},
        {QStringLiteral("smartList:nonsense"), Kind::history, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The absent case has to remove the key, since the settings still hold what the previous
        // case stored.
        if (c.stored)
            f.capture.settings->set(surfaceKey, *c.stored);
        else
            f.capture.settings->removeObject(surfaceKey);
        const VM::PersistedSurface surface = vm.persistedSurface();
        const std::string label = c.stored.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(surface.kind, c.kind) << label;
        EXPECT_EQ(surface.collection, c.group) << label;
        EXPECT_EQ(surface.smartList, c.list) << label;
    }
    EXPECT_EQ(vm.selectedCollection(), nullptr) << "reading selects nothing";

    // Text that is no id yields no group.
    f.capture.settings->set(groupKey, QStringLiteral("not a uuid"));
    EXPECT_EQ(vm.lastUsedReservoir(), nullptr);
}

TEST(Surfaces, SearchAndSortInputsRefilterAndCount)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);
    QSignalSpy announced(&vm, &VM::objectWillChange);

    vm.setSortMode(SortMode::recency);
    // Recency is already the sort mode, so setting it again is no change and announces nothing.
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(refiltered.count(), 0);
    vm.setSortMode(SortMode::mru);
    EXPECT_EQ(refiltered.count(), 1);

    vm.captureFrontmostContext(QStringLiteral("Editor"), std::nullopt);
    EXPECT_EQ(refiltered.count(), 1) << "History does not depend on the frontmost application";
    EXPECT_EQ(vm.frontmostAppContext(), QStringLiteral("Editor"));
    vm.restoreSmartList(f.currentApp);
    // Drops the run caused by restoring the list, so the next count belongs to the change of
    // application alone.
    refiltered.clear();
    vm.captureFrontmostContext(QStringLiteral("Terminal"), std::nullopt);
    EXPECT_EQ(refiltered.count(), 1);

    for (const QString& query : {QString(), QStringLiteral("   "), QStringLiteral("r"), QStringLiteral("re"), QString()})
        vm.search(query);
    // Five calls count as three searches, so calling search is not in itself enough to be counted.
    EXPECT_EQ(f.searchesCounted, 3);
    EXPECT_EQ(vm.searchQuery(), QString());
}

TEST(Surfaces, UpdatesInABatchFilterOnceAndUnchangedInputsNotAtAll)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);
    {
        // The batch ends with its scope, and its destructor starts the run. The inner braces are
        // therefore needed to check the count before and after.
        const VM::UpdateBatch batch(vm);
        vm.restoreSurface(f.work);
        vm.setSortMode(SortMode::mru);
        vm.setActiveFilter(OverlayFilter::links);
        vm.search(QString());
        EXPECT_EQ(refiltered.count(), 0) << "nothing runs before the batch ends";
    }
    EXPECT_EQ(refiltered.count(), 1);
    // Work holds only a text item, so the links filter leaves nothing.
    EXPECT_TRUE(vm.filteredItems().empty());

    refiltered.clear();
    {
        const VM::UpdateBatch batch(vm);
        vm.resetSurfaceToHistory();
        vm.setActiveFilter(OverlayFilter::all);
        vm.search(QString());
    }
    EXPECT_EQ(refiltered.count(), 1);
    EXPECT_EQ(contents(vm.filteredItems()), QStringList({"loose"}));

    // Inputs set to what they are, and the same query again, leave the published lists alone.
    refiltered.clear();
    const quint64 publication = vm.lists().publication();
    {
        const VM::UpdateBatch batch(vm);
        vm.resetSurfaceToHistory();
        vm.setActiveFilter(OverlayFilter::all);
        // The mode has been mru since the first batch, so this is an unchanged input too.
        vm.setSortMode(SortMode::mru);
        vm.search(QString());
    }
    EXPECT_EQ(refiltered.count(), 0);
    EXPECT_EQ(vm.lists().publication(), publication);

    // A type filter set without refiltering is applied by the next search, even of the same query.
    vm.setActiveFilter(OverlayFilter::images);
    vm.search(QString());
    EXPECT_EQ(refiltered.count(), 1);
    EXPECT_TRUE(vm.filteredItems().empty());
}

TEST(Surfaces, ChangesWhileTheListsAreNotShownWaitForTheNextShowing)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    // The letter o occurs in "loose" and in both items added below, so each of them must appear
    // once the lists catch up.
    vm.search(QStringLiteral("o"));
    vm.setListsShown(false);
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);
    const quint64 publication = vm.lists().publication();
    const int count = vm.surface().count();

    f.add(QStringLiteral("copied out of sight"));
    f.addGroup(QStringLiteral("Made out of sight"));
    // Lets deferred work run, so that a filter run wrongly scheduled while hidden would show in
    // the count below.
    ViewModelFixture::settle();
    // The history is taken in by whichever reader comes first.
    EXPECT_EQ(vm.surface().count(), count + 1);
    EXPECT_TRUE(contents(vm.surfaceItems()).contains("copied out of sight"));
    EXPECT_TRUE(contents(vm.items()).contains("copied out of sight")) << "the history itself is current";
    EXPECT_EQ(refiltered.count(), 0);
    EXPECT_EQ(vm.lists().publication(), publication);

    // A showing's resets run the filters once, also when the query stays what it was.
    vm.setListsShown(true);
    {
        // Opened in the same turn as the showing, before the deferred catch-up gets a chance to
        // run. The batch's run takes its place, which is why settling afterwards adds none.
        const VM::UpdateBatch batch(vm);
        vm.resetSurfaceToHistory();
        vm.search(QStringLiteral("o"));
    }
    EXPECT_EQ(refiltered.count(), 1);
    EXPECT_TRUE(contents(vm.filteredItems()).contains("copied out of sight"));
    ViewModelFixture::settle();
    EXPECT_EQ(refiltered.count(), 1) << "nothing left to catch up on";

    // Shown again with no input changed, the lists catch up on the next turn.
    vm.setListsShown(false);
    f.add(QStringLiteral("another one"));
    vm.setListsShown(true);
    // Showing the lists does not filter by itself; the run is left to the event loop and happens
    // in settle.
    EXPECT_EQ(refiltered.count(), 1);
    ViewModelFixture::settle();
    EXPECT_EQ(refiltered.count(), 2);
    EXPECT_TRUE(contents(vm.filteredItems()).contains("another one"));
}

TEST(Surfaces, ARunListingTheSameRowsKeepsThePublishedLists)
{
    SurfaceFixture f;
    VM& vm = *f.viewModel;
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);
    vm.search(QStringLiteral("lo"));
    // Taken after the first search, because that one publishes sections and so moves the number.
    const quint64 publication = vm.lists().publication();
    const ListPublisher::SharedItemList items = vm.lists().items();
    const SharedSearchSections sections = vm.lists().sections();
    // Without a section the comparisons below would prove nothing about keeping them.
    ASSERT_FALSE(sections->empty());

    for (const QString& query : {QStringLiteral("loo"), QStringLiteral("LOOSE")})
        vm.search(query);
    // One run each for "lo", "loo" and "LOOSE". All three list only "loose", as letter case is
    // ignored.
    EXPECT_EQ(refiltered.count(), 3) << "every run announces its outcome";
    EXPECT_EQ(vm.lists().publication(), publication);
    EXPECT_EQ(vm.lists().items(), items);
    EXPECT_EQ(vm.lists().sections(), sections);

    // Other rows, the same item listed without sections, or items changed in place from outside
    // publish new lists.
    vm.search(QStringLiteral("l"));
    // "filed" contains an l but not "lo", so this search lists other rows than the ones before.
    EXPECT_GT(vm.lists().publication(), publication);
    vm.search(QString());
    EXPECT_FALSE(vm.isSearchActive());
    EXPECT_TRUE(vm.searchSections().empty());
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"loose"});
    const quint64 unchanged = vm.lists().publication();
    vm.applyFilters();
    // An explicit applyFilters publishes exactly once even though the rows are the same, since it
    // cannot tell whether the items behind them changed.
    EXPECT_EQ(vm.lists().publication(), unchanged + 1);
}

TEST(Surfaces, ASearchListingTheHistoryAsItIsKeepsItsItemList)
{
    ViewModelFixture f;
    f.add(QStringLiteral("alpha"), ContentType::text, 1);
    f.add(QStringLiteral("beta"), ContentType::text, 2);
    VM& vm = f.make();
    const ListPublisher::SharedItemList history = vm.lists().items();
    const quint64 publication = vm.lists().publication();

    vm.search(QStringLiteral("a"));
    // Stops the test unless there is one section, since front() on an empty list is undefined.
    ASSERT_EQ(vm.searchSections().size(), 1u);
    EXPECT_GT(vm.lists().publication(), publication) << "the list is sectioned now";
    // Both items contain an a, so the search lists all of the history in its order and the
    // existing list is reused, by the section as well.
    EXPECT_EQ(vm.lists().items(), history);
    EXPECT_EQ(vm.searchSections().front().sharedRows(), history);

    vm.search(QStringLiteral("al"));
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"alpha"});
    // The narrower search can no longer share the history's list, and the section must shrink
    // along with the flat list.
    EXPECT_EQ(contents({vm.searchSections().front().items().begin(), vm.searchSections().front().items().end()}),
              QStringList{"alpha"});
}
