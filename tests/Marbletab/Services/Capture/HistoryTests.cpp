/*
 * Checks what happens to clipboard history after capture: clean-up by age, id lookup, deletion and
 * undo, group membership, the move of pins into Saved, the scan for missing files and loading in
 * slices. Most tests seed a fixture's store, save its main context and only then call make(),
 * because the manager reads its history from that store. Debounce delays run on the fixture's fake
 * clock and scheduler, but sliced work runs on the real event loop, so those tests wait with
 * waitUntil. Results are often checked twice, in the manager's list and in the store, since the
 * two can drift apart.
 */
#include "CaptureTestSupport.h"
#include "StoreDamage.h"
#include "support/WaitUntil.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The sweep does nothing until this key is true, so each test that expects removals sets it by
// hand first.
const QString armed = QStringLiteral("Tovan.migration.historyCleanupArmed");
const QString retention = QStringLiteral("historyRetentionDays");

// Reads membership through a new context on the same container instead of the objects the test
// already holds, so a change that exists only in memory does not pass for a saved one. A group
// that is absent and a group without members both give an empty list.
QList<QUuid> savedMembers(CaptureFixture& f, const QUuid& groupID)
{
    platform::ModelContext fresh(*f.container);
    for (const auto& group : fresh.fetch(platform::FetchDescriptor<ClipboardCollection>{}))
        if (group->id() == groupID)
            return group->itemIDs();
    return {};
}

// Keeps the list's order, so a direct comparison checks order as well as membership. Tests that
// care only about membership turn the result into a set or sort it.
QList<QUuid> ids(const ClipboardManager::ItemList& items)
{
    QList<QUuid> result;
    for (const auto& item : items)
        result.append(item->id());
    return result;
}

} // namespace

// Needs only the settings, as the retention functions are static and take them as an argument; no
// manager is made.
TEST(Retention, SettingsAndMigration)
{
    CaptureFixture f;
    auto& s = *f.settings;
    // A period never offered (written by hand) counts as the next longer one offered, and one
    // beyond them all as the longest: never as a shorter one. No period at all reads as the
    // default, never as a day.
    const std::vector<std::pair<QVariant, int>> stored{{QVariant(), 30},
                                                      {QVariant(qint64(0)), 30},
                                                      {QVariant(qint64(-3)), 30},
                                                      {QVariant(qint64(1)), 1},
                                                      {QVariant(qint64(2)), 7},
                                                      {QVariant(qint64(14)), 30},
                                                      {QVariant(qint64(60)), 90},
                                                      {QVariant(qint64(90)), 90},
                                                      {QVariant(qint64(364)), 365},
                                                      {QVariant(qint64(400)), 365},
                                                      {QVariant(qint64(10000)), 365},
                                                      {QVariant(QStringLiteral("7")), 30}};
    // The rows show the offered periods to be 1, 7, 30, 90 and 365 days: 2 reads as 7, 14 as 30
    // and 400 as 365. The text "7" reads as the default 30, because only a number counts as a
    // period.
    for (const auto& [value, days] : stored) {
        // An invalid QVariant stands for a key that is absent, so that row removes the key instead
        // of storing an empty value.
        if (value.isValid())
            s.set(retention, value);
        else
            s.removeObject(retention);
        EXPECT_EQ(ClipboardManager::retentionDays(s), days) << value.toString().toStdString();
    }
    // Writing is stricter than reading: a stored 14 would read as 30, but setting 14 is refused
    // and leaves the stored 7 in place.
    s.set(retention, qint64(7));
    EXPECT_FALSE(ClipboardManager::setRetentionDays(14, s));
    EXPECT_EQ(ClipboardManager::retentionDays(s), 7);
    EXPECT_TRUE(ClipboardManager::setRetentionDays(365, s));
    EXPECT_EQ(ClipboardManager::retentionDays(s), 365);

    // Existing history: keeps the period, asks first. No answer: nothing happens.
    s.set(retention, qint64(7));
    ClipboardManager::migrateHistoryCleanup(s, std::nullopt);
    // With the migrated key still unset, a later call that does have an answer can finish the job,
    // as the next call does.
    EXPECT_FALSE(s.contains(QStringLiteral("Tovan.migration.historyCleanupMigrated")));
    // With history present the period stays 7 and a prompt is left pending. The armed key stays
    // unset, so no sweep can delete anything before the user has answered.
    ClipboardManager::migrateHistoryCleanup(s, true);
    EXPECT_EQ(ClipboardManager::retentionDays(s), 7);
    EXPECT_TRUE(s.boolValue(QStringLiteral("Tovan.migration.historyCleanupPromptPending")));
    EXPECT_FALSE(s.contains(armed));
    // Once migrated, nothing changes again.
    s.removeObject(retention);
    // The opposite answer is passed on purpose: the migrated key from the call above must win, so
    // neither a period nor the armed key is written.
    ClipboardManager::migrateHistoryCleanup(s, false);
    EXPECT_FALSE(s.contains(retention));
    EXPECT_FALSE(s.contains(armed));
}

// No period is stored, so the default of 30 days applies: with the clock at noon on 1 June the
// cutoff is noon on 2 May. The item exactly at the cutoff stays and the one a second older goes.
TEST(Retention, SweepDeletesOnlyOldUnpinnedItemsAndIsDebounced)
{
    CaptureFixture f;
    const QDateTime cutoff = f.now.addDays(-30);
    auto atCutoff = f.addStored(QStringLiteral("at cutoff"), cutoff);
    auto older = f.addStored(QStringLiteral("a second older"), cutoff.addSecs(-1));
    auto restored = f.addStored(QStringLiteral("old but restored"), f.now.addDays(-100));
    // Where a cleanup clock is set, age is counted from it and not from the timestamp: this item
    // is 100 days old by timestamp but 2 days old to the sweep.
    restored->setCleanupClock(f.now.addDays(-2));
    auto pinned = f.addStored(QStringLiteral("pinned"), f.now.addDays(-400));
    pinned->setIsPinned(true);
    // The clock and the pin were changed after the items were added, so they are saved before the
    // manager loads the history.
    f.container->mainContext().save();
    auto& m = f.make();

    // Not armed: nothing goes.
    m.applyCleanupPolicy();
    EXPECT_EQ(m.items().size(), 4u);
    f.settings->set(armed, true);

    // Launch sweep after 5 s; triggers register once; a burst of volume events costs one sweep,
    // 2 s after the last.
    m.startCleanupTriggers();
    m.startCleanupTriggers();
    // A second registration would show up here as a second pending launch sweep.
    EXPECT_EQ(f.scheduler.jobs.size(), 1u);
    f.scheduler.advance(4.9);
    EXPECT_EQ(m.items().size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // Qt emits objectNameChanged only when the name really changes, hence a new number each
        // time round.
        f.volumeSource.setObjectName(QString::number(i)); // a mount event
        f.scheduler.advance(1.0);
        EXPECT_EQ(m.items().size(), 4u);
    }
    // The events came at 4.9, 5.9 and 6.9 s and the clock now stands at 7.9 s. The launch sweep
    // due at 5 s did not run, so each event replaced the pending job instead of adding one. The
    // last is due at 8.9 s, which the next advance reaches.
    EXPECT_EQ(f.scheduler.jobs.size(), 1u);
    f.scheduler.advance(1.0);
    const QList<QUuid> left = ids(m.items());
    EXPECT_EQ(QSet<QUuid>(left.begin(), left.end()), (QSet<QUuid>{atCutoff->id(), restored->id(), pinned->id()}));
    EXPECT_EQ(f.stored().size(), 3u);
    EXPECT_FALSE(m.canUndoDelete()) << "the sweep is not undoable";
}

// A retention written by hand far beyond the longest offered period keeps a year, not the
// default month.
TEST(Retention, AHandWrittenPeriodBeyondAYearKeepsAYear)
{
    CaptureFixture f;
    auto halfYear = f.addStored(QStringLiteral("200 days old"), f.now.addDays(-200));
    auto older = f.addStored(QStringLiteral("400 days old"), f.now.addDays(-400));
    f.container->mainContext().save();
    auto& m = f.make();
    f.settings->set(armed, true);
    // Read as 365 days, this keeps the item of 200 days and drops the one of 400. Falling back to
    // the default 30 would delete both.
    f.settings->set(retention, qint64(10000));

    m.applyCleanupPolicy();
    // Two items fit into the first turn, so the sweep is already over when applyCleanupPolicy
    // returns and there is nothing to wait for.
    EXPECT_FALSE(m.sweep().isSweeping());
    EXPECT_EQ(ids(m.items()), QList<QUuid>{halfYear->id()});
    EXPECT_EQ(f.stored().size(), 1u);
}

TEST(Retention, ALongSweepRemovesASliceAtATimeAndAsksTheRuleAgain)
{
    CaptureFixture f;
    platform::ModelContext& context = f.container->mainContext();
    // Two full slices and ten more, so removal takes three turns and the last is a partial one.
    const int old = int(RetentionSweep::slice) * 2 + 10;
    std::vector<ClipboardManager::ItemPtr> made;
    for (int i = 0; i < old; ++i) {
        // Adding i seconds makes item 0 the oldest, so made.front() is the last that a
        // newest-first sweep reaches.
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("old %1").arg(i),
                                                    ContentType::text, f.now.addDays(-40).addSecs(i));
        context.insert(item);
        made.push_back(item);
    }
    auto recent = f.addStored(QStringLiteral("recent"), f.now.addDays(-1));
    context.save();
    auto& m = f.make();
    // A long history loads in slices.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m.loader().isLoaded(); })) << "the history never loaded";
    f.settings->set(armed, true);

    m.applyCleanupPolicy();
    // One slice at once, the rest on later turns of the event loop.
    EXPECT_TRUE(m.sweep().isSweeping());
    // Of 2 × slice + 10 old items and one recent item, slice + 11 are left after the first turn.
    EXPECT_EQ(m.items().size(), size_t(old) + 1 - RetentionSweep::slice);
    // Saved meanwhile: no longer the sweep's.
    const auto keep = made.front(); // the oldest, in the last slice
    // The pin is set after the sweep has begun. It is honoured only because the rule is asked
    // again just before an item is removed, not once for the whole sweep.
    keep->setIsPinned(true);
    m.applyCleanupPolicy(); // one sweep at a time
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.sweep().isSweeping(); })) << "the sweep never ended";
    // Pinning an item already in the list does not move it: the recent item still comes first,
    // although a fresh load would put the pinned one on top.
    EXPECT_EQ(ids(m.items()), (QList<QUuid>{recent->id(), keep->id()}));
    EXPECT_EQ(f.stored().size(), 2u);
}

TEST(Retention, ALongHistoryIsReadForTheSweepASliceAtATime)
{
    CaptureFixture f;
    platform::ModelContext& context = f.container->mainContext();
    // Newest first: recent items, then more old ones than one turn reads.
    const int recent = 100;
    // With 100 recent items in front, a first turn of selectionSlice items reads those and all but
    // the last 100 old ones. So made[100] has been read by then and made.back() has not.
    const int old = int(RetentionSweep::selectionSlice);
    std::vector<ClipboardManager::ItemPtr> made;
    for (int i = 0; i < recent + old; ++i) {
        // Subtracting i seconds in both ranges makes index order equal newest-first order, on
        // which the choice of a read and an unread item below depends.
        const QDateTime at = i < recent ? f.now.addSecs(-i) : f.now.addDays(-40).addSecs(-i);
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("item %1").arg(i),
                                                    ContentType::text, at);
        context.insert(item);
        made.push_back(item);
    }
    context.save();
    auto& m = f.make();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m.loader().isLoaded(); })) << "the history never loaded";
    f.settings->set(armed, true);

    // Demo mode between two turns ends the sweep without removing anything, and a later one runs.
    m.applyCleanupPolicy();
    EXPECT_TRUE(m.sweep().isSweeping());
    f.demoActive = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.sweep().isSweeping(); })) << "a sweep ended by demo mode still counts as under way";
    // Removal starts only after the whole history has been read, so a sweep stopped while reading
    // leaves the list complete.
    EXPECT_EQ(m.items().size(), size_t(recent + old));
    f.demoActive = false;

    m.applyCleanupPolicy();
    // The first turn read the recent items and some old ones; nothing is removed before the rest
    // is read.
    EXPECT_TRUE(m.sweep().isSweeping());
    EXPECT_EQ(m.items().size(), size_t(recent + old));
    // Pinned meanwhile, one already read and one not: both stay.
    const auto read = made[size_t(recent)];
    const auto unread = made.back();
    // The two pins test different moments: this item was already picked for removal and must be
    // dropped from the selection, while the other is pinned before the sweep looks at it.
    read->setIsPinned(true);
    unread->setIsPinned(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.sweep().isSweeping(); })) << "the sweep never ended";
    QList<QUuid> kept = ids(m.items());
    // Both lists are sorted because only membership matters here: 100 recent items and the two
    // pinned ones, 102 in all.
    std::sort(kept.begin(), kept.end());
    QList<QUuid> expected;
    for (int i = 0; i < recent; ++i)
        expected.append(made[size_t(i)]->id());
    expected << read->id() << unread->id();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(f.stored().size(), size_t(recent + 2));
}

TEST(HistoryList, LookupFollowsInsertsRemovalsAndRepeatedIDs)
{
    const auto make = [](const QString& text) {
        return std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text, QDateTime::currentDateTimeUtc());
    };
    QList<QUuid> discarded;
    // The callback receives the id of each removed item, which lets the owner discard whatever it
    // keeps for that item.
    HistoryList list([&](const QUuid& id) { discarded.append(id); });
    const auto a = make(QStringLiteral("a"));
    const auto b = make(QStringLiteral("b"));
    list.replace({a, b});
    ASSERT_EQ(list.item(b->id()), b); // the lookup is built here; front inserts only shift it
    std::vector<HistoryList::ItemPtr> front;
    // Afterwards the order is new 2, new 1, new 0, a, b. The lookup was built with b at index 1
    // and b now sits at 4, so stored positions must be corrected for the inserts.
    for (int i = 0; i < 3; ++i) {
        front.push_back(make(QStringLiteral("new %1").arg(i)));
        list.insertAtFront(front.back());
    }
    for (const auto& entry : {a, b, front[0], front[1], front[2]})
        EXPECT_EQ(list.item(entry->id()), entry) << entry->content().toStdString();

    // Takes one entry from among the new ones and one from the original pair, leaving new 2, new
    // 0, b. Positions shift by different amounts, so a single common offset no longer describes
    // them.
    list.remove({front[1]->id(), a->id()});
    EXPECT_EQ(QSet<QUuid>(discarded.begin(), discarded.end()), (QSet<QUuid>{front[1]->id(), a->id()}))
        << "a removed item's files go with it";
    EXPECT_FALSE(list.item(a->id()));
    EXPECT_EQ(list.item(b->id()), b);
    const auto c = make(QStringLiteral("c"));
    // An insert straight after a removal checks that the lookup is right again before shifting
    // resumes.
    list.insertAtFront(c);
    EXPECT_EQ(list.item(c->id()), c);
    EXPECT_EQ(list.item(front[0]->id()), front[0]);

    // The same id twice (a restore racing a load): the upper entry is the one found.
    const auto twin = std::make_shared<ClipboardItem>(b->id(), QStringLiteral("b again"), ContentType::text,
                                                      QDateTime::currentDateTimeUtc());
    // The twin lands below b. Were the lower entry to overwrite the upper one in the lookup, this
    // would return "b again".
    list.append({twin});
    EXPECT_EQ(list.item(b->id()), b);
}

TEST(History, DeleteAndUndoKeepEverythingAndTenBatches)
{
    CaptureFixture f;
    std::vector<ClipboardManager::ItemPtr> made;
    for (int i = 0; i < 12; ++i)
        made.push_back(f.addStored(QStringLiteral("item %1").arg(i), f.now.addSecs(-i)));
    made[0]->setImageData(samplePng());
    made[0]->setTags({QStringLiteral("t")});
    made[0]->setIsPinned(true);
    f.container->mainContext().save();
    f.restart(); // nothing loaded in memory: the delete must fetch the bytes itself
    auto& m = f.make();
    const auto first = m.item(made[0]->id());
    ASSERT_TRUE(first);

    // The unknown id is skipped and not counted: four ids go in and 3 comes back.
    EXPECT_EQ(m.removeItems({made[0]->id(), made[1]->id(), made[2]->id(), QUuid::createUuid()}), 3);
    EXPECT_EQ(m.items().size(), 9u);
    EXPECT_FALSE(m.item(made[1]->id()));
    // Moving the clock between delete and undo lets the check below tell the time of the restore
    // from the time of the deletion.
    f.now = f.now.addSecs(60);
    EXPECT_EQ(m.undoLastDelete(), 3);
    EXPECT_EQ(m.items().size(), 12u);
    const auto back = m.item(made[0]->id());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->imageData(), samplePng());
    EXPECT_EQ(back->tags(), QStringList{QStringLiteral("t")});
    EXPECT_TRUE(back->isPinned());
    // Undo keeps the original timestamp but starts the cleanup clock at the restore, so an old
    // item brought back is not swept at once.
    EXPECT_EQ(back->timestamp(), made[0]->timestamp());
    EXPECT_EQ(back->cleanupClock(), f.now);
    EXPECT_EQ(f.stored().size(), 12u);

    // Eleven single deletes keep ten batches: the first can no longer come back.
    for (int i = 0; i < 11; ++i)
        m.deleteItems({m.items().back()});
    // Of 12 items one is left after eleven deletions, and ten undos bring the list to 11. The
    // bound on the loop ends the test even if canUndoDelete() stayed true.
    int restoredCount = 0;
    for (int undo = 0; undo < 11 && m.canUndoDelete(); ++undo)
        restoredCount += m.undoLastDelete();
    EXPECT_FALSE(m.canUndoDelete()) << "ten undos did not empty the undo list";
    EXPECT_EQ(restoredCount, 10);
    EXPECT_EQ(m.items().size(), 11u);
    // With nothing left to undo, and below with an id that is not in the history, the answer is 0
    // and not an error.
    EXPECT_EQ(m.undoLastDelete(), 0);
    EXPECT_EQ(m.removeItems({QUuid::createUuid()}), 0);
}

TEST(History, GroupUpkeepAndUse)
{
    CaptureFixture f;
    auto a = f.addStored(QStringLiteral("a"));
    auto b = f.addStored(QStringLiteral("b"));
    auto c = f.addStored(QStringLiteral("c"));
    a->setIsPinned(true); // pinned but in no group
    f.container->mainContext().save();
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Work"));
    f.snippets->addCollection(group);
    const QUuid dangling = QUuid::createUuid();
    f.snippets->addItemToCollection(b->id(), group->id());
    f.snippets->addItemToCollection(dangling, group->id());
    auto& m = f.make();

    // Reconciliation works both ways: an id without an item leaves its group, a pinned item
    // outside all groups is filed in one, and an item that a group holds becomes pinned.
    m.reconcileReservoirMembership();
    EXPECT_FALSE(group->itemIDs().contains(dangling));
    EXPECT_TRUE(f.snippets->isItemInAnyCollection(a->id()));
    EXPECT_TRUE(m.item(b->id())->isPinned());

    // Leaving the last group unpins and restarts the clock; leaving one of two does not.
    auto second = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Two"));
    f.snippets->addCollection(second);
    f.snippets->addItemToCollection(b->id(), second->id());
    m.removeFromGroup(m.item(b->id()), group->id());
    EXPECT_TRUE(m.item(b->id())->isPinned());
    // Still pinned through the second group, the item is not subject to clean-up, so no clock has
    // been started.
    EXPECT_FALSE(m.item(b->id())->cleanupClock().has_value());
    m.removeFromGroup(m.item(b->id()), second->id());
    EXPECT_FALSE(m.item(b->id())->isPinned());
    EXPECT_EQ(m.item(b->id())->cleanupClock(), f.now);

    // Deleting a group while keeping its items files every id under Saved.
    f.snippets->addItemToCollection(c->id(), group->id());
    // Reconciliation dropped this id earlier. It is added again to show that keeping a group's
    // items carries over its ids without checking that an item exists for each.
    f.snippets->addItemToCollection(dangling, group->id());
    m.deleteGroup(group, true);
    const auto saved = std::find_if(f.snippets->collections().begin(), f.snippets->collections().end(),
                                    [](const auto& g) { return g->id() == ClipboardCollection::savedGroupID(); });
    ASSERT_NE(saved, f.snippets->collections().end());
    EXPECT_TRUE((*saved)->itemIDs().contains(c->id()));
    EXPECT_TRUE((*saved)->itemIDs().contains(dangling));
    EXPECT_TRUE(m.item(c->id())->isPinned());

    // Without keeping: the members that no other group holds go, as one undoable batch; a member
    // of Saved as well stays there.
    f.snippets->addItemToCollection(a->id(), second->id());
    // Reconciliation already filed a in another group, while this group is the only one that holds
    // b. So deleting it removes b alone, and the undo returns 1.
    f.snippets->addItemToCollection(b->id(), second->id());
    m.deleteGroup(second, false);
    EXPECT_TRUE(m.item(a->id()));
    EXPECT_FALSE(m.item(b->id()));
    EXPECT_EQ(m.undoLastDelete(), 1);
    EXPECT_TRUE(m.item(b->id()));

    // Uses count once per calendar day.
    auto item = m.item(c->id());
    m.recordUse({item});
    m.recordUse({item});
    EXPECT_EQ(item->useCount(), 1);
    // Both uses on 1 June count as one; the use on 2 June makes two.
    f.now = f.now.addDays(1);
    m.recordUse({item});
    EXPECT_EQ(item->useCount(), 2);
    EXPECT_EQ(item->lastUsedAt(), f.now);
}

TEST(History, AnUnreadableHistoryIsNotTakenForAnEmptyOne)
{
    CaptureFixture f;
    auto pinned = f.addStored(QStringLiteral("pinned"));
    pinned->setIsPinned(true);
    f.container->mainContext().save();
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Work"));
    f.snippets->addCollection(group);
    f.snippets->addItemToCollection(pinned->id(), group->id());
    f.snippets->addItemToCollection(pinned->id(), ClipboardCollection::savedGroupID());
    // The store is closed before its file is altered and opened again afterwards, so the damage is
    // met as it would be at a launch. Only the items' table is hit, and the groups can still be
    // read for the checks below.
    f.close();
    damageRootPage(f.dir.filePath(QStringLiteral("marbletab.store")), ClipboardItem::entity().name());
    f.open();

    // The launch steps: load, the one-time move of pins into Saved, reconciliation.
    auto& m = f.make();
    m.loadItems();
    EXPECT_FALSE(m.loader().isLoaded());
    m.migratePinnedToSavedIfNeeded(*f.settings);
    // To a history wrongly taken as empty, each member id would look dangling and reconciliation
    // would empty the groups for good. It must therefore leave them alone while the history is not
    // loaded.
    m.reconcileReservoirMembership();

    EXPECT_EQ(savedMembers(f, group->id()), QList<QUuid>{pinned->id()});
    EXPECT_EQ(savedMembers(f, ClipboardCollection::savedGroupID()), QList<QUuid>{pinned->id()});
    EXPECT_FALSE(f.settings->contains(QStringLiteral("didMigratePinnedToSaved_v1")))
        << "the migration waits for a launch that can read the history";
}

TEST(History, PinnedToSavedMigrationIsDoneOnlyOnceItsSavesWentThrough)
{
    CaptureFixture f;
    // A copy of the list, because deleting a collection changes the one that the manager holds.
    const auto groups = f.snippets->collections(); // the Saved group the fixture made
    for (const auto& group : groups)
        f.snippets->deleteCollection(group);
    auto pinned = f.addStored(QStringLiteral("pinned"));
    pinned->setIsPinned(true);
    f.container->mainContext().save();
    auto& m = f.make();
    const QString flag = QStringLiteral("didMigratePinnedToSaved_v1");

    // Creating the Saved group fails: nothing is claimed, the flag stays unset.
    f.container->setFailNextWrites(1000);
    m.migratePinnedToSavedIfNeeded(*f.settings);
    EXPECT_FALSE(f.settings->contains(flag));
    EXPECT_TRUE(savedMembers(f, ClipboardCollection::savedGroupID()).isEmpty());

    // The next attempt (the next launch) succeeds and files the item.
    f.container->setFailNextWrites(0);
    m.migratePinnedToSavedIfNeeded(*f.settings);
    EXPECT_TRUE(f.settings->boolValue(flag));
    EXPECT_EQ(savedMembers(f, ClipboardCollection::savedGroupID()), QList<QUuid>{pinned->id()});
}

// A large history's pins go into Saved with one save: a save per pin held the launch for seconds.
TEST(History, PinnedToSavedMigrationFilesEveryPinWithOneSave)
{
    CaptureFixture f;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    std::vector<ClipboardManager::ItemPtr> pinned;
    for (int i = 0; i < 300; ++i) {
        auto item = f.addStored(QStringLiteral("item %1").arg(i), start.addSecs(i));
        // Leaves out i = 1, 4, 7 and so on, so 200 of the 300 items are pinned, with unpinned ones
        // in between.
        if (i % 3 != 1) {
            item->setIsPinned(true);
            pinned.push_back(item);
        }
    }
    f.container->mainContext().save();
    f.snippets->addItemToCollection(pinned.front()->id(), ClipboardCollection::savedGroupID()); // already there
    auto& m = f.make();
    m.loadItems();
    int saves = 0;
    // Connected only after seeding and loading, so the counter sees the migration's saves and no
    // others.
    QObject::connect(&f.container->mainContext(), &platform::ModelContext::didSave, [&] { ++saves; });

    m.migratePinnedToSavedIfNeeded(*f.settings);

    const QList<QUuid> members = savedMembers(f, ClipboardCollection::savedGroupID());
    EXPECT_EQ(members.size(), qsizetype(pinned.size()));
    for (const auto& item : pinned)
        EXPECT_TRUE(members.contains(item->id()));
    // The pin filed beforehand keeps its place at the front, and the size check above shows that
    // it was not added a second time.
    EXPECT_EQ(members.front(), pinned.front()->id());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(f.settings->boolValue(QStringLiteral("didMigratePinnedToSaved_v1")));
}

TEST(MissingFiles, CandidatesAndTheScan)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("here.txt"));
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement.
    QFile(present).open(QIODevice::WriteOnly);
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    using Snap = MissingFileScan::FileRefSnapshot;
    const QUuid goneId = QUuid::createUuid(), goneUrlId = QUuid::createUuid();
    // Only the first two rows are candidates: the same missing file as a plain path and as a file
    // URL. The others exist, lie under a /media path that is not in the mount list, lie on a
    // non-local mount, cannot be parsed or are empty. A volume that cannot be checked locally must
    // not make its files look deleted.
    const std::vector<Snap> snaps{
        {goneId, gone, false},
        {goneUrlId, QUrl::fromLocalFile(gone).toString(), false},
        {QUuid::createUuid(), present, false},
        {QUuid::createUuid(), QStringLiteral("/media/tester/Offline/x.txt"), false},
        {QUuid::createUuid(), QStringLiteral("/net/share/x.txt"), false},
        {QUuid::createUuid(), QStringLiteral("file://%zz"), false},
        {QUuid::createUuid(), QString(), false},
    };
    const auto found = MissingFileScan::missingFileCandidateIDs(
        snaps, {QStringLiteral("/"), QStringLiteral("/net/share")}, {QStringLiteral("/net/share")});
    EXPECT_EQ(found, (QList<QUuid>{goneId, goneUrlId}));

    // The scan: unpinned file items and image items without bytes, in list order.
    CaptureFixture f;
    auto file = f.addStored(QStringLiteral("f"));
    file->setContentTypeRaw(QStringLiteral("file"));
    file->setFileURL(gone);
    auto imageWithBytes = f.addStored(QStringLiteral("i"));
    imageWithBytes->setContentTypeRaw(QStringLiteral("image"));
    imageWithBytes->setFileURL(gone);
    imageWithBytes->setImageData(samplePng());
    auto imageOnly = f.addStored(QStringLiteral("j"));
    imageOnly->setContentTypeRaw(QStringLiteral("image"));
    imageOnly->setFileURL(gone);
    auto pinned = f.addStored(QStringLiteral("p"));
    pinned->setContentTypeRaw(QStringLiteral("file"));
    pinned->setFileURL(gone);
    pinned->setIsPinned(true);
    // The content is the path of the missing file, but the item is text, so the scan must pass it
    // over.
    auto text = f.addStored(gone);
    f.container->mainContext().save();
    auto& m = f.make();
    // Empty until the callback has run, so waiting can tell a scan still under way from one that
    // found nothing.
    std::optional<QList<QUuid>> result;
    m.missingFileItemIDs([&](QList<QUuid> idsFound) { result = idsFound; });
    // The result is matched against the history as it stands when the scan ends, so an id deleted
    // meanwhile is not reported.
    m.removeItems({imageOnly->id()}); // deleted while the scan runs
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QList<QUuid>{file->id()});
}

TEST(HistoryLoading, ALongHistoryLoadsInSlicesWhileCaptureGoesOn)
{
    CaptureFixture f;
    auto& context = f.container->mainContext();
    // More than the first slice holds, so make() returns with the history only partly loaded.
    constexpr int count = 4500;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("entry %1").arg(i), ContentType::text,
                                                    f.now.addSecs(-i));
        item->setIsPinned(i % 1000 == 999);
        context.insert(item);
    }
    context.save();
    // A complete read straight from storage, taken before the manager exists, gives the order that
    // the sliced load must reproduce.
    const auto expected = f.storage->loadItems().value();

    ClipboardManager& m = f.make();
    EXPECT_FALSE(m.loader().isLoaded());
    EXPECT_LT(m.items().size(), size_t(count));
    EXPECT_EQ(m.items().front(), expected.front());  // pinned first, newest first
    int signals = 0;
    bool ranAfterLoad = false;
    QObject::connect(&m, &ClipboardManager::historyLoaded, [&] { ++signals; });
    // Records whether the list was complete at the moment of the callback. The comparison is "at
    // least" because the item captured during loading may already be in it.
    m.whenHistoryLoaded([&] { ranAfterLoad = m.items().size() >= size_t(count); });

    m.startMonitoring();
    f.pasteboard.copyText(QStringLiteral("copied while loading"));
    // Polls directly instead of through the fixture, so that the queued insertion runs on the same
    // event loop turns as the remaining slices.
    m.capture().pollTick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m.loader().isLoaded(); })) << "the history never loaded";
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(ranAfterLoad);
    ASSERT_EQ(m.items().size(), size_t(count) + 1);
    // A new capture goes to the very front, above even the pinned items, and slices that arrive
    // later must not push in ahead of it.
    EXPECT_EQ(m.items().front()->content(), QStringLiteral("copied while loading"));
    ClipboardManager::ItemList rest(m.items().begin() + 1, m.items().end());
    // Without the captured item, the 4500 loaded ones must match in order, which rules out a slice
    // skipped, repeated or shifted by the insertion.
    EXPECT_EQ(ids(rest), ids(ClipboardManager::ItemList(expected.begin(), expected.end())));
}
