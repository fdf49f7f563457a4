/*
 * Covers how smart lists decide whether an item belongs to them. A criterion joins a field, an
 * operator and a text value and is evaluated against one item, with a fixed clock and calendar
 * where dates matter. A list decodes its criteria from stored strings and combines them by match
 * mode, or ignores them and compares the item's source app with the current one. Values that do
 * not parse are fed in at both levels, because stored text can hold anything and the outcome has
 * to be defined.
 */
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"

#include <gtest/gtest.h>

namespace {
// Stands between field, operator and value in a stored criterion, so a complete entry has at least
// two of them.
const QChar kSep(0x0001);

// Without an app argument the source app is absent, not an empty string; the cases with an empty
// app value depend on this.
std::shared_ptr<ClipboardItem> item(const QString& content, std::optional<QString> app = std::nullopt,
                                    QStringList tags = {}, bool pinned = false)
{
    auto result = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text);
    result->setSourceApp(std::move(app));
    result->setTags(std::move(tags));
    result->setIsPinned(pinned);
    return result;
}

// Passes no clock or calendar, so the date cases call evaluate directly with fixed ones.
bool eval(CriterionField field, CriterionOp op, const QString& value, const ClipboardItem& target)
{
    return SmartCriterion{field, op, value}.evaluate(target);
}

// A fixed zone keeps the date cases independent of the machine's settings, and this one has a
// clock change in late March for them to cross.
Calendar berlin() { return Calendar{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::Germany)}; }
} // namespace

TEST(SmartCriterion, EnumerationsAndLabels)
{
    // The underscore belongs to the enumerator alone: the stored word is "is", and "is_" does not
    // parse. Field names are matched with their case, so "Tag" is unknown too.
    EXPECT_EQ(toString(CriterionOp::is_), "is");
    EXPECT_EQ(fromString<CriterionOp>(u"is"), CriterionOp::is_);
    EXPECT_EQ(fromString<CriterionOp>(u"is_"), std::nullopt);
    EXPECT_EQ(fromString<CriterionField>(u"Tag"), std::nullopt);
    EXPECT_EQ(operators(CriterionField::content).first(), CriterionOp::contains);
    EXPECT_EQ(operators(CriterionField::length), (QList<CriterionOp>{CriterionOp::greaterThan, CriterionOp::lessThan}));
    // Known values are shown by their label, as with phone and last7. Unknown ones such as pdf and
    // lastWeek appear as stored, so a summary can be made for them as well.
    const std::tuple<CriterionField, CriterionOp, QString, QString> summaries[] = {
        {CriterionField::type, CriterionOp::is_, "phone", "Type is Phone"},
        {CriterionField::tag, CriterionOp::isNot, "work", "Tag is not work"},
        {CriterionField::date, CriterionOp::within, "last7", "Date within Last 7 days"},
        {CriterionField::date, CriterionOp::within, "lastWeek", "Date within lastWeek"},
        {CriterionField::length, CriterionOp::greaterThan, "10", "Length greater than 10"},
        {CriterionField::saved, CriterionOp::is_, "false", "Saved is Not saved"},
        {CriterionField::type, CriterionOp::is_, "pdf", "Type is pdf"},
        {CriterionField::app, CriterionOp::is_, "Notes", "Source App is Notes"},
    };
    for (const auto& [field, op, value, summary] : summaries)
        EXPECT_EQ((SmartCriterion{field, op, value}.summary()), summary);
}

TEST(SmartCriterion, TypeAppTagSaved)
{
    auto plain = item(QStringLiteral("x"), QStringLiteral("Notes"), {QStringLiteral("work")}, true);
    auto odd = item(QStringLiteral("x"));
    // An unknown stored type reads as text, which is why this item matches "text" below.
    odd->setContentTypeRaw(QStringLiteral("video"));

    // The value is compared with the stored name, not the label, so the capital letter makes it
    // fail.
    EXPECT_FALSE(eval(CriterionField::type, CriterionOp::is_, "Text", *plain));
    EXPECT_TRUE(eval(CriterionField::type, CriterionOp::is_, "text", *plain));
    EXPECT_TRUE(eval(CriterionField::type, CriterionOp::is_, "text", *odd));
    EXPECT_TRUE(eval(CriterionField::type, CriterionOp::contains, "url", *plain)); // other ops negate

    // An empty value stands for no source app: it matches the item without one and not the item
    // from Notes.
    EXPECT_TRUE(eval(CriterionField::app, CriterionOp::is_, "", *odd));
    EXPECT_FALSE(eval(CriterionField::app, CriterionOp::is_, "", *plain));
    EXPECT_TRUE(eval(CriterionField::app, CriterionOp::isNot, "", *plain));
    EXPECT_FALSE(eval(CriterionField::app, CriterionOp::is_, "notes", *plain));
    // The same word spelled in two ways: é as one code point in the item, and e followed by a
    // combining accent in the criterion. They must count as equal although their code units
    // differ.
    plain->setSourceApp(QStringLiteral("Caf\u00E9"));
    EXPECT_TRUE(eval(CriterionField::app, CriterionOp::is_, QStringLiteral("Cafe\u0301"), *plain));

    // Tags ignore case, unlike the source app two checks earlier, where "notes" did not match
    // "Notes".
    EXPECT_TRUE(eval(CriterionField::tag, CriterionOp::is_, "Work", *plain));
    EXPECT_FALSE(eval(CriterionField::tag, CriterionOp::is_, "work", *odd));
    EXPECT_TRUE(eval(CriterionField::tag, CriterionOp::isNot, "work", *odd));

    EXPECT_TRUE(eval(CriterionField::saved, CriterionOp::is_, "true", *plain));
    // Only the exact word "true" asks for saved items. Anything else, even "TRUE" or an empty
    // value, asks for unsaved ones, so it matches the unpinned item and not the pinned one.
    for (const char* value : {"false", "yes", "", "TRUE"}) {
        EXPECT_TRUE(eval(CriterionField::saved, CriterionOp::is_, QString::fromLatin1(value), *odd)) << value;
        EXPECT_FALSE(eval(CriterionField::saved, CriterionOp::is_, QString::fromLatin1(value), *plain)) << value;
    }
    EXPECT_TRUE(eval(CriterionField::saved, CriterionOp::isNot, "true", *odd));
}

TEST(SmartCriterion, Content)
{
    auto hello = item(QStringLiteral("hello world"));
    EXPECT_TRUE(eval(CriterionField::content, CriterionOp::contains, "WORLD", *hello));
    EXPECT_FALSE(eval(CriterionField::content, CriterionOp::contains, "", *hello));   // empty is contained nowhere
    EXPECT_TRUE(eval(CriterionField::content, CriterionOp::notContains, "", *hello));
    EXPECT_FALSE(eval(CriterionField::content, CriterionOp::notContains, "o w", *hello));
    EXPECT_TRUE(eval(CriterionField::content, CriterionOp::beginsWith, "HELLO", *hello));
    EXPECT_TRUE(eval(CriterionField::content, CriterionOp::endsWith, "WORLD", *hello));
    // Operators that do not fit content give false, isNot included, even though the value is the
    // whole text. The type field differs, as other operators negate there.
    for (CriterionOp op : {CriterionOp::is_, CriterionOp::isNot, CriterionOp::within, CriterionOp::greaterThan, CriterionOp::lessThan})
        EXPECT_FALSE(eval(CriterionField::content, op, "hello world", *hello)) << toString(op).toStdString();

    auto x = item(QStringLiteral("xxabcxx"));
    // The pattern may match anywhere in the text unless it is anchored, and one that does not
    // compile matches nothing.
    EXPECT_TRUE(eval(CriterionField::content, CriterionOp::matchesRegex, "abc", *x));
    EXPECT_FALSE(eval(CriterionField::content, CriterionOp::matchesRegex, "^abc$", *x));
    EXPECT_FALSE(eval(CriterionField::content, CriterionOp::matchesRegex, "(", *x));
    // The final exclamation mark makes a match impossible, but a run of 50,000 letters can be
    // split into ones and twos in a vast number of ways. Evaluation must still end, and with
    // false.
    auto runaway = item(QString(50000, u'a') + u'!');
    EXPECT_FALSE(eval(CriterionField::content, CriterionOp::matchesRegex, "^(a|aa)+$", *runaway));
}

TEST(SmartCriterion, Length)
{
    // A thumbs-up with a skin tone is two code points and four UTF-16 units. The checks against 1
    // and 2 below need it counted as a single character.
    const QString emoji = QStringLiteral("👍🏽");
    auto nine = item(QString(9, u'x'));
    auto ten = item(QString(10, u'x'));
    auto eleven = item(QString(11, u'x'));
    auto empty = item(QString());
    auto oneEmoji = item(emoji);
    const auto gt = [](const QString& v, const ClipboardItem& i) { return eval(CriterionField::length, CriterionOp::greaterThan, v, i); };
    const auto lt = [](const QString& v, const ClipboardItem& i) { return eval(CriterionField::length, CriterionOp::lessThan, v, i); };
    // Both bounds are exclusive: eleven characters are more than 10, nine are fewer, and exactly
    // ten are neither.
    EXPECT_TRUE(gt("10", *eleven));
    EXPECT_FALSE(gt("10", *ten));
    EXPECT_FALSE(lt("10", *ten));
    EXPECT_TRUE(lt("10", *nine));
    EXPECT_TRUE(eval(CriterionField::length, CriterionOp::is_, "10", *nine));   // like lessThan
    // A leading sign is accepted. With -1 as the bound even an empty text qualifies, since 0 is
    // greater.
    EXPECT_TRUE(gt("+10", *eleven));
    EXPECT_TRUE(gt("-1", *empty));
    EXPECT_TRUE(lt("2", *oneEmoji));
    EXPECT_FALSE(gt("1", *oneEmoji));
    // This is the largest qint64, so it parses and every length here is below it. One more, tried
    // in the next loop, does not parse.
    EXPECT_TRUE(gt("9223372036854775807", *ten) == false);
    EXPECT_TRUE(lt("9223372036854775807", *ten));
    // A value that is not a whole number makes both comparisons false. Eleven and nine would pass
    // for a bound of 10, so trimming " 10" or cutting "10.5" short would show up here.
    for (const char* bad : {"ten", "", " 10", "10.5", "10 ", "9223372036854775808", "+", "-"}) {
        EXPECT_FALSE(gt(QString::fromLatin1(bad), *eleven)) << bad;
        EXPECT_FALSE(lt(QString::fromLatin1(bad), *nine)) << bad;
    }
    // Without its sign this number is one above the largest qint64, so reading the digits first
    // and negating afterwards would lose it.
    EXPECT_EQ(parseInt64(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(parseInt64(u"-9223372036854775809"), std::nullopt);
}

TEST(SmartCriterion, DateWindows)
{
    const Calendar calendar = berlin();
    const QDateTime now(QDate(2026, 3, 31), QTime(15, 0), calendar.timeZone); // last day of a month, after the DST change
    const QDateTime todayStart(QDate(2026, 3, 31), QTime(0, 0), calendar.timeZone);
    const QDateTime tomorrowStart(QDate(2026, 4, 1), QTime(0, 0), calendar.timeZone);
    // Stamps a new item and judges it against the fixed clock and calendar above, so the results
    // do not depend on when the test runs.
    const auto within = [&](const QString& window, const QDateTime& stamp, CriterionOp op = CriterionOp::within) {
        auto i = item(QStringLiteral("x"));
        i->setTimestamp(stamp);
        return SmartCriterion{CriterionField::date, op, window}.evaluate(*i, now, calendar);
    };
    // A window includes its start and excludes its end: midnight today is inside, midnight
    // tomorrow is not.
    EXPECT_TRUE(within("today", todayStart));
    EXPECT_FALSE(within("today", tomorrowStart));
    const QDateTime lateYesterday = todayStart.addSecs(-1);
    EXPECT_TRUE(within("yesterday", lateYesterday));
    EXPECT_TRUE(within("last7", lateYesterday));
    EXPECT_TRUE(within("last30", lateYesterday));
    EXPECT_FALSE(within("today", lateYesterday));
    // Window names are case-sensitive, and an unknown one matches nothing.
    EXPECT_FALSE(within("Today", todayStart));
    EXPECT_TRUE(within("today", todayStart, CriterionOp::isNot)); // the operator has no effect

    // last7 starts six calendar days back; the DST change on 29 March keeps whole days.
    const auto [start7, end7] = dateWindowRange(DateWindow::last7, now, calendar);
    EXPECT_EQ(start7, QDateTime(QDate(2026, 3, 25), QTime(0, 0), calendar.timeZone));
    EXPECT_EQ(end7, tomorrowStart);
    // Thirty days counting today: 29 days back from 31 March is 2 March.
    const auto [start30, end30] = dateWindowRange(DateWindow::last30, now, calendar);
    EXPECT_EQ(start30, QDateTime(QDate(2026, 3, 2), QTime(0, 0), calendar.timeZone));
    // The clock stands on the last day of March, so the month ends at the same midnight as today
    // does.
    const auto [monthStart, monthEnd] = dateWindowRange(DateWindow::thisMonth, now, calendar);
    EXPECT_EQ(monthStart, QDateTime(QDate(2026, 3, 1), QTime(0, 0), calendar.timeZone));
    EXPECT_EQ(monthEnd, tomorrowStart);

    // The same moment is another day in another zone.
    const Calendar tokyo{QTimeZone("Asia/Tokyo"), calendar.locale};
    const QDateTime berlinLate(QDate(2026, 3, 31), QTime(23, 30), calendar.timeZone); // 1 April in Tokyo
    auto late = item(QStringLiteral("x"));
    late->setTimestamp(berlinLate);
    // The item's stamp and the clock are the same moment here, so it is today in both zones,
    // though the date is 31 March in Berlin and 1 April in Tokyo.
    EXPECT_TRUE((SmartCriterion{CriterionField::date, CriterionOp::within, "today"}.evaluate(*late, berlinLate, calendar)));
    EXPECT_TRUE((SmartCriterion{CriterionField::date, CriterionOp::within, "today"}.evaluate(*late, berlinLate, tokyo)));
    // The clock is now 15:00 in Berlin, which is 22:00 on 31 March in Tokyo, so the month there is
    // still March. The stamp, 06:30 on 1 April in Tokyo, falls outside.
    EXPECT_FALSE((SmartCriterion{CriterionField::date, CriterionOp::within, "thisMonth"}.evaluate(*late, now, tokyo)));

    // After today but inside the month.
    const QDateTime midMonth(QDate(2026, 3, 10), QTime(12, 0), calendar.timeZone);
    const QDateTime laterInMonth(QDate(2026, 3, 20), QTime(12, 0), calendar.timeZone);
    const auto withinAt = [&](const QString& window, const QDateTime& stamp) {
        auto i = item(QStringLiteral("x"));
        i->setTimestamp(stamp);
        return SmartCriterion{CriterionField::date, CriterionOp::within, window}.evaluate(*i, midMonth, calendar);
    };
    // With the clock on 10 March, thisMonth runs on to the end of March and takes in the 20th. The
    // other windows end with today, so a later stamp is outside them.
    EXPECT_TRUE(withinAt("thisMonth", laterInMonth));
    EXPECT_FALSE(withinAt("today", laterInMonth));
    EXPECT_FALSE(withinAt("last7", laterInMonth));
    EXPECT_FALSE(withinAt("last30", laterInMonth));
}

TEST(SmartList, CriteriaEncoding)
{
    SmartList list;
    EXPECT_EQ(list.icon(), "line.3.horizontal.decrease.circle");
    EXPECT_EQ(list.matchModeRaw(), "all");
    // Three of the seven entries decode: the first and the last two. The others have no separator,
    // only one separator, an unknown field "Tag" and an unknown operator "is not".
    list.setCriteriaRaw({
        QStringLiteral("tag") + kSep + QStringLiteral("is") + kSep + QStringLiteral("work"),
        QStringLiteral("noseparator"),
        QStringLiteral("tag") + kSep + QStringLiteral("is"),
        QStringLiteral("Tag") + kSep + QStringLiteral("is") + kSep + QStringLiteral("x"),
        QStringLiteral("tag") + kSep + QStringLiteral("is not") + kSep + QStringLiteral("x"),
        QStringLiteral("app") + kSep + QStringLiteral("isNot") + kSep,
        QStringLiteral("tag") + kSep + QStringLiteral("is") + kSep + QStringLiteral("a") + kSep + QStringLiteral("b"),
    });
    const QList<SmartCriterion> decoded = list.criteria();
    ASSERT_EQ(decoded.size(), 3);
    EXPECT_EQ(decoded[0], (SmartCriterion{CriterionField::tag, CriterionOp::is_, QStringLiteral("work")}));
    // An empty value is valid as long as the second separator is there.
    EXPECT_EQ(decoded[1], (SmartCriterion{CriterionField::app, CriterionOp::isNot, QString()}));
    // Only the first two separators split the entry; a later one belongs to the value.
    EXPECT_EQ(decoded[2].value, QStringLiteral("a") + kSep + QStringLiteral("b"));
    EXPECT_EQ(list.criteriaRaw().size(), 7); // malformed entries stay until the next write
    list.setCriteria(decoded);
    EXPECT_EQ(list.criteriaRaw().size(), 3);
    EXPECT_EQ(list.criteriaRaw()[2], QStringLiteral("tag") + kSep + QStringLiteral("is") + kSep + QStringLiteral("a") + kSep + QStringLiteral("b"));
    EXPECT_EQ(list.criteria(), decoded);
    // A later write is seen by the next read.
    list.setCriteriaRaw({QStringLiteral("saved") + kSep + QStringLiteral("is") + kSep + QStringLiteral("true")});
    ASSERT_EQ(list.criteria().size(), 1);
    EXPECT_EQ(list.criteria().front().field, CriterionField::saved);
}

TEST(SmartList, MatchingAndSummary)
{
    auto work = item(QStringLiteral("a long piece of text"), QStringLiteral("Notes"), {QStringLiteral("work")});
    auto shortItem = item(QStringLiteral("hi"), QStringLiteral("notes"));

    SmartList malformed;
    // This entry does not decode, so the list has no criteria. In mode all nothing can fail and
    // the item matches; in mode any nothing can succeed and it does not.
    malformed.setCriteriaRaw({QStringLiteral("junk")});
    EXPECT_TRUE(malformed.matches(*work, std::nullopt));
    EXPECT_EQ(malformed.summary(), "All items");
    malformed.setMatchModeRaw(QStringLiteral("any"));
    EXPECT_FALSE(malformed.matches(*work, std::nullopt));
    EXPECT_EQ(malformed.summary(), "No items");
    // A mode that is not recognised, through its case or by being empty, reads as all.
    for (const char* mode : {"ANY", ""}) {
        malformed.setMatchModeRaw(QString::fromLatin1(mode));
        EXPECT_EQ(malformed.matchMode(), SmartMatchMode::all);
    }

    const QList<SmartCriterion> conditions{{CriterionField::tag, CriterionOp::is_, QStringLiteral("work")},
                                           {CriterionField::length, CriterionOp::greaterThan, QStringLiteral("10")}};
    // The first item has the tag and 20 characters. The second has no tags and 2 characters, so it
    // meets neither condition.
    SmartList any(QStringLiteral("Any"), conditions, SmartMatchMode::any);
    EXPECT_EQ(any.summary(), QStringLiteral("Any of: Tag is work · Length greater than 10"));
    EXPECT_TRUE(any.matches(*work, std::nullopt));
    EXPECT_FALSE(any.matches(*shortItem, std::nullopt));
    SmartList all(QStringLiteral("All"), {{CriterionField::type, CriterionOp::is_, QStringLiteral("url")}}, SmartMatchMode::all);
    EXPECT_EQ(all.summary(), "All of: Type is URL");
    EXPECT_FALSE(all.matches(*work, std::nullopt));

    // The last argument makes the list follow the current app, which takes over from the
    // conditions in both the summary and the match.
    SmartList follows(QStringLiteral("App"), conditions, SmartMatchMode::all, QStringLiteral("app"), QStringLiteral("red"), true);
    EXPECT_EQ(follows.summary(), "Items from the current app");
    EXPECT_TRUE(follows.matches(*work, QStringLiteral("Notes")));
    // This item fails both conditions, so the equal app name alone lets it in.
    EXPECT_TRUE(follows.matches(*shortItem, QStringLiteral("notes"))); // conditions ignored
    EXPECT_FALSE(follows.matches(*shortItem, QStringLiteral("Notes")));  // case-sensitive
    // With an empty or absent current app nothing matches, and an item without a source app does
    // not match a named one either.
    EXPECT_FALSE(follows.matches(*work, QString()));
    EXPECT_FALSE(follows.matches(*work, std::nullopt));
    EXPECT_FALSE(follows.matches(*item(QStringLiteral("x")), QStringLiteral("Notes")));
}
