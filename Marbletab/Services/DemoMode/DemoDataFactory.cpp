/*
 * Turns short tables of rows into clipboard items dated back from one clock reading, so the ages
 * within a set stay exact. The two short sets pass their rows through makeAll, the long one fills
 * ten templates in a loop, and both ways end in make. Nothing sorts the result, so a new row has
 * to stand where its age belongs, newest first.
 */
#include "Marbletab/Services/DemoMode/DemoDataFactory.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/DemoMode/DemoImage.h"

namespace {

const QString pullRequestLink = QStringLiteral("https://code.example.org/northwind-labs/widget-kit/pull/482");
const QString greetCode = QStringLiteral(R"code(def greet(name: str) -> str: return f"Hi, {name}")code");

// Rows are filled by position, so the order of these members is part of the tables that use them.
// The last three may be left out, which gives an item never used and not pinned.
struct DemoItem {
    ContentType type;
    QString content;
    QString app;
    qint64 capturedSecondsAgo;
    std::optional<qint64> lastUsedSecondsAgo = std::nullopt;
    qint64 useCount = 0;
    bool pinned = false;
};

std::shared_ptr<ClipboardItem> make(const DemoItem& d, const QDateTime& now)
{
    // Stays empty for a row without a last use; an offset of zero would instead mean used at this
    // very moment.
    std::optional<QDateTime> lastUsed;
    if (d.lastUsedSecondsAgo)
        lastUsed = now.addSecs(-*d.lastUsedSecondsAgo);
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), d.content, d.type,
                                                now.addSecs(-d.capturedSecondsAgo), lastUsed, d.useCount, d.pinned);
    item->setSourceApp(d.app);
    return item;
}

std::vector<std::shared_ptr<ClipboardItem>> makeAll(std::initializer_list<DemoItem> rows, const QDateTime& now)
{
    std::vector<std::shared_ptr<ClipboardItem>> items;
    items.reserve(rows.size());
    for (const DemoItem& row : rows)
        items.push_back(make(row, now));
    return items;
}

} // namespace

// The clock is kept as a function and called afresh by each build, so a set built later carries
// later dates.
DemoDataFactory::DemoDataFactory(std::function<QDateTime()> now) : now_(std::move(now)) {}

std::vector<DemoDataFactory::ItemPtr> DemoDataFactory::showcase() const
{
    const QDateTime now = now_();
    const std::optional<QByteArray> picture = DemoImage::sampleScreenshotPNG(360, 240);
    auto items = makeAll(
        {
            {ContentType::color, QStringLiteral("#3B82F6"), QStringLiteral("Figma"), 120},
            {ContentType::code, greetCode, QStringLiteral("Kate"), 600},
            {ContentType::url, pullRequestLink, QStringLiteral("Firefox"), 1800, 900, 4},
            {ContentType::text, QStringLiteral("Meeting moved to 3:30 PM — conf room B"), QStringLiteral("Slack"), 7200},
            {ContentType::image, QStringLiteral("[Image]"), QStringLiteral("Screenshot"), 14400},
            {ContentType::text, QStringLiteral("1234 Example Avenue, Springfield, IL 62704"), QStringLiteral("Maps"), 21600},
            {ContentType::code, QStringLiteral("git rebase -i HEAD~3"), QStringLiteral("Terminal"), 36000},
            {ContentType::email, QStringLiteral("jane.doe@example.com"), QStringLiteral("Mail"), 129600},
            {ContentType::color, QStringLiteral("#10B981"), QStringLiteral("VS Code"), 216000},
            {ContentType::file, QStringLiteral("quarterly-report.pdf"), QStringLiteral("Files"), 302400},
            {ContentType::phone, QStringLiteral("+1 (555) 010-4477"), QStringLiteral("Contacts"), 388800},
            {ContentType::text, QStringLiteral("Reusable onboarding blurb — drop into any reply."),
             QStringLiteral("Notes"), 561600, 3600, 9, true},
        },
        now);
    // Positions count from zero in the table above: 4 is the image row and 9 the file row. A row
    // inserted before them shifts both, and the picture or the file path would land on another
    // item.
    items[4]->setImageData(picture);
    items[9]->setFileURL(QStringLiteral("file:///home/demo/Documents/quarterly-report.pdf"));
    items[9]->setFileDisplayName(QStringLiteral("quarterly-report.pdf"));
    return items;
}

std::vector<DemoDataFactory::ItemPtr> DemoDataFactory::minimalSet() const
{
    // The link carries no uses here, unlike its showcase row, so no item of this set has a
    // last-used time.
    return makeAll(
        {
            {ContentType::color, QStringLiteral("#3B82F6"), QStringLiteral("Figma"), 120},
            {ContentType::code, greetCode, QStringLiteral("Kate"), 600},
            {ContentType::url, pullRequestLink, QStringLiteral("Firefox"), 1800},
            {ContentType::text, QStringLiteral("Meeting moved to 3:30 PM — conf room B"), QStringLiteral("Slack"), 7200},
        },
        now_());
}

std::vector<DemoDataFactory::ItemPtr> DemoDataFactory::heavyHistory() const
{
    // Plain character pointers let the table be constexpr; the strings are decoded as UTF-8 for
    // each item in the loop.
    struct Template {
        ContentType type;
        const char* pattern;
        const char* app;
    };
    static constexpr Template templates[10] = {
        {ContentType::text, "Standup note #{i} — blockers cleared, on track", "Slack"},
        {ContentType::url, "https://code.example.org/northwind-labs/widget-kit/issues/{i}", "Firefox"},
        {ContentType::code, "total = sum(items)  # batch {i}", "Kate"},
        {ContentType::email, "teammate{i}@example.com", "Mail"},
        {ContentType::color, "#3B82F6", "Figma"},
        {ContentType::text, "TODO {i}: review the onboarding copy draft", "Notes"},
        {ContentType::code, "git checkout -b feature/task-{i}", "Terminal"},
        {ContentType::url, "https://docs.example.com/docs/page-{i}", "Chrome"},
        {ContentType::phone, "+1 (555) 010-20{i}", "Contacts"},
        {ContentType::color, "#10B981", "VS Code"},
    };
    const QDateTime now = now_();
    std::vector<ItemPtr> items;
    items.reserve(40);
    for (int i = 0; i < 40; ++i) {
        const Template& row = templates[i % 10];
        QString text = QString::fromUtf8(row.pattern);
        // Phone rows take the zero-based index padded to two digits, so i = 8 ends in 2008 and i =
        // 38 in 2038, keeping the number's length fixed. The others take i + 1, so the first note
        // is #1. Colour rows have no placeholder.
        if (row.type == ContentType::phone)
            text.replace(QStringLiteral("{i}"), QString::asprintf("%02d", i % 100));
        else if (row.type != ContentType::color)
            text.replace(QStringLiteral("{i}"), QString::number(i + 1));
        // Ages start at 120 seconds and grow by 420: the last item, i = 39, is 16500 seconds old.
        // Only the newest is pinned.
        items.push_back(make({row.type, text, QString::fromUtf8(row.app), 420 * i + 120, std::nullopt, 0, i == 0}, now));
    }
    return items;
}
