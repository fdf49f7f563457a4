#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

// What the history cleanup section shows and decides: the switch that arms the retention sweep,
// the window it keeps unsaved items for, and the question asked before a shorter window is
// stored. A shorter window is only proposed until the user confirms it, with a forecast of how
// many unsaved items the next sweep would remove, counted off the main thread. A count that could
// not be made says so and offers nothing to confirm. Nothing here removes an item. Main thread
// only.
class CleanupSectionModel : public QObject {
    Q_OBJECT
public:
    // Counts the unsaved items the sweep would remove at this cut-off; `done` runs on the main
    // thread while `receiver` lives, with the count or nothing when the history could not be read.
    using CountSweepable =
        std::function<void(const QDateTime& cutoff, QObject* receiver, std::function<void(std::optional<qint64>)> done)>;

    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        std::function<QDateTime()> now;
        CountSweepable countSweepable;
        static Dependencies live();
    };

    // A shorter window waiting for an answer.
    struct PendingNarrowing {
        enum class Count { counting, counted, failed };
        int oldDays = 0;
        int newDays = 0;
        Count state = Count::counting;
        qint64 count = 0;

        QString message() const;
        // The confirming button's title; none while counting or when the count failed.
        std::optional<QString> confirmTitle() const;
    };

    explicit CleanupSectionModel(Dependencies dependencies, QObject* parent = nullptr);

    bool cleanupEnabled() const;
    void setCleanupEnabled(bool enabled);
    // The stored window (30 while absent).
    int storedDays() const;
    // What the picker shows: the proposed window while one is pending, else the stored one.
    int shownDays() const;
    const std::optional<PendingNarrowing>& pending() const { return pending_; }

    // A window picked by the user: an equal or longer one is stored at once; a shorter one becomes
    // pending while its removals are counted.
    void propose(int days);
    void confirm();
    void cancel();

Q_SIGNALS:
    // Anything shown changed (stored keys, the pending narrowing, its count).
    void changed();

private:
    Dependencies d_;
    std::optional<PendingNarrowing> pending_;
    quint64 generation_ = 0;
};
