#include "Marbletab/Services/RetentionSweep.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryList.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

RetentionSweep::RetentionSweep(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

RetentionSweep::~RetentionSweep()
{
    if (pending_)
        pending_();
    for (const auto& connection : observers_)
        QObject::disconnect(connection);
}

const QList<int>& RetentionSweep::choices()
{
    static const QList<int> days{1, 7, 30, 90, 365};
    return days;
}

int RetentionSweep::days(const platform::UserDefaults& defaults)
{
    // A hand-edited or damaged value must never make the sweep delete more than the user chose:
    // a period that was never offered counts as the next longer one offered (one beyond them all
    // as the longest), and no period at all (0, a negative number) as the default.
    const qint64 stored = SettingsKeys::historyRetentionDays.read(defaults);
    if (stored < choices().front())
        return int(SettingsKeys::historyRetentionDays.fallback());
    for (const int choice : choices())
        if (choice >= stored)
            return choice;
    return choices().back();
}

bool RetentionSweep::setDays(int days, platform::UserDefaults& defaults)
{
    if (!choices().contains(days))
        return false;
    SettingsKeys::historyRetentionDays.write(defaults, days);
    return true;
}

void RetentionSweep::migrate(platform::UserDefaults& defaults, std::optional<bool> hasExistingData)
{
    using namespace SettingsKeys;
    if (historyCleanupMigrated.read(defaults) || !hasExistingData)
        return;
    if (!defaults.contains(historyRetentionDays.key()))
        historyRetentionDays.write(defaults, historyRetentionDays.fallback());
    if (*hasExistingData)
        historyCleanupPromptPending.write(defaults, true);
    else
        historyCleanupArmed.write(defaults, true);
    historyCleanupMigrated.write(defaults, true);
}

bool RetentionSweep::isDue(const ClipboardItem& item, const QDateTime& cutoff)
{
    // descriptor()'s rule, on an item in memory.
    return !item.isPinned() && item.cleanupClock().value_or(item.timestamp()) < cutoff;
}

std::vector<RetentionSweep::ItemPtr> RetentionSweep::itemsToSweep(const std::vector<ItemPtr>& items,
                                                                  const QDateTime& cutoff)
{
    std::vector<ItemPtr> victims;
    for (const auto& entry : items)
        if (isDue(*entry, cutoff))
            victims.push_back(entry);
    return victims;
}

platform::FetchDescriptor<ClipboardItem> RetentionSweep::descriptor(const QDateTime& cutoff)
{
    using F = ClipboardItem::Fields;
    // An item's age is its retention clock, else its capture time.
    return {.predicate = F::isPinned == false &&
                         (F::cleanupClock < cutoff || (F::cleanupClock.isNull() && F::timestamp < cutoff))};
}

void RetentionSweep::apply()
{
    if (parts_.isDemoActive())
        return;
    if (!SettingsKeys::historyCleanupArmed.read(*parts_.defaults) || isSweeping())
        return;
    const int retained = days(*parts_.defaults);
    cutoff_ = parts_.now().addMSecs(static_cast<qint64>(retained * -86'400'000.0));
    // Once the whole history is listed it is all in memory: no store read is needed to select.
    const auto& items = parts_.list.items();
    candidates_ = parts_.isHistoryLoaded() ? std::vector<ItemPtr>(items.begin(), items.end())
                                           : parts_.storage.unpinnedItems();
    nextCandidate_ = 0;
    selectSlice();
}

void RetentionSweep::selectSlice()
{
    if (parts_.isDemoActive()) {
        // The list shows demo data now; the next sweep starts afresh.
        candidates_ = {};
        queue_.clear();
        return;
    }
    const size_t end = std::min(candidates_.size(), nextCandidate_ + selectionSlice);
    for (; nextCandidate_ < end; ++nextCandidate_)
        if (isDue(*candidates_[nextCandidate_], cutoff_))
            queue_.push_back(std::move(candidates_[nextCandidate_]));
    if (nextCandidate_ < candidates_.size()) {
        next(&RetentionSweep::selectSlice);
        return;
    }
    candidates_ = {};
    removeSlice();
}

void RetentionSweep::removeSlice()
{
    if (parts_.isDemoActive()) {
        queue_.clear(); // the list shows demo data now; the next sweep starts afresh
        return;
    }
    std::vector<ItemPtr> victims;
    while (!queue_.empty() && victims.size() < slice) {
        ItemPtr victim = std::move(queue_.front());
        queue_.pop_front();
        // Deleted, saved or restored since the selection: the rule is asked again.
        if (!victim->isDeleted() && victim->modelContext() && isDue(*victim, cutoff_))
            victims.push_back(std::move(victim));
    }
    if (!victims.empty()) {
        const QList<QUuid> removed = parts_.storage.remove(victims);
        parts_.list.remove(QSet<QUuid>(removed.begin(), removed.end()));
    }
    if (!queue_.empty())
        next(&RetentionSweep::removeSlice);
}

void RetentionSweep::next(void (RetentionSweep::*step)())
{
    QPointer<RetentionSweep> self(this);
    QTimer::singleShot(0, this, [self, step] {
        if (self)
            (self->*step)();
    });
}

void RetentionSweep::schedule(double seconds)
{
    if (pending_)
        pending_();
    QPointer<RetentionSweep> self(this);
    pending_ = parts_.schedule(seconds, [self] {
        if (self)
            self->apply();
    });
}

void RetentionSweep::startTriggers()
{
    if (!observers_.empty())
        return;
    schedule(5.0);
    QPointer<RetentionSweep> self(this);
    observers_.push_back(parts_.observeVolumeEvents(this, [self] {
        if (self)
            self->schedule(2.0);
    }));
}
