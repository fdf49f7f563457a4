/*
 * Keeps running counts of captures, searches and pastes in one record and stores it in the
 * settings. Each recording method updates the record, then changed() starts the save timer and
 * signals listeners. No timer clears the day, week and month counts: statistics() and
 * recordClipboard() first compare today with lastResetDate_ and clear what has run out. A stored
 * record that cannot be read stays in place until a later change is saved over it.
 */
#include "Marbletab/Services/Statistics/AnalyticsManager.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLocale>

TOVAN_LOGGING_CATEGORY(lcAnalytics, "Analytics")

namespace {

// The entry with the largest count; the first of several equal ones.
template <class Map>
std::optional<typename Map::key_type> largestEntry(const Map& map)
{
    std::optional<typename Map::key_type> best;
    qint64 bestCount = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The first entry is taken whatever its count, so only an empty map gives no result.
        if (!best || it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

} // namespace

AnalyticsManager::Dependencies AnalyticsManager::Dependencies::live()
{
    return {
        .settings = &platform::UserDefaults::standard(),
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .timeZone = [] { return QTimeZone::systemTimeZone(); },
        .firstDayOfWeek = [] { return QLocale::system().firstDayOfWeek(); },
    };
}

AnalyticsManager& AnalyticsManager::shared()
{
    static AnalyticsManager* instance = new AnalyticsManager(Dependencies::live());
    return *instance;
}

AnalyticsManager::AnalyticsManager(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(d_.saveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &AnalyticsManager::saveStatistics);
    // The shared instance is never deleted, so its destructor does not run; this signal is what
    // writes its pending save at exit.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AnalyticsManager::saveNow);
    loadStatistics();
    // A recorded day stands for its middle, so a zone moved by up to 12 hours since still
    // names the same calendar day.
    lastResetDate_ = statistics_.dailyHistory.isEmpty() ? d_.now()
                                                        : statistics_.dailyHistory.lastKey().addSecs(12 * 3600);
    resetPeriodsIfNeeded();
    // Saving here after a failed load would replace the unreadable record with empty counts.
    if (!storedRecordUnreadable_)
        saveStatistics();
}

AnalyticsManager::~AnalyticsManager()
{
    saveNow();
}

// Reading can change the record: on the first call of a new day the expired counts are cleared and
// statisticsChanged() is emitted before the reference is returned.
const ClipboardStatistics& AnalyticsManager::statistics()
{
    if (resetPeriodsIfNeeded()) {
        if (!storedRecordUnreadable_)
            scheduleSave();
        Q_EMIT statisticsChanged();
    }
    return statistics_;
}

void AnalyticsManager::saveNow()
{
    // A running timer marks changes not yet written; without one there is nothing to save.
    if (saveTimer_.isActive())
        saveStatistics();
}

void AnalyticsManager::recordClipboard(const ClipboardItem& item)
{
    recordClipboard(item, graphemeCount(item.content()));
}

void AnalyticsManager::recordClipboard(const ClipboardItem& item, qsizetype characters)
{
    // Must precede the increments, or the first capture of a new day would be added to the old
    // day's count and then cleared with it.
    resetPeriodsIfNeeded();
    // One look-up of the zone per capture: building the system zone reads the zone database.
    const QTimeZone zone = d_.timeZone();
    ++statistics_.totalClipboards;
    ++statistics_.todayClipboards;
    ++statistics_.thisWeekClipboards;
    ++statistics_.thisMonthClipboards;

    ++statistics_.typeDistribution[contentTypeOrText(item.contentTypeRaw())];
    statistics_.mostCopiedType = largestEntry(statistics_.typeDistribution);

    if (const std::optional<QString> app = item.sourceApp(); app && !app->isEmpty())
        ++statistics_.mostUsedApps[*app];

    // The hour and day come from the item's own timestamp, while the day, week and month counts
    // above go by the current time.
    const QDateTime captured = item.timestamp().toTimeZone(zone);
    ++statistics_.hourlyDistribution[captured.time().hour()];
    // The key is local midnight as a UTC instant: a capture at 15:00 on 10 May in UTC+2 counts
    // under 9 May 22:00 UTC. getLast7DaysActivity() must build its keys the same way to find the
    // entries.
    ++statistics_.dailyHistory[captured.date().startOfDay(zone).toUTC()];

    // Relies on totalClipboards already including this capture.
    updateContentLengthStats(characters);
    changed();
}

void AnalyticsManager::recordSearch()
{
    ++statistics_.searchCount;
    changed();
}

void AnalyticsManager::recordPaste()
{
    ++statistics_.pasteCount;
    changed();
}

void AnalyticsManager::resetAllStatistics()
{
    statistics_ = ClipboardStatistics();
    lastResetDate_ = d_.now();
    changed();
}

std::optional<int> AnalyticsManager::getMostProductiveHour() const
{
    return largestEntry(statistics_.hourlyDistribution);
}

double AnalyticsManager::getTypePercentage(ContentType type) const
{
    if (statistics_.totalClipboards < 1)
        return 0;
    return double(statistics_.typeDistribution.value(type, 0)) / double(statistics_.totalClipboards) * 100.0;
}

QList<QPair<QDateTime, qint64>> AnalyticsManager::getLast7DaysActivity() const
{
    const QTimeZone zone = d_.timeZone();
    const QDate today = d_.now().toTimeZone(zone).date();
    QList<QPair<QDateTime, qint64>> days;
    days.reserve(7);
    // Runs from the oldest day to today. Steps are calendar days, not 24 hours, so a daylight
    // saving change does not shift the keys.
    for (int back = 6; back >= 0; --back) {
        const QDateTime start = today.addDays(-back).startOfDay(zone).toUTC();
        if (start.isValid())
            days.append({start, statistics_.dailyHistory.value(start, 0)});
    }
    return days;
}

QDate AnalyticsManager::weekStart(QDate day) const
{
    const int first = static_cast<int>(d_.firstDayOfWeek());
    // Adding 7 keeps the remainder from going negative: for a Wednesday (3) and weeks starting on
    // Sunday (7), (3 - 7 + 7) % 7 goes back 3 days.
    return day.addDays(-((day.dayOfWeek() - first + 7) % 7));
}

void AnalyticsManager::loadStatistics()
{
    const QString key = SettingsKeys::clipboardStatistics.key();
    if (!d_.settings->contains(key))
        return;
    const std::optional<QByteArray> bytes = d_.settings->data(key);
    if (!bytes) {
        storedRecordUnreadable_ = true;
        qCWarning(lcAnalytics) << "The stored statistics are not a data value; they stay untouched until the next count";
        return;
    }
    auto decoded = ClipboardStatistics::decodeFromSettings(*bytes);
    if (!decoded) {
        storedRecordUnreadable_ = true;
        qCWarning(lcAnalytics) << "The stored statistics cannot be read; they stay untouched until the next count:"
                               << decoded.error().what();
        return;
    }
    statistics_ = std::move(decoded).value();
}

bool AnalyticsManager::resetPeriodsIfNeeded()
{
    const QDateTime now = d_.now();
    const QTimeZone zone = d_.timeZone();
    const QDate last = lastResetDate_.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    // Any other day counts as a new one, even an earlier one after the clock was set back.
    if (last == today)
        return false;
    statistics_.todayClipboards = 0;
    // Week and month are tested separately, as a month can change in the middle of a week.
    if (weekStart(last) != weekStart(today))
        statistics_.thisWeekClipboards = 0;
    if (last.year() != today.year() || last.month() != today.month())
        statistics_.thisMonthClipboards = 0;
    lastResetDate_ = now;
    return true;
}

void AnalyticsManager::updateContentLengthStats(qint64 length)
{
    const auto n = double(statistics_.totalClipboards);
    // Extends the mean without keeping the lengths: an average of 10 over 3 captures and a fourth
    // of 30 give (30 + 10 * 3) / 4 = 15. The count is at least 1 here, so the division is defined.
    statistics_.averageContentLength = (double(length) + statistics_.averageContentLength * (n - 1)) / n;
    if (statistics_.longestContent == 0 || length > statistics_.longestContent)
        statistics_.longestContent = length;
    // Zero stands for no length yet; without that test no length could ever replace the initial 0.
    if (statistics_.shortestContent == 0 || length < statistics_.shortestContent)
        statistics_.shortestContent = length;
}

void AnalyticsManager::saveStatistics()
{
    saveTimer_.stop();
    SettingsKeys::clipboardStatistics.write(*d_.settings, statistics_.encodeForSettings());
    // The stored value is now this object's own record, so later saves need not hold back.
    storedRecordUnreadable_ = false;
}

void AnalyticsManager::scheduleSave()
{
    // A running timer is not restarted, so a steady stream of changes cannot keep putting off the
    // save.
    if (!saveTimer_.isActive())
        saveTimer_.start();
}

void AnalyticsManager::changed()
{
    scheduleSave();
    Q_EMIT statisticsChanged();
}
