// What the overlay's surfaces read from a real view model: the switcher's inputs, the footer and
// count card numbers, the context menu's state, the menu's view-model commands, and what a showing
// of the overlay keeps of the last one.
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Views/Overlay/CountDetailModel.h"
#include "Marbletab/Views/Overlay/FooterCounters.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/ItemContextMenuModel.h"
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/OverlayShowingReset.h"
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"
#include "ViewModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so items, settings and the view model don't carry
// over from one test to the next.
struct GlueFixture : ::testing::Test, ViewModelFixture {};

} // namespace

// Follows one set of items through the footer, the count card and the switcher, which all have to
// agree on the same view model.
TEST_F(GlueFixture, SurfacesFooterAndCardReadTheViewModel)
{
    const auto today = add(QStringLiteral("today's note"));
    const auto link = add(QStringLiteral("https://example.org"), ContentType::url, 60 * 24);
    // History ends up with two of the three items, since filing this one takes it out, while the
    // link stays although it is a member of Work. Just the first counts as today, which gives the
    // 2 and 1 expected below.
    const auto saved = add(QStringLiteral("kept"), ContentType::text, 60 * 30);
    ClipboardViewModel& vm = make();
    file(saved);
    const auto work = addGroup(QStringLiteral("Work"), {link->id()});
    vm.applyFilters();
    settle();

    FooterCounters counters(now(), calendar);
    const FooterModel history = FooterModel::make(vm, counters);
    EXPECT_EQ(history.shownCount, 2) << "the unsaved history";
    EXPECT_EQ(history.todayCount, 1);
    EXPECT_EQ(history.accessibleLabel, "1 shown today, 2 in history");

    // A single fixed source makes the total predictable, whatever is on the disk.
    const DiskUsageEstimator estimator({[] { return qint64(4096); }});
    const CountDetailModel card = CountDetailModel::make(CountDetailModel::Inputs::from(vm, counters, estimator));
    EXPECT_EQ(card.title, "History");
    EXPECT_EQ(card.rows, (std::vector<CountDetailModel::Row>{
                             {"Shown today", "1"}, {"In history", "2"}, {"Saved (all groups)", "1"}}));
    EXPECT_EQ(card.disk.total, 4096);

    capture.settings->set(QStringLiteral("groupsOpenLastGroup"), true);
    vm.setReservoir(work);
    const FooterModel group = FooterModel::make(vm, counters);
    EXPECT_EQ(group.accessibleLabel, "1 items in Work, 1 shown");
    // Selecting Work and then clearing it leaves History shown with Work remembered as the last
    // group. Without the earlier selection the pill would have no last group to open.
    vm.setReservoir(nullptr);
    const SurfaceSwitcherModel switcher =
        SurfaceSwitcherModel::make(SurfaceSwitcherModel::Inputs::from(vm, *capture.settings));
    EXPECT_TRUE(switcher.history.isActive);
    EXPECT_EQ(switcher.saved.title, "Work") << "the Saved pill opens the last group";
    EXPECT_EQ(switcher.saved.accessibleName, "Saved, opens Work");

    // Words with a leading # become tags, in lower case and without the sign, so plain "invoice"
    // is left out.
    EXPECT_EQ(OverlayRowBuilder::activeTags(QStringLiteral("invoice #Work #urgent")),
              QSet<QString>({"work", "urgent"}));
}

// First checks what the menu reads for one item, then runs two commands by hand and looks at their
// effect on the group and the queue.
TEST_F(GlueFixture, ContextMenuReadsAndActsThroughTheViewModel)
{
    const auto first = add(QStringLiteral("first"));
    const auto second = add(QStringLiteral("second"));
    // The two spellings of the same tag differ in case on purpose. Of the second item's tags, just
    // "invoice" may then be offered for the first.
    first->setTags({QStringLiteral("Work")});
    second->setTags({QStringLiteral("work"), QStringLiteral("invoice")});
    capture.container->mainContext().save();
    reload();
    ClipboardViewModel& vm = make();
    const auto work = addGroup(QStringLiteral("Work"));
    // Undo and delete bound, saving unbound.
    const auto shortcut = [](TovanShortcutAction action) {
        // An unbound action has to be missing from the shortcut map altogether, not present with
        // an empty text.
        if (action == TovanShortcutAction::toggleSaved)
            return chordwell::CustomKeyboardShortcut::none();
        return chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action);
    };

    const auto inputs = ItemContextMenuModel::Inputs::from(*first, 1, vm, true, shortcut);
    EXPECT_TRUE(inputs.inStore);
    EXPECT_FALSE(inputs.isSaved);
    EXPECT_EQ(inputs.tagCandidates, QStringList({"invoice"})) << "the item's own tag, in any case, is no candidate";
    EXPECT_EQ(inputs.savedGroup->id, ClipboardCollection::savedGroupID());
    ASSERT_EQ(inputs.namedGroups.size(), 1u);
    EXPECT_EQ(inputs.namedGroups[0].name, "Work");
    EXPECT_EQ(inputs.shortcuts.at(TovanShortcutAction::undoDelete), shortcut(TovanShortcutAction::undoDelete).resolvedDisplayName());
    EXPECT_EQ(inputs.shortcuts.at(TovanShortcutAction::deleteSelected), "Ctrl+Backspace");
    EXPECT_FALSE(inputs.shortcuts.count(TovanShortcutAction::toggleSaved)) << "no hint for an unbound shortcut";

    PasteQueueManager::Dependencies queueDependencies;
    queueDependencies.item = [](const QUuid&) { return std::shared_ptr<ClipboardItem>(); };
    queueDependencies.schedule = [](double, std::function<void()>) {};
    queueDependencies.showPanel = [] {};
    queueDependencies.hidePanel = [] {};
    PasteQueueManager queue(queueDependencies, *capture.settings);
    // The menu is opened on the first item but given both as its targets, so each command below
    // has to act on the two of them, in this order.
    ItemContextMenu menu(ItemContextMenuModel::build(inputs), first, {first, second},
                         ItemContextMenu::Actions::forViewModel(vm, queue));
    // The entry is made by hand with the fields this command needs, so the test doesn't depend on
    // where the built menu places it.
    ItemContextMenuModel::Entry addToGroup;
    addToGroup.kind = ItemContextMenuModel::Entry::Kind::button;
    addToGroup.command = ItemContextMenuModel::Command::addToGroup;
    addToGroup.groupID = work->id();
    menu.run(addToGroup);
    settle();
    EXPECT_EQ(work->itemIDs(), QList<QUuid>({first->id(), second->id()}));
    // Adding an item to a named group also pins it.
    EXPECT_TRUE(first->isPinned());

    ItemContextMenuModel::Entry enqueue;
    enqueue.kind = ItemContextMenuModel::Entry::Kind::button;
    enqueue.command = ItemContextMenuModel::Command::addToQueue;
    menu.run(enqueue);
    ASSERT_EQ(queue.entries().size(), 2);
    // The id may be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(queue.entries()[0].itemID());
    EXPECT_EQ(*queue.entries()[0].itemID(), first->id());
}

// One view model serves all the cases, so each pass sets its settings and its starting state again
// before the reset runs.
TEST_F(GlueFixture, AShowingKeepsOnlyWhatTheSettingsMakeSticky)
{
    ClipboardViewModel& vm = make();
    const auto work = addGroup(QStringLiteral("Work"));
    const auto reports = addSmartList(QStringLiteral("Reports"), {});
    settle();
    OverlaySettings settings(*capture.settings);
    const auto set = [this](const char* key, const QVariant& value) {
        capture.settings->set(QString::fromLatin1(key), value);
    };

    // The surface the last showing left, where its kind is sticky; else History.
    enum class Opened { saved, group, list };
    struct SurfaceCase {
        Opened opened;
        bool stickySaved;
        bool stickyLists;
        bool kept;
    };
    // Each setting covers its own kind: a list with just stickySaved on is dropped, as is the
    // Saved group with just stickyLists on. A named group counts as saved.
    for (const SurfaceCase& c : {SurfaceCase{Opened::saved, false, true, false}, SurfaceCase{Opened::saved, true, false, true},
                                 SurfaceCase{Opened::group, true, false, true}, SurfaceCase{Opened::list, true, false, false},
                                 SurfaceCase{Opened::list, false, true, true}}) {
        set("stickySaved", c.stickySaved);
        set("stickyLists", c.stickyLists);
        if (c.opened == Opened::list)
            vm.setSmartList(reports);
        else
            vm.setReservoir(c.opened == Opened::saved ? vm.savedGroup() : work);
        OverlayShowingReset::resetViewModel(vm, settings);
        // The group is null both when nothing is kept and when a list was open. The list has its
        // own check below, so a kept list must also leave no group selected.
        const auto expectedGroup = !c.kept || c.opened == Opened::list ? nullptr
                                   : c.opened == Opened::saved        ? vm.savedGroup()
                                                                      : work;
        const auto trace = ::testing::Message() << int(c.opened) << " saved " << c.stickySaved << " lists " << c.stickyLists;
        EXPECT_EQ(vm.selectedCollection(), expectedGroup) << trace;
        EXPECT_EQ(vm.selectedSmartList(), c.kept && c.opened == Opened::list ? reports : nullptr) << trace;
    }

    // The type filter is remembered only while the filter bar shows; the order is always by
    // recency; the chrome's override goes only where the settings say so.
    struct FilterCase {
        bool remember;
        bool filterBarShown;
        bool resetChrome;
        OverlayFilter expected;
        qint64 expectedOverride;
    };
    // The second and third cases differ just in the chrome reset. With the override left at 2 the
    // bar still shows and the text filter stays; with it reset to 0 the bar's own setting hides it
    // and the filter falls back to all. The filter therefore has to be judged by the override as
    // it is after the reset.
    for (const FilterCase& c : {FilterCase{true, true, false, OverlayFilter::text, 2},
                                FilterCase{true, false, false, OverlayFilter::text, 2},
                                FilterCase{true, false, true, OverlayFilter::all, 0},
                                FilterCase{false, true, false, OverlayFilter::all, 2}}) {
        set("rememberOverlayFilter", c.remember);
        set("showOverlayFilterBar", c.filterBarShown);
        set("resetChromeOnReopen", c.resetChrome);
        // Override 2 shows every region; reset, the filter bar follows its own setting.
        set("chromeOverride", 2);
        // Filter and order both start away from their reset values, so a reset that did nothing
        // would be noticed.
        vm.setActiveFilter(OverlayFilter::text);
        vm.setSortMode(SortMode::mru);
        OverlayShowingReset::resetViewModel(vm, settings);
        const auto trace = ::testing::Message() << "remember " << c.remember << " shown " << c.filterBarShown;
        EXPECT_EQ(vm.activeFilter(), c.expected) << trace;
        EXPECT_EQ(vm.sortMode(), SortMode::recency) << trace;
        EXPECT_EQ(settings.chromeOverride(), c.expectedOverride) << trace;
    }
}
