// Item actions: delete and clear with the undo hint, the Saved toggle, groups, export, notices,
// and that nothing done to demo mode's items reaches the store.
#include "ViewModelTestSupport.h"

#include "Chordwell/ModifierFlags.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/DemoMode/DemoDataFactory.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using VM = ClipboardViewModel;
namespace M = chordwell::Modifier;

TEST(ItemActions, DeletingNotifiesWithTheUndoShortcut)
{
    using Shortcut = chordwell::CustomKeyboardShortcut;
    // The undo shortcut has three states: a shortcut of its own is spelled out in the notice,
    // none() drops the hint, and no value at all falls back to Ctrl+Z. The last row also shows
    // that a single item is announced without its number.
    struct Case {
        int count;
        std::optional<Shortcut> undo;
        QString notice;
    };
    const Case cases[] = {
        {3, Shortcut::withUSDisplayName(32, M::ctrl | M::shift), QStringLiteral("Tovan: Deleted 3 — Ctrl+Shift+U to undo")},
        {3, Shortcut::none(), QStringLiteral("Tovan: Deleted 3")},
        {3, std::nullopt, QStringLiteral("Tovan: Deleted 3 — Ctrl+Z to undo")},
        {1, std::nullopt, QStringLiteral("Tovan: Deleted — Ctrl+Z to undo")},
    };
    for (const auto& c : cases) {
        ViewModelFixture f;
        // Four items, so that even the largest delete leaves one behind: 4 - 3 = 1.
        for (int i = 0; i < 4; ++i)
            f.add(QStringLiteral("item %1").arg(i), ContentType::text, i);
        VM& vm = f.make();
        // Set after the view model is made, so the notice has to look the shortcut up when the
        // delete happens.
        f.undoShortcut = c.undo;
        // A list of its own, because deleting changes the items the view model holds.
        const VM::ItemList doomed(vm.items().begin(), vm.items().begin() + c.count);

        vm.deleteItems(doomed);
        // Checked without settling first: the rows must be gone when the call returns, not a turn
        // later.
        EXPECT_EQ(vm.filteredItems().size(), size_t(4 - c.count)) << "at once";
        EXPECT_EQ(f.notifications, QStringList{c.notice});
        EXPECT_EQ(f.capture.stored().size(), size_t(4 - c.count));
        EXPECT_TRUE(f.capture.manager->canUndoDelete());
        // Deleting nothing must stay silent, or the user would be told of a delete that never took
        // place.
        vm.deleteItems({});
        EXPECT_EQ(f.notifications.size(), 1);
    }
}

TEST(ItemActions, ShowNotificationsOffKeepsTheDesktopQuietFromTheNextNoticeOn)
{
    ViewModelFixture f;
    for (int i = 0; i < 3; ++i)
        f.add(QStringLiteral("item %1").arg(i), ContentType::text, i);
    VM& vm = f.make();
    // The setting changes while the view model is alive, so it has to be read for each notice and
    // not kept from the start.
    f.capture.settings->set(QStringLiteral("enableNotifications"), false);
    vm.deleteItems({vm.items().front()});
    EXPECT_TRUE(f.notifications.isEmpty());
    f.capture.settings->set(QStringLiteral("enableNotifications"), true);
    // The first delete did go through without a notice, so the front item is now a different one.
    vm.deleteItems({vm.items().front()});
    EXPECT_EQ(f.notifications.size(), 1);
}

TEST(ItemActions, ClearingReturnsTheToastText)
{
    ViewModelFixture f;
    auto first = f.add(QStringLiteral("first"), ContentType::text, 1);
    auto second = f.add(QStringLiteral("second"), ContentType::text, 2);
    auto third = f.add(QStringLiteral("third"), ContentType::text, 3);
    VM& vm = f.make();
    // Made after the view model has its lists, so it counts only the passes this test causes.
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);

    // An id that matches no item removes nothing: there is no text to show and no pass over the
    // lists.
    EXPECT_EQ(vm.clearHistory({QUuid::createUuid()}), std::nullopt);
    EXPECT_EQ(refiltered.count(), 0);
    // One removed entry gets the singular, two the plural.
    EXPECT_EQ(vm.clearHistory({first->id()}), QStringLiteral("Removed 1 entry — Ctrl+Z to undo"));
    // Three ids are passed but only two belong to items, and the text counts what was really
    // removed.
    EXPECT_EQ(vm.clearHistory({second->id(), third->id(), QUuid::createUuid()}),
              QStringLiteral("Removed 2 entries — Ctrl+Z to undo"));
    EXPECT_TRUE(vm.filteredItems().empty());
    EXPECT_TRUE(f.notifications.isEmpty()) << "the caller shows it in the panel";
}

TEST(ItemActions, SavingCountsOnlyItemsThatChange)
{
    ViewModelFixture f;
    VM::ItemList items;
    for (int i = 0; i < 4; ++i)
        items.push_back(f.add(QStringLiteral("item %1").arg(i), ContentType::text, i));
    VM& vm = f.make();
    // One of the four is in the Saved group beforehand, so saving all four changes three.
    f.file(items[2]);
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);

    EXPECT_EQ(vm.setSaved(items, true), 3);
    for (const auto& item : items) {
        EXPECT_TRUE(vm.isSaved(*item));
        // Saving has to set the pin along with the membership, for the item that was already in
        // the group as well.
        EXPECT_TRUE(item->isPinned());
    }
    EXPECT_TRUE(vm.filteredItems().empty()) << "History lists no saved item";
    // The change is already saved when the call returns; nothing is left waiting in the context.
    EXPECT_FALSE(f.capture.container->mainContext().hasChanges());

    // Taking items out of Saved lifts their pin too, as no other group holds them.
    EXPECT_EQ(vm.setSaved({items[0], items[1]}, false), 2);
    EXPECT_FALSE(items[0]->isPinned());
    refiltered.clear();
    // Neither item is saved any more, so the count is zero although a pass over the lists still
    // runs.
    EXPECT_EQ(vm.setSaved({items[0], items[1]}, false), 0);
    EXPECT_EQ(refiltered.count(), 1) << "the lists are refreshed all the same";
    // An empty selection is the exception: it returns without a pass, so the spy stays at one.
    EXPECT_EQ(vm.setSaved({}, true), 0);
    EXPECT_EQ(refiltered.count(), 1);
}

TEST(ItemActions, AnItemIsPinnedOnlyWhenAGroupReallyHoldsIt)
{
    ViewModelFixture f;
    auto loose = f.add(QStringLiteral("loose"), ContentType::text, 1);
    auto other = f.add(QStringLiteral("other"), ContentType::text, 2);
    VM& vm = f.make();
    auto work = f.addGroup(QStringLiteral("Work"));

    // No group has this id. Pinning the item regardless would take it out of History without
    // putting it anywhere else.
    vm.addToGroup({loose}, QUuid::createUuid());
    EXPECT_FALSE(loose->isPinned());
    vm.addToGroup({loose, other}, work->id());
    EXPECT_TRUE(loose->isPinned());
    // Members are kept in the order they were passed in.
    EXPECT_EQ(work->itemIDs(), (QList<QUuid>{loose->id(), other->id()}));
    EXPECT_TRUE(vm.filteredItems().empty());

    // Without a Saved group nothing can be saved: the item stays listed in History.
    f.capture.manager->removeFromGroup(other, work->id());
    // "other" has to leave Work first, so that it is in no group at all when Saved disappears.
    f.capture.snippets->deleteCollection(vm.savedGroup());
    // The view model hears of the deleted group on a later turn; before that it would still know a
    // Saved group.
    ViewModelFixture::settle();
    EXPECT_FALSE(vm.isSaved(*other));
    // The count is zero and the item stays unpinned: a pin without a group would hide it from the
    // list checked below.
    EXPECT_EQ(vm.setSaved({other}, true), 0);
    EXPECT_FALSE(other->isPinned());
    // "loose" is still missing here because Work holds it.
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"other"});
}

TEST(ItemActions, ExportWritesRevealsAndNotifies)
{
    ViewModelFixture f;
    auto saved = f.add(QStringLiteral("saved"), ContentType::text, 1);
    f.add(QStringLiteral("loose"), ContentType::text, 2);
    VM& vm = f.make();
    f.file(saved);

    const VM::ExportNotice written = vm.exportHistory(ExportFormat::csv);
    // The name is worked out from the fixture's clock in seconds with the fraction kept, so it
    // matches only if the export took the same moment.
    const QString firstName = ExportImportManager::baseName(double(f.now().toMSecsSinceEpoch()) / 1000.0);
    ASSERT_EQ(f.exports.size(), 1u);
    EXPECT_EQ(f.exports[0].format, ExportFormat::csv);
    EXPECT_EQ(f.exports[0].itemCount, 2u) << "saved items too";
    EXPECT_EQ(f.exports[0].baseName, firstName);
    // The revealed file is the one written: folder, base name and the extension of the chosen
    // format.
    EXPECT_EQ(f.revealed, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/run/exports/") + firstName + ".csv")});
    EXPECT_EQ(f.notifications, QStringList{QStringLiteral("Tovan: Exported to /run/exports/") + firstName + ".csv"});
    // The overlay says it too, whether or not the desktop shows notifications.
    EXPECT_EQ(written.text, QStringLiteral("Exported to /run/exports/") + firstName + ".csv");
    EXPECT_FALSE(written.failed);

    // A quarter of a second is enough for a new name, so two exports in quick succession do not
    // share a file.
    f.capture.now = f.capture.now.addMSecs(250);
    f.exportError = QStringLiteral("No space left on device");
    const VM::ExportNotice failed = vm.exportHistory(ExportFormat::json, true, true);
    // The failed attempt was handed to the exporter as well, so there are two records.
    ASSERT_EQ(f.exports.size(), 2u);
    EXPECT_NE(f.exports[1].baseName, firstName);
    // Still one: after a failure there is no file to reveal.
    EXPECT_EQ(f.revealed.size(), 1);
    EXPECT_EQ(f.notifications.last(), QStringLiteral("Tovan: Export failed: No space left on device"));
    // The caller's text is the desktop notice without the leading application name, and the flag
    // tells it to show an error.
    EXPECT_EQ(failed.text, QStringLiteral("Export failed: No space left on device"));
    EXPECT_TRUE(failed.failed);
}

namespace {

// What the store holds of items and groups, read through a context of its own.
QStringList storedState(ViewModelFixture& f)
{
    // A context of its own sees what has been saved, not the objects and pending changes of the
    // main context. Reading through the main one could not tell a change in memory from one in the
    // store.
    platform::ModelContext fresh(*f.capture.container);
    QStringList state;
    for (const auto& item : fresh.fetch(platform::FetchDescriptor<ClipboardItem>{}))
        state << QStringLiteral("item %1 %2 [%3] pinned=%4")
                     .arg(item->id().toString(), item->content(), item->tags().join(u','))
                     .arg(item->isPinned());
    for (const auto& group : fresh.fetch(platform::FetchDescriptor<ClipboardCollection>{})) {
        QStringList members;
        for (const QUuid& id : group->itemIDs())
            members << id.toString();
        state << QStringLiteral("group %1 {%2}").arg(group->name(), members.join(u','));
    }
    // The fetches ask for no order, so the lines are sorted to make two snapshots comparable.
    state.sort();
    return state;
}

} // namespace

TEST(ItemActions, NothingDoneToADemoItemReachesTheStore)
{
    using ItemPtr = ClipboardManager::ItemPtr;
    // Each action gets the demo item and the id of a real group in the store, so that it has
    // something real to damage.
    struct Case {
        const char* name;
        std::function<void(ViewModelFixture&, const ItemPtr& demo, const QUuid& group)> act;
    };
    const std::vector<Case> cases{
        {"delete", [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) { f.viewModel->deleteItems({demo}); }},
        {"delete, then undo",
         [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) {
             f.viewModel->deleteItems({demo});
             // The undo must report one item restored and bring back the demo item itself.
             EXPECT_EQ(f.capture.manager->undoLastDelete(), 1);
             EXPECT_EQ(f.capture.manager->items().front()->id(), demo->id()) << "back in the demo list";
         }},
        {"save", [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) { f.viewModel->setSaved({demo}, true); }},
        {"unsave", [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) { f.viewModel->setSaved({demo}, false); }},
        {"add to group",
         [](ViewModelFixture& f, const ItemPtr& demo, const QUuid& group) { f.viewModel->addToGroup({demo}, group); }},
        {"remove from group",
         [](ViewModelFixture& f, const ItemPtr& demo, const QUuid& group) { f.capture.manager->removeFromGroup(demo, group); }},
        {"tag", [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) { f.viewModel->addTag(demo, QStringLiteral("demo")); }},
        {"edit",
         [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) {
             // Edits go to the item directly, past the view model, and the flush then asks the
             // storage to write whatever it holds.
             demo->setContent(QStringLiteral("edited"));
             demo->setNotes(QStringLiteral("a note"));
             f.capture.storage->flush();
         }},
        {"transform",
         [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) {
             const FormatPreset upper(QUuid::createUuid(), QStringLiteral("Upper"), {TransformStep::uppercase}, 0);
             f.viewModel->writeFormatted(demo, upper);
         }},
        {"paste as plain text", [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) { f.viewModel->writePlainText(demo); }},
        {"use", [](ViewModelFixture& f, const ItemPtr& demo, const QUuid&) { f.capture.manager->recordUse({demo}); }},
    };
    for (const Case& c : cases) {
        // Names the case in each failure below, including those raised inside the action.
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so that a change made by one action cannot hide or cause
        // a difference in the next.
        ViewModelFixture f;
        f.add(QStringLiteral("real copy"));
        f.make();
        const QUuid group = f.addGroup(QStringLiteral("Work"))->id();
        // Taken once the real item and the group are in place and before demo mode begins;
        // everything after this must leave it as it is.
        const QStringList before = storedState(f);

        // The fixture and its capture part each keep a flag of their own. Both are set before the
        // demo items come in and cleared together afterwards, so the two sides agree on the mode.
        f.capture.demoActive = f.demoActive = true;
        const auto demo = DemoDataFactory([&f] { return f.now(); }).minimalSet();
        f.capture.manager->setItems(ClipboardManager::ItemList(demo.begin(), demo.end()));
        f.settle();
        c.act(f, demo.front(), group);
        // Work the action put off to a later turn runs now, and the flush then writes what is
        // pending. Without both, a leak could still be on its way when the store is compared.
        f.settle();
        f.capture.storage->flush();

        f.capture.demoActive = f.demoActive = false;
        // The demo items are dropped before the reload, so what the manager holds next comes from
        // the store.
        f.capture.manager->setItems({});
        f.reload();
        EXPECT_EQ(storedState(f), before);
        EXPECT_FALSE(f.capture.manager->canUndoDelete()) << "a demo delete is not undone into the real history";
    }
}

TEST(ItemActions, ExportIsRefusedWhileDemoModeShowsItsData)
{
    ViewModelFixture f;
    f.add(QStringLiteral("real copy"));
    VM& vm = f.make();
    // Switched on after the view model is made: the refusal depends on the mode at the moment of
    // the export.
    f.demoActive = true;
    const ExportNotice notice = vm.exportHistory(ExportFormat::json);
    // The exporter is not called at all, so no file of demo data or of the real item is made.
    EXPECT_TRUE(f.exports.empty());
    EXPECT_EQ(notice.text, ItemActions::exportRefusedInDemoModeMessage());
    EXPECT_TRUE(notice.failed);
    // No export ran: no desktop notification tells of one, the caller's notice is the only one.
    EXPECT_TRUE(f.notifications.isEmpty()) << f.notifications.join(u'\n').toStdString();
}
