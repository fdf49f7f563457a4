// The view model's per-item facts, made a slice at a time while the history loads, are the facts
// one pass over the whole list makes.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/ViewModels/HistoryFacts.h"


#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Items = std::vector<std::shared_ptr<ClipboardItem>>;

std::shared_ptr<ClipboardItem> item(int n)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'780'000'000 - n * 60, Qt::UTC);
    auto made = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("text %1 ünïcode").arg(n),
                                                n % 3 ? ContentType::text : ContentType::url, at);
    // Tags, applications and notes that later slices bring first, and some they share.
    made->setTags(n % 4 ? QStringList{QStringLiteral("tag %1").arg(n % 7), QStringLiteral("shared")} : QStringList{});
    if (n % 5)
        made->setSourceApp(QStringLiteral("App %1").arg(n % 6));
    if (n % 9 == 0)
        made->setNotes(QStringLiteral("note %1").arg(n));
    if (n % 11 == 0)
        made->setLastUsedAt(at.addSecs(30));
    return made;
}

// An entry as what it says of its item, names in place of table indices.
struct Said {
    ClipboardItem* item;
    TextSketch sketch;
    qint64 timestamp, lastUsed;
    QString app;
    QStringList tags;
    bool hasNotes, shortAscii;
    bool operator==(const Said&) const = default;
};

std::vector<Said> said(const HistoryFacts& facts)
{
    std::vector<Said> out;
    for (const auto& entry : facts.entries()) {
        QStringList tags;
        for (const qint32 tag : facts.tagsOf(entry))
            tags.append(facts.tags().at(tag));
        out.push_back({entry.item, entry.sketch, entry.timestamp, entry.lastUsed,
                       entry.app < 0 ? QString() : facts.apps().at(entry.app), tags, entry.hasNotes,
                       entry.shortAsciiTexts});
    }
    return out;
}

} // namespace

TEST(HistoryFacts, SlicesAppendedOneByOneGiveTheFactsOfOnePassOverTheWholeList)
{
    Items all;
    for (int n = 0; n < 250; ++n)
        all.push_back(item(n));

    HistoryFacts whole;
    whole.sync(all);

    for (const size_t slice : {size_t(1), size_t(7), size_t(100), size_t(250)}) {
        SCOPED_TRACE(slice);
        HistoryFacts sliced;
        Items loaded;
        sliced.sync(loaded);
        quint64 revision = sliced.revision();
        while (loaded.size() < all.size()) {
            const size_t next = std::min(all.size(), loaded.size() + slice);
            loaded.assign(all.begin(), all.begin() + qsizetype(next));
            sliced.syncAppended(loaded);
            EXPECT_NE(sliced.revision(), revision) << "what was derived from fewer entries must not hold";
            revision = sliced.revision();
            ASSERT_EQ(sliced.entries().size(), loaded.size());
        }
        EXPECT_EQ(said(sliced), said(whole));
        EXPECT_EQ(sliced.positionOf(all.back()->id()), std::optional<size_t>(all.size() - 1));

        // A capture after the slices still goes in front.
        Items captured = all;
        captured.insert(captured.begin(), item(1000));
        sliced.sync(captured, 1);
        HistoryFacts fresh;
        fresh.sync(captured);
        EXPECT_EQ(said(sliced), said(fresh));
    }
}

TEST(HistoryFacts, SlicesAppendedMoveTheEntriesOnlyAsTheListGrowsSeveralFold)
{
    // Moving every entry at each slice made each slice's turn grow with the history.
    Items loaded;
    HistoryFacts facts;
    facts.sync(loaded);
    const HistoryFacts::Entry* at = nullptr;
    int moves = 0;
    for (int n = 0; n < 2000; ++n) {
        loaded.push_back(item(n));
        if (n % 20 != 19)
            continue;
        facts.syncAppended(loaded);
        if (facts.entries().data() != at)
            ++moves;
        at = facts.entries().data();
    }
    ASSERT_EQ(facts.entries().size(), loaded.size());
    EXPECT_LE(moves, 15) << "100 slices growing the list 100-fold";
}
