// A needle that many texts hold has its whole list read in slices of row ids side by side, on
// connections of their own: the answer names exactly the rows whose saved texts hold the needle,
// at the slices' edges too, and follows the saves made since the last answer.
#include "tests/Platform/ObjectStore/SampleStoreFixture.h"

#include <QRandomGenerator>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

class SlicedListTest : public StoreTest {
protected:
    // Words of a few syllables, so that short needles are held by many texts and long ones by few.
    static QString words(QRandomGenerator& random)
    {
        static const QStringList syllables{QStringLiteral("ka"), QStringLiteral("ro"), QStringLiteral("mi"),
                                           QStringLiteral("tel"), QStringLiteral("Dor"), QStringLiteral("ü")};
        QString text;
        for (int word = 0, count = random.bounded(1, 6); word < count; ++word) {
            for (int syllable = 0, length = random.bounded(1, 4); syllable < length; ++syllable)
                text += syllables[random.bounded(qsizetype(syllables.size()))];
            text += u' ';
        }
        return text;
    }

    static std::vector<qint64> found(SubstringIndex& index, const QString& needle, qint64 lastRow)
    {
        const std::optional<RowSet> rows = index.rowsContaining(needle);
        EXPECT_TRUE(rows.has_value());
        std::vector<qint64> list;
        for (qint64 row = 1; row <= lastRow; ++row)
            if (rows && rows->contains(row))
                list.push_back(row);
        return list;
    }
};

TEST_F(SlicedListTest, AListReadInSlicesNamesExactlyTheRowsWhoseTextsHoldTheNeedle)
{
    auto container = open();
    SubstringIndex::Definition definition = sampleTitleIndex();
    definition.rowsPerSlice = 40;
    SubstringIndex& index = container->addSubstringIndex(definition);
    ModelContext& context = container->mainContext();
    QRandomGenerator random(17);
    std::vector<std::shared_ptr<SampleRecord>> records;
    for (int i = 0; i < 400; ++i) {
        records.push_back(record(words(random)));
        context.insert(records.back());
    }
    context.save();
    // The store's first and last rows are not the first and last ids ever given.
    for (int i = 0; i < 25; ++i) {
        context.remove(records.front());
        records.erase(records.begin());
        context.remove(records.back());
        records.pop_back();
    }
    context.save();
    const qint64 lastRow = 400;

    const auto expectExact = [&] {
        for (const QString& needle : {u"k"_s, u"Ü"_s, u"ro"_s, u"dor"_s, u"TEL"_s, u"kami"_s, u"mitelka"_s, u"dorü"_s, u"ka ro"_s, u"zz"_s}) {
            SCOPED_TRACE(needle.toStdString());
            std::vector<qint64> holding;
            for (const auto& record : records)
                if (record->title().contains(needle, Qt::CaseInsensitive))
                    holding.push_back(record->persistentModelID().rowID);
            std::sort(holding.begin(), holding.end());
            EXPECT_EQ(found(index, needle, lastRow), holding);
        }
    };
    expectExact();

    // Saves since: each slice sees them.
    for (size_t i = 0; i < records.size(); i += 7)
        records[i]->setTitle(words(random));
    context.remove(records[records.size() / 2]);
    records.erase(records.begin() + qsizetype(records.size() / 2));
    context.save();
    expectExact();
}

} // namespace
