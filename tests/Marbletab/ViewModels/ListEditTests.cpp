// What becomes of a published list: one that changes by a few items while hidden is edited in
// place and ends up as a full run would list it; one replaced outright is dropped only after the
// repaint of its successor; a long one counts its items on one hold of the history.
#include "ViewModelTestSupport.h"

#include "Marbletab/ViewModels/ListEdit.h"
#include "Marbletab/ViewModels/ListPublisher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

using VM = ClipboardViewModel;

namespace {

struct ListedState {
    std::vector<const ClipboardItem*> items;
    std::vector<qint64> copiedAt;
    std::vector<QString> sections;
    friend bool operator==(const ListedState&, const ListedState&) = default;
};

ListedState listed(const VM& vm)
{
    ListedState state;
    for (const auto& item : vm.filteredItems())
        state.items.push_back(item.get());
    state.copiedAt = vm.lists().copiedAt();
    for (const SearchSection& section : vm.searchSections())
        state.sections.push_back(section.id + QString::number(section.items().size()));
    return state;
}

struct HiddenChangeFixture : ViewModelFixture {
    HiddenChangeFixture()
    {
        for (int i = 0; i < 12; ++i)
            older.push_back(add(QStringLiteral("note %1 of the morning").arg(i), i % 3 == 0 ? ContentType::url : ContentType::text,
                                30 + i));
        make();
        savedOne = older[4];
        file(savedOne);
        group = addGroup(QStringLiteral("Work"), {older[2]->id(), older[7]->id()});
        ViewModelFixture::settle();
    }
    // Another application's copy, a second after the last.
    void copy(const QString& text)
    {
        capture.now = capture.now.addSecs(1);
        capture.pasteboard.copyText(text);
        capture.poll();
    }

    std::vector<ClipboardManager::ItemPtr> older;
    ClipboardManager::ItemPtr savedOne;
    std::shared_ptr<ClipboardCollection> group;
};

} // namespace

TEST(ListEdits, TurnTheOldListIntoTheNewForAnySmallChange)
{
    QRandomGenerator random(38);
    std::vector<std::shared_ptr<ClipboardItem>> pool;
    for (int i = 0; i < 400; ++i)
        pool.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("item %1").arg(i), ContentType::text));
    for (int round = 0; round < 300; ++round) {
        // An old list, and a new one made of it by a few insertions, removals and moves.
        std::vector<quint32> before(100 + random.bounded(200));
        std::iota(before.begin(), before.end(), 0u);
        std::shuffle(before.begin(), before.end(), std::mt19937(round));
        std::vector<quint32> after = before;
        quint32 unused = 300;
        const int changes = int(random.bounded(12));
        for (int c = 0; c < changes && !after.empty(); ++c) {
            const size_t at = random.bounded(quint32(after.size()));
            switch (random.bounded(3)) {
            case 0: after.insert(after.begin() + qsizetype(random.bounded(quint32(after.size() + 1))), unused++); break;
            case 1: after.erase(after.begin() + qsizetype(at)); break;
            default: {
                const quint32 moved = after[at];
                after.erase(after.begin() + qsizetype(at));
                after.insert(after.begin() + qsizetype(random.bounded(quint32(after.size() + 1))), moved);
            }
            }
        }
        VM::ItemList list;
        for (const quint32 i : before)
            list.push_back(pool[i]);
        const auto edit = ListEdit::between(list, after, pool, 256);
        ASSERT_TRUE(edit) << "round " << round;
        EXPECT_LE(edit->removed().size() + edit->inserted().size(), size_t(4 * changes)) << "round " << round;
        edit->apply(list, [&](size_t position) { return pool[after[position]]; });
        VM::ItemList expected;
        for (const quint32 i : after)
            expected.push_back(pool[i]);
        ASSERT_EQ(list, expected) << "round " << round;
    }

    // A change larger than the limit is not an edit.
    VM::ItemList list(pool.begin(), pool.begin() + 100);
    std::vector<quint32> reversed(100);
    std::iota(reversed.rbegin(), reversed.rend(), 0u);
    EXPECT_FALSE(ListEdit::between(list, reversed, pool, 20));
}

TEST(ListEdits, AHiddenListCaughtUpByAnEditEqualsAFullRun)
{
    using Step = std::function<void(HiddenChangeFixture&)>;
    struct Case {
        const char* name;
        Step before; // with the lists on screen
        Step hidden; // while they are not
        bool edited; // whether the showing edits the list rather than listing it afresh
    };
    const Step none = [](HiddenChangeFixture&) {};
    const std::vector<Case> cases = {
        {"a copy added on top", none, [](auto& f) { f.copy(QStringLiteral("fresh")); }, true},
        {"several copies", none,
         [](auto& f) {
             for (int i = 0; i < 5; ++i)
                 f.copy(QStringLiteral("fresh %1").arg(i));
         },
         true},
        {"an older text copied again", none, [](auto& f) { f.copy(f.older[9]->content()); }, true},
        {"a saved text copied again", none, [](auto& f) { f.copy(f.savedOne->content()); }, true},
        {"an item saved and another unsaved", none,
         [](auto& f) {
             f.viewModel->setSaved({f.older[3]}, true);
             f.viewModel->setSaved({f.savedOne}, false);
             f.copy(QStringLiteral("fresh"));
         },
         true},
        {"items deleted by the history's cleanup", none,
         [](auto& f) {
             f.copy(QStringLiteral("fresh"));
             f.capture.manager->deleteItems({f.older[6], f.older[0]});
         },
         true},
        {"an item used again moves up in recent-use order", [](auto& f) { f.viewModel->setSortMode(SortMode::mru); },
         [](auto& f) {
             f.copy(QStringLiteral("fresh"));
             f.capture.manager->recordUse({f.older[10]});
         },
         true},
        {"a type filter", [](auto& f) { f.viewModel->setFilter(OverlayFilter::links); },
         [](auto& f) {
             f.copy(QStringLiteral("https://example.org/fresh"));
             f.copy(QStringLiteral("plain words"));
             f.copy(f.older[6]->content());
         },
         true},
        {"a group", [](auto& f) { f.viewModel->setReservoir(f.group); },
         [](auto& f) {
             f.copy(QStringLiteral("fresh"));
             f.copy(f.older[7]->content());
         },
         true},
        {"an active search", [](auto& f) { f.viewModel->search(QStringLiteral("morning")); },
         [](auto& f) {
             f.copy(QStringLiteral("a morning copy"));
             f.copy(f.older[1]->content());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HiddenChangeFixture f;
        VM& vm = *f.viewModel;
        c.before(f);
        ViewModelFixture::settle();
        vm.setListsShown(false);
        c.hidden(f);
        ViewModelFixture::settle();
        const quint64 publication = vm.lists().publication();
        vm.setListsShown(true);
        ViewModelFixture::settle();
        ASSERT_EQ(vm.lists().publication(), publication + 1);
        EXPECT_EQ(vm.lists().listEdit() != nullptr, c.edited);
        const ListedState caughtUp = listed(vm);

        const int surfaceCount = vm.surface().count();
        EXPECT_EQ(surfaceCount, int(vm.surfaceItems().size()));
        vm.applyFilters();
        ASSERT_EQ(vm.lists().listEdit(), nullptr) << "a full run lists afresh";
        EXPECT_EQ(vm.surface().count(), surfaceCount);
        EXPECT_EQ(caughtUp, listed(vm));
        EXPECT_FALSE(caughtUp.items.empty());
    }
}

TEST(ListPublishing, AReplacedListIsDroppedAfterTheRepaintPostedForItsSuccessor)
{
    ListPublisher::ItemList items;
    for (int i = 0; i < 3; ++i)
        items.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(), QString::number(i), ContentType::text));
    const std::vector<HistoryFacts::Entry> entries(items.size());
    // A search's list: never edited in place, always replaced.
    const auto searchListing = [](std::vector<quint32> rows) {
        return ListPublisher::Listing{1, true, {RowSection{{}, {}, {}, std::move(rows)}}};
    };
    ListPublisher publisher;
    publisher.publish(searchListing({0, 1, 2}), items, entries);
    QCoreApplication::sendPostedEvents();
    const std::weak_ptr<const ListPublisher::ItemList> first = publisher.items();

    publisher.publish(searchListing({0, 2}), items, entries);
    ASSERT_EQ(publisher.items()->size(), 2u);
    // The repaint a widget posts after the new list came still finds the old one; after it, it is gone.
    bool aliveAtRepaint = false;
    struct Probe : QObject {
        std::function<void()> onEvent;
        bool event(QEvent*) override { onEvent(); return true; }
    } probe;
    probe.onEvent = [&] { aliveAtRepaint = !first.expired(); };
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    EXPECT_FALSE(first.expired());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(aliveAtRepaint);
    EXPECT_TRUE(first.expired());
}

// A list of a good part of a long history counts its items on one hold of the history rather than
// in each item; the hold is taken again once an item it holds was replaced, and keeps what it
// holds alive while any item listed from it is.
TEST(ListPublishing, ALongListCountsItsItemsOnOneHoldTakenAgainWhenTheHistoryChanged)
{
    ListPublisher::ItemList items;
    for (int i = 0; i < 4000; ++i)
        items.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(), QString::number(i), ContentType::text));
    const std::vector<HistoryFacts::Entry> entries(items.size());
    const auto searchListing = [](quint32 first, quint32 end) {
        std::vector<quint32> rows(end - first);
        std::iota(rows.begin(), rows.end(), first);
        return ListPublisher::Listing{1, true, {RowSection{{}, {}, {}, std::move(rows)}}};
    };
    const auto listedObjects = [](const ListPublisher& publisher) {
        std::vector<const ClipboardItem*> objects;
        for (const auto& item : *publisher.items())
            objects.push_back(item.get());
        return objects;
    };
    const auto objectsOf = [&](quint32 first, quint32 end) {
        std::vector<const ClipboardItem*> objects;
        for (quint32 row = first; row < end; ++row)
            objects.push_back(items[row].get());
        return objects;
    };

    ListPublisher publisher;
    publisher.publish(searchListing(0, 4000), items, entries);
    publisher.publish(searchListing(1000, 4000), items, entries);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(listedObjects(publisher), objectsOf(1000, 4000));
    EXPECT_EQ(items[2000].use_count(), 2) << "the history's own reference and the hold's, however often listed";
    publisher.publish(searchListing(0, 10), items, entries);
    EXPECT_EQ(items[5].use_count(), 3) << "a short list counts in its items";

    // An object replaced in the history: the next long list holds the new one.
    const std::weak_ptr<ClipboardItem> replaced = items[1500];
    publisher.publish(searchListing(1000, 2100), items, entries);
    ListPublisher::SharedItemList before = publisher.items();
    items[1500] = std::make_shared<ClipboardItem>(items[1500]->id(), QStringLiteral("edited"), ContentType::text);
    publisher.publish(searchListing(1000, 3000), items, entries);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(listedObjects(publisher), objectsOf(1000, 3000));
    EXPECT_EQ((*publisher.items())[500]->content(), QStringLiteral("edited"));
    const std::weak_ptr<ClipboardItem> edited = items[1500];
    items[1500].reset();
    EXPECT_FALSE(edited.expired()) << "what is listed lives on when the history lets go of it";

    // The object the history let go lives on while an item listed with it does, even another one.
    std::shared_ptr<ClipboardItem> kept = (*before)[0];
    const std::weak_ptr<const ListPublisher::ItemList> beforeList = before;
    before.reset();
    EXPECT_TRUE(beforeList.expired());
    EXPECT_FALSE(replaced.expired());
    kept.reset();
    EXPECT_TRUE(replaced.expired());
}

// A list counted on a hold is edited in place when the history gains an item and listed afresh
// when it loses one, wherever that was: the hold would otherwise keep the lost item alive.
TEST(ListPublishing, AnItemTheHistoryLetGoDoesNotLiveOnInAHold)
{
    const auto made = [](int i) {
        return std::make_shared<ClipboardItem>(QUuid::createUuid(), QString::number(i), ContentType::text);
    };
    ListPublisher::ItemList items;
    for (int i = 0; i < 4000; ++i)
        items.push_back(made(i));
    std::vector<HistoryFacts::Entry> entries(items.size());
    quint64 revision = 0;
    ListPublisher publisher;
    // The History with every item, as the overlay lists it with no query.
    const auto publishAll = [&] {
        entries.resize(items.size());
        std::vector<quint32> rows(items.size());
        std::iota(rows.begin(), rows.end(), 0u);
        publisher.publish({++revision, false, {RowSection{{}, {}, {}, std::move(rows)}}}, items, entries);
        QCoreApplication::sendPostedEvents();
    };
    const auto listedAsHistory = [&] {
        return std::equal(items.begin(), items.end(), publisher.items()->begin(), publisher.items()->end(),
                          [](const auto& a, const auto& b) { return a.get() == b.get(); });
    };
    publishAll();

    items.insert(items.begin(), made(-1));
    publishAll();
    EXPECT_NE(publisher.listEdit(), nullptr) << "a capture is an edit";
    EXPECT_TRUE(listedAsHistory());

    for (const bool last : {false, true}) {
        const size_t position = last ? items.size() - 1 : 2000;
        const std::weak_ptr<ClipboardItem> removed = items[position];
        items.erase(items.begin() + qsizetype(position));
        publishAll();
        EXPECT_EQ(publisher.listEdit(), nullptr) << position;
        EXPECT_TRUE(listedAsHistory()) << position;
        EXPECT_TRUE(removed.expired()) << "the item removed at " << position << " lives on";
    }
}
