#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Platform/ObjectStore/FetchDescriptor.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HistoryList;
class StorageManager;
namespace platform {
class UserDefaults;
}

// Removes the items older than the retention period the user chose, unless pinned: a while after
// launch and after each volume event, reading and then removing the items a slice per turn of the
// event loop. Main thread only, except the statics.
class RetentionSweep : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    struct Parts {
        StorageManager& storage;
        HistoryList& list;
        platform::UserDefaults* defaults;
        // Once the whole history is listed, the list is what the sweep selects from.
        std::function<bool()> isHistoryLoaded;
        std::function<bool()> isDemoActive;
        std::function<QDateTime()> now;
        std::function<std::function<void()>(double seconds, std::function<void()> work)> schedule;
        std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> handler)> observeVolumeEvents;
    };
    explicit RetentionSweep(Parts parts, QObject* parent = nullptr);
    ~RetentionSweep() override;

    platform::UserDefaults& defaults() const { return *parts_.defaults; }
    void setDefaults(platform::UserDefaults& defaults) { parts_.defaults = &defaults; }

    // The sweep: selects, then removes, a slice of items per turn of the event loop, so a long
    // history never holds the main thread for long. One sweep at a time.
    void apply();
    bool isSweeping() const { return !candidates_.empty() || !queue_.empty(); }
    void schedule(double seconds);
    void startTriggers();

    // Items removed by one turn of the sweep.
    static constexpr size_t slice = 250;
    // Items read by one turn of the selection: reading an item's age costs about half a
    // microsecond, 45 ms for 100 000 items at once.
    static constexpr size_t selectionSlice = 8192;
    // The retention periods offered, in days.
    static const QList<int>& choices();
    // The stored period when it is one of choices(); else the shortest choice that is longer (the
    // longest choice for a longer period), or the default when the stored value is no period.
    static int days(const platform::UserDefaults& defaults);
    static bool setDays(int days, platform::UserDefaults& defaults);
    static void migrate(platform::UserDefaults& defaults, std::optional<bool> hasExistingData);
    static std::vector<ItemPtr> itemsToSweep(const std::vector<ItemPtr>& items, const QDateTime& cutoff);
    // The same rule as a store query, for counting without loading the items.
    static platform::FetchDescriptor<ClipboardItem> descriptor(const QDateTime& cutoff);

private:
    static bool isDue(const ClipboardItem& item, const QDateTime& cutoff);
    void selectSlice();
    void removeSlice();
    // Runs `step` on the next turn of the event loop.
    void next(void (RetentionSweep::*step)());

    Parts parts_;
    std::function<void()> pending_;
    // The sweep under way: its cut-off, the items it has still to read (from nextCandidate_ on)
    // and those it has still to remove.
    QDateTime cutoff_;
    std::vector<ItemPtr> candidates_;
    size_t nextCandidate_ = 0;
    std::deque<ItemPtr> queue_;
    std::vector<QMetaObject::Connection> observers_;
};
