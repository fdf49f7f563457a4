/*
 * Builds a synthetic clipboard history from a seed, writes it as JSON and reuses it on later runs
 * with the same arguments. A generator makes the texts, links, code and pictures; cached() wraps
 * them in item records, newest first, and serialises them in one of two forms. Byte totals
 * gathered on the way go into a small note beside the file, which facts() reads back, so cached()
 * has to come first. The note is written last and doubles as the sign that the history is
 * finished.
 */
#include "UserHistory.h"

#include "HistoryCorpus.h"
#include "Marbletab/Models/ClipboardExport.h"
#include "Marbletab/Models/ClipboardItemDTO.h"
#include "Marbletab/Utilities/JSONCoding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Source of the random content. Its methods share one engine, so the order of calls is part of the
// result: adding, dropping or moving a draw changes everything drawn after it for the same seed.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed)
    {
        std::vector<double> weights;
        // Ranks count from 1 here to avoid dividing by zero, while the distribution returns
        // indexes from 0. Index 0 thus gets weight 1 and index 9 a tenth of that, matching the
        // vocabulary's own ranks.
        for (int rank = 1; rank <= HistoryCorpus::vocabularySize(); ++rank)
            weights.push_back(1.0 / rank);
        words_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    // Gives 0 to bound - 1, so bound must be at least 1.
    int uniform(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    // Draws evenly between the logarithms, so each doubling of size is equally likely: for 20 to
    // 5000 half the results lie below about 316. low must be above zero.
    double logUniform(double low, double high)
    {
        return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random_));
    }
    QString word() { return HistoryCorpus::word(words_(random_)); }

    // About `bytes` UTF-8 bytes of sentences.
    QString prose(qsizetype bytes)
    {
        QString text;
        qsizetype size = 0;
        int inSentence = 0;
        while (size < bytes) {
            QString next = word();
            if (inSentence == 0)
                next[0] = next[0].toUpper();
            // The limit is drawn anew for each word, from 6 to 17. A sentence therefore has at
            // least 7 words and at most 18.
            const bool ends = ++inSentence > 6 + uniform(12);
            next += ends ? (uniform(6) == 0 ? QStringLiteral(".\n") : QStringLiteral(". ")) : QStringLiteral(" ");
            if (ends)
                inSentence = 0;
            // Counted in UTF-8 because words of non-Latin scripts take several bytes per
            // character; text.size() would undercount them.
            size += next.toUtf8().size();
            text += next;
        }
        return text.trimmed();
    }

    QString link()
    {
        QString path;
        // The number of parts is drawn once, in the initialiser, giving one to five path segments.
        for (int i = 0, parts = 1 + uniform(5); i < parts; ++i)
            path += u'/' + QStringLiteral("p%1-%2").arg(uniform(100000)).arg(uniform(1000));
        // Names reserved for examples only: the app's link previews refuse them without a
        // lookup, so showing these rows never asks the resolver or the network.
        static const QStringList hosts = {QStringLiteral("docs.example.org"), QStringLiteral("www.example.com"),
                                          QStringLiteral("git.example.net"), QStringLiteral("news.example.org")};
        QString url = QStringLiteral("https://") + hosts.at(uniform(int(hosts.size()))) + path;
        if (uniform(3) == 0)
            url += QStringLiteral("?q=%1&page=%2").arg(uniform(1 << 20)).arg(uniform(50));
        return url;
    }

    // Lines of C-like code with balanced braces. The target counts UTF-16 units, and the closing
    // braces come on top of it.
    QString code(qsizetype bytes)
    {
        QString text;
        int depth = 0;
        while (text.size() < bytes) {
            const QString name = QStringLiteral("v%1_%2").arg(uniform(500)).arg(uniform(50));
            QString line = QString(depth * 4, u' ');
            switch (uniform(5)) {
            case 0:
                line += QStringLiteral("if (%1 > %2) {").arg(name).arg(uniform(1000));
                ++depth;
                break;
            case 1:
                if (depth > 0) {
                    // The line was indented for the inside of the block; dropping four spaces puts
                    // the brace level with its "if".
                    line.chop(4);
                    line += u'}';
                    --depth;
                    break;
                }
                // With no block open there is nothing to close, so a plain statement is written
                // instead.
                [[fallthrough]];
            default:
                line += QStringLiteral("const auto %1 = compute(%2, \"%3\");").arg(name).arg(uniform(100)).arg(word());
            }
            text += line + u'\n';
        }
        // depth is already lowered inside the body, so two open blocks close at four spaces and
        // then at none.
        while (depth-- > 0)
            text += QString(depth * 4, u' ') + QStringLiteral("}\n");
        return text;
    }

    QString shortBit()
    {
        switch (uniform(3)) {
        case 0:
            return QString::number(uniform(1 << 30));
        case 1:
            return QStringLiteral("user%1@example.org").arg(uniform(10000));
        default:
            // Padded to six hex digits: 255 becomes #0000ff.
            return QStringLiteral("#%1").arg(uniform(1 << 24), 6, 16, QLatin1Char('0'));
        }
    }

    // A screenshot-like PNG: flat panels, lines of "text", a gradient.
    QByteArray screenshot()
    {
        const int width = 400 + uniform(1200);
        const int height = 300 + uniform(700);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(uniform(360), 20, 245));
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, width, 0);
        gradient.setColorAt(0, QColor::fromHsv(uniform(360), 120, 200));
        gradient.setColorAt(1, QColor::fromHsv(uniform(360), 120, 120));
        painter.fillRect(0, 0, width, 40, gradient);
        // Bars start at 20 and are at most width - 41 wide, which leaves a margin on the right.
        for (int y = 60; y < height - 20; y += 18)
            painter.fillRect(20, y, 40 + uniform(width - 80), 8, QColor::fromHsv(0, 0, 60 + uniform(80)));
        // The painter must let go of the image before it is saved.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    std::mt19937 random_;
    std::discrete_distribution<int> words_;
};

QString factsPath(const QString& file)
{
    return file + QStringLiteral(".facts");
}

} // namespace

QString UserHistory::cached(const QString& folder, Form form, int items, unsigned seed)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("user-%1-%2-%3.json")
                                                   .arg(form == Form::legacyHistory ? QStringLiteral("legacy")
                                                                                    : QStringLiteral("export"))
                                                   .arg(items)
                                                   .arg(seed));
    // Tests the note, not the history: a file left by an interrupted run has no note and is
    // written again. Only the arguments are in the name, so after a change to the generator old
    // files must be deleted to take effect.
    if (QFile::exists(factsPath(path)))
        return path;

    Generator generate(seed);
    static const QStringList apps = {QStringLiteral("Firefox"), QStringLiteral("Terminal"), QStringLiteral("Code"),
                                     QStringLiteral("Files"), QStringLiteral("Mail"), QStringLiteral("Chat")};
    // The clock and the item ids do not come from the seed, so two files made with the same
    // arguments differ in both.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A year of copies, newest first.
    std::vector<qint64> ages;
    for (int n = 0; n < items; ++n)
        ages.push_back(qint64(generate.uniform(365 * 24 * 3600)));
    // Smallest age first means newest item first once the ages are subtracted from now.
    std::sort(ages.begin(), ages.end());

    Facts facts;
    QList<ClipboardItemDTO> records;
    records.reserve(items);
    for (int n = 0; n < items; ++n) {
        // One draw in thousandths against cumulative limits: 750 is a link, 950 a short bit, and
        // only 997 to 999 give a picture.
        const int kind = generate.uniform(1000);
        ClipboardItemDTO item(QUuid::createUuid());
        item.timestamp = now.addSecs(-ages[size_t(n)]);
        if (kind < 700) {
            item.content = generate.prose(qsizetype(generate.logUniform(20, 5000)));
        } else if (kind < 820) {
            item.content = generate.link();
            item.contentType = QStringLiteral("url");
        } else if (kind < 920) {
            item.content = generate.code(qsizetype(generate.logUniform(100, 3000)));
            item.contentType = QStringLiteral("code");
        } else if (kind < 997) {
            item.content = generate.shortBit();
        } else {
            const QByteArray png = generate.screenshot();
            // Counts the raw PNG, not the base64 text, which is about a third longer.
            facts.imageBytes += png.size();
            item.imageDataBase64 = QString::fromLatin1(png.toBase64());
            item.content = QStringLiteral("[Image]");
            item.contentType = QStringLiteral("image");
        }
        // Picture items add the seven bytes of their "[Image]" placeholder.
        facts.textBytes += item.content.toUtf8().size();
        item.sourceApp = apps.at(generate.uniform(int(apps.size())));
        if (generate.uniform(20) == 0)
            item.tags = {QStringLiteral("tag-%1").arg(generate.uniform(40))};
        if (generate.uniform(10) == 0) {
            item.useCount = 1 + generate.uniform(5);
            item.lastUsedAt = item.timestamp.addSecs(generate.uniform(3600 * 24));
        }
        records.append(std::move(item));
    }

    QByteArray bytes;
    // The legacy form is a bare array of records; the export form wraps the same records with a
    // version and a time.
    if (form == Form::legacyHistory) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& record : records)
            array.push_back(record.toJSON());
        bytes = QByteArray::fromStdString(array.dump());
    } else {
        bytes = ClipboardExport(ClipboardExport::currentVersion, now, records, {}, {}, std::nullopt).encode();
    }
    QFile file(path);
    // A failed or short write returns an empty path and leaves no note, so the next call tries
    // again.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    QFile note(factsPath(path));
    if (note.open(QIODevice::WriteOnly))
        note.write(QByteArray::number(facts.textBytes) + ' ' + QByteArray::number(facts.imageBytes));
    return path;
}

// Splits the note's two numbers at the space. A missing note gives zeros, as does a missing
// number.
UserHistory::Facts UserHistory::facts(const QString& file)
{
    QFile note(factsPath(file));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> parts = note.readAll().split(' ');
    return {parts.value(0).toLongLong(), parts.value(1).toLongLong()};
}

// A variable that is set but empty counts as unset.
QString UserHistory::corpusFolder()
{
    const QString configured = qEnvironmentVariable("TOVAN_BENCH_CORPUS");
    return configured.isEmpty() ? QStringLiteral("bench-corpus") : configured;
}

// Walks ranks 5, 12, 19 and so on, keeping words made only of a to z with at least five letters.
// The list is shorter than count if the vocabulary runs out, and words with the same first five
// letters give repeated entries.
QStringList UserHistory::queryWords(int count)
{
    QStringList words;
    for (int rank = 5; words.size() < count && rank < HistoryCorpus::vocabularySize(); rank += 7) {
        const QString word = HistoryCorpus::word(rank).toLower();
        if (word.size() >= 5 && std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
            words.append(word.left(5));
    }
    return words;
}
