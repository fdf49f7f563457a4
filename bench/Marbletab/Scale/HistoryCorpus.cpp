/*
 * Fills a store on disk with a synthetic clipboard history for benchmarks and keeps it for later
 * runs. A fixed multilingual vocabulary is built on first use; a seeded generator draws words from
 * it by Zipf weight and also decides lengths, images, tags, apps and groups. One random stream
 * feeds those choices, so adding or moving a draw changes what follows it. The same seed repeats
 * the choices, but not the UUIDs or the dates, which count back from the current time.
 */
#include "HistoryCorpus.h"

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/SubstringIndex.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Syllables of several scripts; words are two to four of them.
const QStringList& syllables()
{
    // The order matters: makeVocabulary() picks by position, with 16 Latin syllables first, then 8
    // Cyrillic and Greek, then 12 East Asian, Hebrew and Arabic.
    static const QStringList list = [] {
        QStringList s;
        for (const char* syllable : {"ka", "ro", "mi", "tel", "an", "dor", "ve", "lu", "ish", "par", "nor", "sen",
                                     "grü", "ße", "ça", "ñu", "ой", "ка", "ри", "ст", "ал", "να", "τε", "ρο",
                                     "東", "京", "語", "テ", "キ", "ス", "한", "국", "שָׁ", "לוֹ", "م", "ر"})
            s.append(QString::fromUtf8(syllable));
        return s;
    }();
    return list;
}

QStringList makeVocabulary()
{
    // A seed of its own keeps the words the same whatever seed a corpus has. The standard fixes
    // this engine's numbers but not those of the distributions, so another standard library may
    // give other words.
    std::mt19937 random(99);
    QStringList words;
    const int count = HistoryCorpus::vocabularySize();
    while (words.size() < count) {
        // Latin most of the time, other scripts now and then, as a mixed clipboard would have.
        const int script = std::uniform_int_distribution<int>(0, 9)(random);
        const int first = script < 6 ? 0 : script < 8 ? 16 : 24;
        const int span = script < 6 ? 16 : script < 8 ? 8 : 12;
        QString word;
        const int parts = std::uniform_int_distribution<int>(2, 4)(random);
        for (int i = 0; i < parts; ++i)
            word += syllables().at(first + std::uniform_int_distribution<int>(0, span - 1)(random));
        if (std::uniform_int_distribution<int>(0, 7)(random) == 0)
            word[0] = word[0].toUpper();
        words.append(word);
    }
    return words;
}

const QStringList& vocabulary()
{
    static const QStringList words = makeVocabulary();
    return words;
}

class Generator {
public:
    Generator(HistoryCorpus::Kind kind, unsigned seed) : kind_(kind), random_(seed)
    {
        // Zipf weights over the vocabulary.
        std::vector<double> weights;
        // Rank 1 weighs twice as much as rank 2 and makes up about 11% of the words drawn. The
        // distribution returns positions from 0, which index the vocabulary directly.
        for (int rank = 1; rank <= HistoryCorpus::vocabularySize(); ++rank)
            weights.push_back(1.0 / rank);
        words_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    qsizetype textLength()
    {
        // Uniform in the logarithm, from 50 B to 100 KB: half of the texts exceed about 2.2 KB.
        if (kind_ == HistoryCorpus::Kind::heavy)
            return qsizetype(std::exp(std::uniform_real_distribution<double>(std::log(50.0), std::log(100'000.0))(random_)));
        // Median 120 B; σ puts the 90th percentile near 2 KB and the 99th near 60 KB.
        const double length = std::lognormal_distribution<double>(std::log(120.0), 2.2)(random_);
        // The lower bound keeps a draw below 1 from becoming an empty text; the upper one cuts the
        // long tail.
        return qsizetype(std::clamp(length, 1.0, 2'000'000.0));
    }

    // About `bytes` UTF-8 bytes of words, spaces and line breaks.
    QString text(qsizetype bytes)
    {
        QString text;
        qsizetype size = 0;
        while (size < bytes) {
            const QString& word = vocabulary().at(words_(random_));
            text += word;
            // Counted in UTF-8, where 語 takes three bytes but one QChar; the 1 is the separator.
            // The text stops with the word that reaches `bytes`, so it can run over by part of a
            // word.
            size += word.toUtf8().size() + 1;
            text += uniform(12) == 0 ? u'\n' : u' ';
        }
        return text;
    }

    // Random bytes, not a decodable picture, of 50 KB to 2 MB with a median near 316 KB.
    QByteArray image()
    {
        const double size = std::exp(std::uniform_real_distribution<double>(std::log(50'000.0), std::log(2'000'000.0))(random_));
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random_());
        return bytes;
    }

    int uniform(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

private:
    HistoryCorpus::Kind kind_;
    std::mt19937 random_;
    std::discrete_distribution<int> words_;
};

} // namespace

// The weights and the vocabulary both take their size from here, so a drawn position is in range.
int HistoryCorpus::vocabularySize()
{
    return 5000;
}

// `rank` counts from 0, the most frequent word, and must be below vocabularySize().
QString HistoryCorpus::word(int rank)
{
    return vocabulary().at(rank);
}

void HistoryCorpus::write(const QString& path, Kind kind, int items, unsigned seed)
{
    // The write-ahead log and shared-memory files go too, or remnants of an old store would lie
    // beside the new one.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    auto container = ModelContainerProvider::openStore(path, QString());
    auto& context = container->mainContext();
    Generator generate(kind, seed);

    QStringList tags;
    for (int i = 0; i < 200; ++i)
        tags.append(QStringLiteral("tag-%1").arg(i));
    std::vector<std::shared_ptr<ClipboardCollection>> groups;
    for (int i = 0; i < 20; ++i)
        groups.push_back(std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Group %1").arg(i)));

    const QDateTime newest = QDateTime::currentDateTimeUtc();
    const QStringList apps = {QStringLiteral("Firefox"), QStringLiteral("Terminal"), QStringLiteral("Code"),
                              QStringLiteral("Files"), QStringLiteral("Mail")};
    // Membership is kept on both sides, in the item and in its group. The IDs are gathered here
    // and the groups inserted after the loop, once their lists are complete.
    std::vector<QList<QUuid>> members(groups.size());
    for (int n = 0; n < items; ++n) {
        // One item in 20: 100 000 items hold about 5 000 images, roughly 2.6 GB.
        const bool image = generate.uniform(20) == 0;
        auto item = std::make_shared<ClipboardItem>(
            QUuid::createUuid(), image ? QStringLiteral("[Image 800x600]") : generate.text(generate.textLength()),
            image ? ContentType::image : ContentType::text, newest.addSecs(-qint64(n) * 37));
        if (image)
            item->setImageData(generate.image());
        if (generate.uniform(10) == 0)
            item->setTags({tags.at(generate.uniform(200)), tags.at(generate.uniform(200))});
        item->setSourceApp(apps.at(generate.uniform(int(apps.size()))));
        if (generate.uniform(50) == 0) {
            const int group = generate.uniform(int(groups.size()));
            members[size_t(group)].append(item->id());
            item->setCollectionIDs({groups[size_t(group)]->id()});
            item->setIsPinned(true);
        }
        context.insert(item);
        // Saves by the thousand bound the pending changes; the save after the loops takes the
        // remainder.
        if (n % 1000 == 999)
            context.save();
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        groups[i]->setItemIDs(members[i]);
        context.insert(groups[i]);
    }
    for (int i = 0; i < 10; ++i) {
        auto list = std::make_shared<SmartList>();
        list->setName(QStringLiteral("Smart list %1").arg(i));
        list->setSortIndex(i);
        context.insert(list);
    }
    context.save();
    // The search index as the app leaves it after a while in use: merged. Written in saves of
    // 1 000 items and never merged, its first merges in a benchmark would be a cost of how this
    // corpus is made.
    if (platform::SubstringIndex* index = container->substringIndex(ClipboardItem::entity()))
        while (index->mergeStep(-4096)) {
        }
}

QString HistoryCorpus::cached(const QString& folder, Kind kind, int items, unsigned seed)
{
    QDir().mkpath(folder);
    // For example "heavy-100000-7.store". Nothing in the name reflects how the content is
    // generated, so after a change to the generator the old files must be deleted to be rebuilt.
    const QString name = QStringLiteral("%1-%2-%3.store").arg(kind == Kind::heavy ? QStringLiteral("heavy") : QStringLiteral("standard")).arg(items).arg(seed);
    const QString path = QDir(folder).filePath(name);
    const QString done = path + QStringLiteral(".merged");
    // The marker is tested, not the store, because the store file exists before it is complete. An
    // interrupted write leaves no marker, and the next call starts over.
    if (!QFile::exists(done)) {
        write(path, kind, items, seed);
        QFile marker(done);
        marker.open(QIODevice::WriteOnly);
    }
    return path;
}
