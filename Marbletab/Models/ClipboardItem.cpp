/*
 * Builds history items and derives what is shown or ranked from them: preview, size estimate,
 * dates and use score. Preview and size start from the stored head of the content, so that a long
 * text need not be loaded for them. Absolute dates pass through ICU in three steps, from skeleton
 * to pattern to formatter; patterns are shared by all threads under a mutex, while formatters
 * belong to one thread. The member functions for dates supply the current time and the system's
 * settings to static ones that take them as arguments.
 */
#include "Marbletab/Models/ClipboardItem.h"

#include "Marbletab/Utilities/TextUtilities.h"

#include <QHash>
#include <QMutex>
#include <QUrl>

#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

ClipboardItem::ClipboardItem(QUuid id, QString content, ContentType contentType, QDateTime timestamp,
                             std::optional<QDateTime> lastUsedAt, qint64 useCount, bool isPinned,
                             std::optional<QDateTime> cleanupClock, std::optional<QByteArray> imageData,
                             std::optional<QByteArray> rtfData, std::optional<QByteArray> htmlData,
                             std::optional<QByteArray> vectorData, std::optional<QString> vectorUTI,
                             std::optional<QString> fileURL, std::optional<QString> fileDisplayName,
                             QStringList tags, QList<QUuid> collectionIDs, std::optional<QString> sourceApp,
                             std::optional<QString> notes)
    : ClipboardItem()
{
    setId(id);
    setContent(std::move(content));
    // The type is stored as text, and contentType() converts it back on each call.
    setContentTypeRaw(toString(contentType));
    setTimestamp(std::move(timestamp));
    setLastUsedAt(std::move(lastUsedAt));
    setUseCount(useCount);
    setIsPinned(isPinned);
    setCleanupClock(std::move(cleanupClock));
    setImageData(std::move(imageData));
    setRtfData(std::move(rtfData));
    setHtmlData(std::move(htmlData));
    setVectorData(std::move(vectorData));
    setVectorUTI(std::move(vectorUTI));
    setFileURL(std::move(fileURL));
    setFileDisplayName(std::move(fileDisplayName));
    setTags(std::move(tags));
    setCollectionIDs(std::move(collectionIDs));
    setSourceApp(std::move(sourceApp));
    setNotes(std::move(notes));
}

ContentType ClipboardItem::contentType() const
{
    return contentTypeOrText(contentTypeRaw());
}

QString ClipboardItem::typeLabel() const
{
    return label(contentType());
}

QString ClipboardItem::previewText() const
{
    switch (contentType()) {
    case ContentType::image:
        return QStringLiteral("[Image]");
    case ContentType::file: {
        // Only the presence of a name is tested, so a stored empty name is shown as it is.
        if (const auto name = fileDisplayName())
            return *name;
        const QString location = fileURL().value_or(QString());
        const QUrl url(location);
        if (location.isEmpty() || !url.isValid())
            return QStringLiteral("[File]");
        QString path = url.path();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        return path == u"/" ? path : path.section(u'/', -1);
    }
    case ContentType::text:
    case ContentType::code:
    case ContentType::url:
    case ContentType::email:
    case ContentType::phone:
    case ContentType::color: break;
    }
    constexpr qsizetype kLimit = 150;
    // The head a long content keeps in memory nearly always holds 150 characters.
    const QString stored = storedTextHead(Fields::content.index);
    const qsizetype length = contentLength();
    const QStringView head = leftGraphemes(stored, kLimit);
    // The cut removed nothing and the head is the entire content, so no dots are added.
    if (head.size() == length)
        return stored;
    // The cut fell inside the head, so the full 150 characters were found there. With a head of
    // 400 plain letters from a content of 1000, the first 150 and the dots are returned.
    if (head.size() < stored.size())
        return head.toString() + QStringLiteral("...");
    // The limit was not reached before the head ran out, though the content goes on, so only the
    // full text can tell where the cut belongs.
    const QString text = content();
    return leftGraphemes(text, kLimit).toString() + QStringLiteral("...");
}

qint64 ClipboardItem::estimatedContentUTF8Size() const
{
    if (isContentResident())
        return utf8Length(content());
    const QString head = storedTextHead(Fields::content.index);
    // Besides covering empty content, this keeps the division below from dividing by zero.
    if (head.isEmpty())
        return contentLength();
    // Scales the head's bytes per UTF-16 unit to the whole length: a head of 100 units taking 150
    // bytes, in a content of 10'000 units, gives 15'000.
    return qRound64(double(utf8Length(head)) / double(head.size()) * double(contentLength()));
}

namespace {

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(locale.name().toStdString().c_str());
}

icu::UnicodeString toICU(const QString& text)
{
    // Both libraries hold UTF-16, so the units are copied without conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromICU(const icu::UnicodeString& text)
{
    // The length has to be passed because ICU's buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone& zone)
{
    // ICU answers an id it does not know with its "unknown" zone rather than null, hence the
    // comparison below.
    std::unique_ptr<icu::TimeZone> result(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(zone.id()))));
    if (*result == icu::TimeZone::getUnknown()) {
        // Offset-only zones such as "UTC+01:00" have no ICU name.
        const int offset = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
        // Qt counts the offset in seconds and ICU in milliseconds: +01:00 is 3600 * 1000 =
        // 3'600'000. The zone made here has no daylight saving rules.
        result = std::make_unique<icu::SimpleTimeZone>(offset * 1000, toICU(QString::fromUtf8(zone.id())));
    }
    return result;
}

// The best pattern for a skeleton in a locale; the generator is costly to build, so patterns
// are remembered per locale.
QString bestPattern(const QLocale& locale, const char* skeleton)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QString key = locale.name() + u'|' + QLatin1String(skeleton);
    // Held while the generator runs too, so two threads asking for the same pattern do not both
    // build it.
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    QString pattern;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_SUCCESS(status))
            pattern = fromICU(best);
    }
    // Anything but "jmm" falls back to month and day, so a new skeleton of another kind needs its
    // own fallback. The fallback is cached as well, and ICU is not asked again.
    if (pattern.isEmpty())
        pattern = QString::fromLatin1(skeleton) == u"jmm" ? QStringLiteral("HH:mm") : QStringLiteral("MMM d");
    cache.insert(key, pattern);
    return pattern;
}

// A date format for a skeleton in the calendar's locale and zone, or null when ICU has none.
// Making one loads the locale's data and the zone's rules (a row's date costs two), so each thread
// keeps the formats it made; a format is used by one thread at a time.
const icu::SimpleDateFormat* dateFormat(const Calendar& calendar, const char* skeleton)
{
    // The returned pointer belongs to this thread's cache. Use it before the next call, which may
    // empty the cache, and never hand it to another thread.
    constexpr qsizetype kKeptFormats = 16;
    thread_local QHash<QString, std::shared_ptr<const icu::SimpleDateFormat>> formats;
    const QString key = calendar.locale.name() + u'|' + QString::fromUtf8(calendar.timeZone.id()) + u'|' +
                        QLatin1String(skeleton);
    if (const auto it = formats.constFind(key); it != formats.constEnd())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(toICU(bestPattern(calendar.locale, skeleton)),
                                                           icuLocale(calendar.locale), status);
    if (U_FAILURE(status))
        return nullptr;
    // The format takes ownership of the zone, hence release().
    format->adoptTimeZone(icuTimeZone(calendar.timeZone).release());
    if (formats.size() >= kKeptFormats)
        formats.clear();
    return formats.insert(key, std::move(format))->get();
}

QString formatWithSkeleton(const QDateTime& date, const Calendar& calendar, const char* skeleton)
{
    const icu::SimpleDateFormat* format = dateFormat(calendar, skeleton);
    if (!format)
        return calendar.inZone(date).toString(QStringLiteral("HH:mm"));
    icu::UnicodeString out;
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), out);
    return fromICU(out);
}

} // namespace

QString ClipboardItem::formatDateTime(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    // The "j" in the skeleton asks ICU for the locale's own hour style, 12 or 24 hours.
    const QString time = formatWithSkeleton(date, calendar, "jmm");
    if (calendar.isSameDay(date, now))
        return time;
    const QDateTime yesterday = calendar.addingDays(now, -1);
    // Calendar days count, not elapsed hours: at 09:00, a time of 23:50 the evening before is
    // already "Yesterday". If the day before cannot be computed, `now` takes its place; that
    // comparison has just failed, so the full date is used.
    if (calendar.isSameDay(date, yesterday.isValid() ? yesterday : now))
        return QStringLiteral("Yesterday ") + time;
    return formatWithSkeleton(date, calendar, "MMMd") + QStringLiteral(", ") + time;
}

QString ClipboardItem::formattedDateTime() const
{
    return formatDateTime(timestamp(), QDateTime::currentDateTimeUtc(), Calendar::current());
}

QString ClipboardItem::formatRelative(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    // The largest unit that is at least one, as in "3 hr. ago" or "in 2 wk.".
    const qint64 seconds = now.secsTo(date);
    const qint64 magnitude = std::llabs(seconds);
    const int sign = seconds < 0 ? -1 : 1;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double value = double(magnitude);
    constexpr qint64 kMinute = 60, kHour = 3600, kDay = 86400, kWeek = 7 * kDay;
    // Ordered from earlier to later, so the month count works alike for past and future dates.
    const QDate from = (seconds < 0 ? date : now).date();
    const QDate to = (seconds < 0 ? now : date).date();
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    // A month counts only once its day is reached: January 31 to March 1 is 2 by month numbers but
    // 1 here.
    if (to.day() < from.day())
        --months;
    // Months are tested before weeks because their length varies: February 1 to March 1 is one
    // month even when it is just 28 days. Integer division drops the remainder throughout, so 30
    // months become 2 years and 20 days become 2 weeks.
    if (months >= 12) {
        unit = UDAT_REL_UNIT_YEAR;
        value = months / 12;
    } else if (months >= 1) {
        unit = UDAT_REL_UNIT_MONTH;
        value = months;
    } else if (magnitude >= kWeek) {
        unit = UDAT_REL_UNIT_WEEK;
        value = magnitude / kWeek;
    } else if (magnitude >= kDay) {
        unit = UDAT_REL_UNIT_DAY;
        value = magnitude / kDay;
    } else if (magnitude >= kHour) {
        unit = UDAT_REL_UNIT_HOUR;
        value = magnitude / kHour;
    } else if (magnitude >= kMinute) {
        unit = UDAT_REL_UNIT_MINUTE;
        value = magnitude / kMinute;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return locale.toString(date, QLocale::ShortFormat);
    icu::UnicodeString out;
    // A negative number selects the past form, so -3 hours reads as "3 hr. ago". Equal times have
    // sign 1 and use the future form.
    formatter.formatNumeric(sign * value, unit, out, status);
    if (U_FAILURE(status))
        return locale.toString(date, QLocale::ShortFormat);
    return fromICU(out);
}

QString ClipboardItem::formattedDate() const
{
    return formatRelative(timestamp(), QDateTime::currentDateTimeUtc(), QLocale::system());
}

double ClipboardItem::mostUsedScore(const QDateTime& asOf) const
{
    const auto lastUse = lastUsedAt();
    return mostUsedScore(useCount(), lastUse ? std::optional<qint64>(lastUse->toMSecsSinceEpoch()) : std::nullopt,
                         asOf.toMSecsSinceEpoch());
}

double ClipboardItem::mostUsedScore(qint64 useCount, std::optional<qint64> lastUsedMSecs, qint64 asOfMSecs)
{
    // An item without a recorded use scores 0, whatever its count.
    if (useCount <= 0 || !lastUsedMSecs)
        return 0;
    // A last use later than `asOf` counts as age 0, so the score never exceeds the use count.
    const double age = std::max(0.0, double(asOfMSecs - *lastUsedMSecs) / 1000.0);
    // The score halves every 30 days without use: 8 uses, the last one 60 days ago, give 8 * 2^-2
    // = 2.
    return double(useCount) * std::exp2(-age / 86400.0 / 30.0);
}
