// History cleanup: the switch and the retention picker, the question before a narrower window
// (with a fixed clock and a counted forecast), and the forecast's count against the sweep's own
// rule on a real store, off the main thread.
#include "SettingsTestSupport.h"
#include "TempAppStore.h"

#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/CleanupSection.h"
#include "Marbletab/Views/Settings/RetentionChange.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

using namespace settingstest;
using Pending = CleanupSectionModel::PendingNarrowing;

TEST(RetentionChange, LabelsMessagesAndTitles)
{
    EXPECT_EQ(RetentionSweep::choices(), (QList<int>{1, 7, 30, 90, 365}));
    // 14 is not among the offered choices, yet a stored value may still hold it, so the label
    // falls back to a plain count of days.
    const std::vector<std::pair<int, const char*>> labels{
        {1, "1 day"}, {7, "1 week"}, {30, "1 month"}, {90, "3 months"}, {365, "1 year"}, {14, "14 days"}};
    for (const auto& [days, label] : labels)
        EXPECT_EQ(RetentionChange::retentionLabel(days), QString::fromUtf8(label));

    // The arguments are the present window, the proposed one and the number of items. Zero is
    // worded as "no items" and one takes the singular, so the three messages cover each form of
    // the count.
    EXPECT_EQ(RetentionChange::narrowingMessage(30, 7, 12),
              QStringLiteral("Keeping items for 1 week instead of 1 month will remove 12 items at the next cleanup. "
                             "Saved items are never removed."));
    EXPECT_EQ(RetentionChange::narrowingMessage(30, 7, 0),
              QStringLiteral("Keeping items for 1 week instead of 1 month will remove no items at the next cleanup. "
                             "Saved items are never removed."));
    EXPECT_EQ(RetentionChange::narrowingMessage(14, 1, 1),
              QStringLiteral("Keeping items for 1 day instead of 14 days will remove 1 item at the next cleanup. "
                             "Saved items are never removed."));
    EXPECT_EQ(RetentionChange::confirmTitle(0), QStringLiteral("Continue"));
    EXPECT_EQ(RetentionChange::confirmTitle(12), QStringLiteral("Remove 12"));
}

TEST(CleanupSection, AWiderWindowIsStoredAtOnceAndANarrowerOneOnlyAfterTheCountedQuestion)
{
    Fixture fixture;
    auto deps = fixture.panes().general.cleanup;
    CleanupSection section(deps, fixture.router);
    CleanupSectionModel& model = section.model();

    // Fresh: off, "1 month", and the picker cannot be used.
    EXPECT_FALSE(section.cleanupSwitch()->isChecked());
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("1 month"));
    EXPECT_FALSE(section.picker()->isEnabled());
    section.cleanupSwitch()->click();
    EXPECT_TRUE(SettingsKeys::historyCleanupArmed.read(fixture.defaults));
    EXPECT_TRUE(section.picker()->isEnabled());

    // 90 days is wider than the default 30, so propose() writes it straight away, with no forecast
    // and no sheet.
    model.propose(90);
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(fixture.defaults), 90);
    EXPECT_EQ(section.sheet(), nullptr);
    EXPECT_TRUE(fixture.cutoffs.isEmpty()) << "nothing counted for a wider window";

    // Narrower: the picker shows the proposal, the count uses the clock's cut-off, the sheet asks.
    fixture.count = 12;
    // 7 is less than the stored 90, so the model holds the proposal as pending. The fixture
    // answers the count within the call here, which is why the sheet can be read right after it.
    model.propose(7);
    ASSERT_EQ(fixture.cutoffs.size(), 1);
    // The cut-off is the fixed clock less 7 × 86,400 = 604,800 seconds, so the forecast does not
    // depend on when the test runs.
    EXPECT_EQ(fixture.cutoffs.front(), fixture.now.addSecs(-7 * 86'400));
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("1 week"));
    // The picker already shows one week, but the setting must stay at 90 until the question is
    // confirmed; a sweep in between would otherwise use the unconfirmed window.
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(fixture.defaults), 90);
    ASSERT_NE(section.sheet(), nullptr);
    EXPECT_EQ(section.sheet()->messageLabel()->text(),
              QStringLiteral("Keeping items for 1 week instead of 3 months will remove 12 items at the next cleanup. "
                             "Saved items are never removed."));
    EXPECT_EQ(section.sheet()->confirmButton()->text(), QStringLiteral("Remove 12"));

    // Cancel keeps the stored window, and the picker shows it again.
    section.sheet()->cancelButton()->click();
    EXPECT_FALSE(model.pending());
    // The model drops the question at once, while the sheet may go away in a later turn of the
    // event loop, so its removal is waited for.
    EXPECT_TRUE(waitUntil([&] { return section.sheet() == nullptr; }));
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("3 months"));

    // No matching item still asks, with "Continue"; confirming stores the window.
    fixture.count = 0;
    // Narrower is judged against the stored window, now 90, so 30 raises the question although it
    // was the window at the start.
    model.propose(30);
    ASSERT_NE(section.sheet(), nullptr);
    EXPECT_EQ(section.sheet()->confirmButton()->text(), QStringLiteral("Continue"));
    section.sheet()->confirmButton()->click();
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(fixture.defaults), 30);
    EXPECT_TRUE(waitUntil([&] { return section.sheet() == nullptr; }));

    // Turning the switch off keeps the window, shown but disabled.
    section.cleanupSwitch()->click();
    EXPECT_FALSE(section.picker()->isEnabled());
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("1 month"));
}

TEST(CleanupSection, ACountThatFailsSaysSoAndOffersNothingToConfirm)
{
    Fixture fixture;
    // Holds back the count's callback in fixture.pendingCount, so the test can look at the state
    // between the question and its answer.
    fixture.deferCount = true;
    SettingsKeys::historyCleanupArmed.write(fixture.defaults, true);
    CleanupSection section(fixture.panes().general.cleanup, fixture.router);
    CleanupSectionModel& model = section.model();

    model.propose(1);
    ASSERT_NE(section.sheet(), nullptr);
    EXPECT_EQ(model.pending()->state, Pending::Count::counting);
    EXPECT_FALSE(section.sheet()->confirmButton()->isVisibleTo(section.sheet()));
    // The hidden button cannot be clicked by a user, but confirm() can still be called. The model
    // itself has to refuse until a count has arrived, and again after one has failed.
    model.confirm();
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(fixture.defaults), 30) << "nothing to confirm while counting";

    // An empty optional means that the count failed, which differs from a count of zero: zero
    // offers "Continue", a failure offers no confirm button.
    fixture.pendingCount(std::nullopt);
    EXPECT_EQ(model.pending()->state, Pending::Count::failed);
    EXPECT_FALSE(section.sheet()->messageLabel()->text().contains(QLatin1String("no items")));
    EXPECT_TRUE(section.sheet()->messageLabel()->text().contains(QLatin1String("could not be determined")));
    EXPECT_FALSE(section.sheet()->confirmButton()->isVisibleTo(section.sheet()));
    model.confirm();
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(fixture.defaults), 30);

    // A late answer to an earlier question changes nothing.
    model.cancel();
    // Takes the one-day question's callback out before the next propose() stores its own in the
    // same place. Called afterwards with 5, it must leave the seven-day question counting; the
    // answer of 1 from the newer callback is the one that reaches the button.
    auto late = std::move(fixture.pendingCount);
    model.propose(7);
    late(std::optional<qint64>(5));
    EXPECT_EQ(model.pending()->state, Pending::Count::counting);
    fixture.pendingCount(std::optional<qint64>(1));
    EXPECT_EQ(section.sheet()->confirmButton()->text(), QStringLiteral("Remove 1"));
}

TEST(CleanupSection, AWindowWrittenElsewhereIsFollowedAndOneNotOfferedShowsTheWindowItReadsAs)
{
    Fixture fixture;
    CleanupSection section(fixture.panes().general.cleanup, fixture.router);
    // Written straight to the settings after the section was built, so the switch and the picker
    // have to follow the stored values without a new section.
    SettingsKeys::historyCleanupArmed.write(fixture.defaults, true);
    SettingsKeys::historyRetentionDays.write(fixture.defaults, 365);
    EXPECT_TRUE(section.cleanupSwitch()->isChecked());
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("1 year"));
    // The picker has no entry for 14 or 10000. The first shows as 30 days and the second as the
    // longest choice, 365 days, instead of leaving the picker blank.
    SettingsKeys::historyRetentionDays.write(fixture.defaults, 14);
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("1 month"));
    SettingsKeys::historyRetentionDays.write(fixture.defaults, 10000);
    EXPECT_EQ(section.picker()->currentText(), QStringLiteral("1 year"));
}

TEST(CleanupCount, TheBackgroundCountMatchesTheSweepRuleOnARealStore)
{
    TempStore store;
    auto container = store.open();
    platform::ModelContext& context = container->mainContext();
    PersistenceSaveRecovery recovery{{}, [](platform::ModelContext&) {}};
    StorageManager storage(&context, &recovery);

    const QDateTime cutoff(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // The rule these rows probe: a saved item is left out; otherwise the cleanup clock decides
    // where it is set, and the capture time where it is not. The deciding time must be strictly
    // earlier than the cut-off, so one millisecond before it counts and the exact moment does not.
    const auto add = [&](const char* text, QDateTime captured, std::optional<QDateTime> clock, bool pinned) {
        auto item = makeItem(QString::fromUtf8(text));
        item->setTimestamp(captured);
        item->setCleanupClock(clock);
        item->setIsPinned(pinned);
        context.insert(item);
    };
    add("old", cutoff.addDays(-40), std::nullopt, false);                        // counted
    add("just old", cutoff.addMSecs(-1), std::nullopt, false);                   // counted
    add("at the cut-off", cutoff, std::nullopt, false);                          // not: not earlier
    add("new", cutoff.addDays(1), std::nullopt, false);                          // not
    add("old but saved", cutoff.addDays(-90), std::nullopt, true);               // not: saved
    add("old, clock restarted", cutoff.addDays(-90), cutoff.addDays(2), false);  // not
    add("new, old clock", cutoff.addDays(1), cutoff.addDays(-3), false);         // counted
    add("clock at the cut-off", cutoff.addDays(-9), cutoff, false);              // not
    // The inserts must be saved before the count, which works off the main thread and reads from
    // the store.
    ASSERT_TRUE(storage.flush());

    // The sweep's own selection comes first and sets the expected number: "old", "just old" and
    // "new, old clock". The background count below has to reach the same three through its
    // descriptor.
    const auto swept = ClipboardManager::itemsToSweep(storage.unpinnedItems(), cutoff);
    ASSERT_EQ(swept.size(), 3u);

    QObject receiver;
    // The outer optional tells whether an answer has come, the inner one whether the count
    // succeeded, so a failed count is not mistaken for no answer yet.
    std::optional<std::optional<qint64>> answer;
    Qt::HANDLE answeredOn = nullptr;
    storage.countInBackground(RetentionSweep::descriptor(cutoff), &receiver, [&](std::optional<qint64> count) {
        answer = count;
        answeredOn = QThread::currentThreadId();
    });
    EXPECT_FALSE(answer) << "answered later, never inside the call";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional<qint64>(3));
    EXPECT_EQ(answeredOn, QThread::currentThreadId()) << "delivered on the main thread";

    // A receiver gone before the answer: nothing is delivered.
    bool delivered = false;
    {
        // Destroyed at the end of this block, before the event loop turns again, so the answer
        // finds its receiver gone. The flag lives outside the block and can still be checked.
        QObject shortLived;
        storage.countInBackground(RetentionSweep::descriptor(cutoff), &shortLived,
                                  [&](std::optional<qint64>) { delivered = true; });
    }
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a wrong delivery would show.
    spin(200);
    EXPECT_FALSE(delivered);
}
