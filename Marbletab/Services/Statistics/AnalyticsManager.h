#pragma once

#include "Marbletab/Models/ClipboardStatistics.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <optional>

class ClipboardItem;

namespace platform {
class UserDefaults;
}

// The local usage counters: kept text captures, non-empty searches and posted overlay pastes, in
// one record saved under "clipboardStatistics" within a second of a change. Nothing leaves the
// machine.
//
// The period counters (today, this week, this month) are zeroed when their period has ended. The
// moment they were last zeroed is not stored: at start it is taken from the newest recorded day,
// and the check runs at start, before each count and whenever the record is read for display, so
// a process that stays up past midnight starts the new day at zero.
//
// Every change is stored within a second, together with the changes that follow it, and at once
// when the application quits or an export reads the record: writing the settings file (a disk
// flush on the main thread) after each capture would cost every copy of a quick series a few
// milliseconds of CPU and a wait for the disk. What a crash can take is the last second's counts.
//
// A stored record that cannot be read is left as it is (and logged) until the next count writes a
// new one: a record from a newer version is not wiped at start.
//
// Main thread only.
class AnalyticsManager : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        std::function<QDateTime()> now;
        // The zone that days and hours are counted in.
        std::function<QTimeZone()> timeZone;
        std::function<Qt::DayOfWeek()> firstDayOfWeek;
        // How long a change waits to be stored with the ones that follow it.
        int saveDelayMs = 1'000;
        static Dependencies live();
    };

    static AnalyticsManager& shared();
    explicit AnalyticsManager(Dependencies dependencies, QObject* parent = nullptr);
    ~AnalyticsManager() override;

    // The record, its period counters brought up to date first.
    const ClipboardStatistics& statistics();

    // Counts one kept text capture.
    void recordClipboard(const ClipboardItem& item);
    // The same with the content's count of user-perceived characters already made.
    void recordClipboard(const ClipboardItem& item, qsizetype characters);
    void recordSearch();
    void recordPaste();
    void resetAllStatistics();
    // Stores a change still waiting (before an export, at quit).
    void saveNow();

    // The busiest hour of the day (0–23); none before the first capture.
    std::optional<int> getMostProductiveHour() const;
    // The type's share of all counted captures, 0–100.
    double getTypePercentage(ContentType type) const;
    // Seven (start of day, count) pairs, six days ago first, today last.
    QList<QPair<QDateTime, qint64>> getLast7DaysActivity() const;

Q_SIGNALS:
    // Once per operation that changed the record.
    void statisticsChanged();

private:
    QDate weekStart(QDate day) const;
    void loadStatistics();
    // Zeroes the counters of a day, week or month that has ended; true when anything changed.
    bool resetPeriodsIfNeeded();
    void updateContentLengthStats(qint64 length);
    void saveStatistics();
    void scheduleSave();
    // Stores the record soon and tells the observers.
    void changed();

    Dependencies d_;
    ClipboardStatistics statistics_;
    QDateTime lastResetDate_;
    bool storedRecordUnreadable_ = false;
    QTimer saveTimer_;
};
