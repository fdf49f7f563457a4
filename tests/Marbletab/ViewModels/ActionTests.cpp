// Item actions: delete and clear with the undo hint, the Saved toggle, groups, export, notices.
#include "ViewModelTestSupport.h"

#include "Chordwell/ModifierFlags.h"
#include "Marbletab/Persistence/ExportImportManager.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using VM = ClipboardViewModel;
namespace M = chordwell::Modifier;

TEST(ItemActions, DeletingNotifiesWithTheUndoShortcut)
{
    using Shortcut = chordwell::CustomKeyboardShortcut;
    struct Case {
        int count;
        std::optional<Shortcut> undo;
        QString notice;
    };
    const Case cases[] = {
        {3, Shortcut::withUSDisplayName(32, M::command | M::shift), QStringLiteral("Tovan: Deleted 3 — Ctrl+Shift+U to undo")},
        {3, Shortcut::none(), QStringLiteral("Tovan: Deleted 3")},
        {3, std::nullopt, QStringLiteral("Tovan: Deleted 3 — Ctrl+Z to undo")},
        {1, std::nullopt, QStringLiteral("Tovan: Deleted — Ctrl+Z to undo")},
    };
    for (const auto& c : cases) {
        ViewModelFixture f;
        for (int i = 0; i < 4; ++i)
            f.add(QStringLiteral("item %1").arg(i), ContentType::text, i);
        VM& vm = f.make();
        f.undoShortcut = c.undo;
        const VM::ItemList doomed(vm.items().begin(), vm.items().begin() + c.count);

        vm.deleteItems(doomed);
        EXPECT_EQ(vm.filteredItems().size(), size_t(4 - c.count)) << "at once";
        EXPECT_EQ(f.notifications, QStringList{c.notice});
        EXPECT_EQ(f.capture.stored().size(), size_t(4 - c.count));
        EXPECT_TRUE(f.capture.manager->canUndoDelete());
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
    f.capture.settings->set(QStringLiteral("enableNotifications"), false);
    vm.deleteItems({vm.items().front()});
    EXPECT_TRUE(f.notifications.isEmpty());
    f.capture.settings->set(QStringLiteral("enableNotifications"), true);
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
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);

    EXPECT_EQ(vm.clearHistory({QUuid::createUuid()}), std::nullopt);
    EXPECT_EQ(refiltered.count(), 0);
    EXPECT_EQ(vm.clearHistory({first->id()}), QStringLiteral("Removed 1 entry — Ctrl+Z to undo"));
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
    f.file(items[2]);
    QSignalSpy refiltered(&vm, &VM::filteredItemsChanged);

    EXPECT_EQ(vm.setSaved(items, true), 3);
    for (const auto& item : items) {
        EXPECT_TRUE(vm.isSaved(*item));
        EXPECT_TRUE(item->isPinned());
    }
    EXPECT_TRUE(vm.filteredItems().empty()) << "History lists no saved item";
    EXPECT_FALSE(f.capture.container->mainContext().hasChanges());

    EXPECT_EQ(vm.setSaved({items[0], items[1]}, false), 2);
    EXPECT_FALSE(items[0]->isPinned());
    refiltered.clear();
    EXPECT_EQ(vm.setSaved({items[0], items[1]}, false), 0);
    EXPECT_EQ(refiltered.count(), 1) << "the lists are refreshed all the same";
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

    vm.addToGroup({loose}, QUuid::createUuid());
    EXPECT_FALSE(loose->isPinned());
    vm.addToGroup({loose, other}, work->id());
    EXPECT_TRUE(loose->isPinned());
    EXPECT_EQ(work->itemIDs(), (QList<QUuid>{loose->id(), other->id()}));
    EXPECT_TRUE(vm.filteredItems().empty());

    // Without a Saved group nothing can be saved: the item stays listed in History.
    f.capture.manager->removeFromGroup(other, work->id());
    f.capture.snippets->deleteCollection(vm.savedGroup());
    ViewModelFixture::settle();
    EXPECT_FALSE(vm.isSaved(*other));
    EXPECT_EQ(vm.setSaved({other}, true), 0);
    EXPECT_FALSE(other->isPinned());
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
    const QString firstName = ExportImportManager::baseName(double(f.now().toMSecsSinceEpoch()) / 1000.0);
    ASSERT_EQ(f.exports.size(), 1u);
    EXPECT_EQ(f.exports[0].format, ExportFormat::csv);
    EXPECT_EQ(f.exports[0].itemCount, 2u) << "saved items too";
    EXPECT_EQ(f.exports[0].baseName, firstName);
    EXPECT_EQ(f.revealed, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/run/exports/") + firstName + ".csv")});
    EXPECT_EQ(f.notifications, QStringList{QStringLiteral("Tovan: Exported to /run/exports/") + firstName + ".csv"});
    // The overlay says it too, whether or not the desktop shows notifications.
    EXPECT_EQ(written.text, QStringLiteral("Exported to /run/exports/") + firstName + ".csv");
    EXPECT_FALSE(written.failed);

    f.capture.now = f.capture.now.addMSecs(250);
    f.exportError = QStringLiteral("No space left on device");
    const VM::ExportNotice failed = vm.exportHistory(ExportFormat::json, true, true);
    ASSERT_EQ(f.exports.size(), 2u);
    EXPECT_NE(f.exports[1].baseName, firstName);
    EXPECT_EQ(f.revealed.size(), 1);
    EXPECT_EQ(f.notifications.last(), QStringLiteral("Tovan: Export failed: No space left on device"));
    EXPECT_EQ(failed.text, QStringLiteral("Export failed: No space left on device"));
    EXPECT_TRUE(failed.failed);
}
