#include "Platform/ObjectStore/SubstringIndex.h"

#include "Platform/CaseFolding.h"
#include "Platform/Logging.h"
#include "Platform/ObjectStore/FoldedTextScanner.h"
#include "Platform/ObjectStore/PersistentModel.h"
#include "Platform/ObjectStore/SlicedRowReader.h"
#include "Platform/ObjectStore/SqlIdentifier.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/StoreError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>

TOVAN_LOGGING_CATEGORY(lcSubstringIndex, "ObjectStore")

namespace platform {

namespace {

using sql::quoted;

constexpr quint64 pairFlag = quint64(1) << 63;

// How the full-text tables merge their segments. FTS5 keeps segments in levels and merges a
// level's segments into one of the next level once the level holds `usermerge` of them.
// - Saves merge nothing (automerge 0): a merge inside a save costs more the larger the index.
//   The index merges in steps once saves pause (scheduleMerge()).
// - A level merges once it holds 16 segments, not 4: every text is rewritten about half as often
//   (log16 against log4 of the history's size), and a large segment on a low level, as a store
//   indexed in slices or written in bulk has, is rewritten a quarter as often. In a trigram
//   table of 100 000 texts this took the merging that follows a 1 KB copy from about 4.4 to
//   0.3 ms of CPU (over 1 000 copies). A search then reads at most 15 segments a level.
// - Only a level that reaches 32 segments with no pause in the saves merges inside a save, so that
//   no level holds more segments than that; but not while a whole history arrives (an import):
//   there the first level's crisis came every 32 saves, and the second's, near the end of
//   100 000 items, rewrote the whole index inside one save, for 5 to 8 s. The index merges in
//   steps between those saves instead (beginBulkWrites()).
constexpr std::pair<const char*, int> mergeSettings[] = {{"automerge", 0}, {"usermerge", 16}};
constexpr int crisisMerge = 32;
// While a history arrives at once: as many segments as a level may take before a save merges it
// (FTS5 takes at most 1 999), never reached while the steps between saves keep up.
constexpr int bulkCrisisMerge = 1000;
// Merging waits until saves have paused this long, then goes on a step per event-loop turn; a
// step writes about this many pages (a few milliseconds of the main thread).
constexpr int mergePauseMs = 1000;
constexpr int mergeStepPages = 32;
// While a history arrives at once, the index merges after every save for up to this long a turn:
// about what merging the save's entries into every level costs.
constexpr int bulkMergeMs = 10;

// Texts longer than this (and not too long to index) are indexed after their save, on the store's
// writer thread: indexing costs about 0.2 s of CPU per million characters, which the saving thread
// would otherwise spend inside its transaction. The save marks the row unindexed, as it marks a
// text too long to index, so a search reads that text directly until the writer replaces the mark
// with the entry in one transaction of its own. Either state answers exactly, whenever the process
// stops.
constexpr qsizetype maxTextIndexedInSave = 64 * 1024;
// The writer waits this long for another connection's write lock (the saves of the main thread
// take a few milliseconds), then tries again after lockedRetryMs: a lock another program holds
// for long does not hold up the writer's flushes of the log meanwhile.
constexpr int writerBusyTimeoutMs = 100;
constexpr int writerDefaultBusyTimeoutMs = 5000;
constexpr int lockedRetryMs = 500;
// A long list is read on at most this many connections side by side (SlicedRowReader): the list
// of a needle most of a long history holds then takes about a third of its time on one, and
// another would save little against its thread's start and its memory.
constexpr int maxListReaders = 4;

// Calls visit(codePoint, paired) for each code point; an unpaired surrogate comes as itself with
// `paired` false.
template <class Visit>
void forEachCodePoint(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]), true);
            ++i;
        } else {
            visit(char32_t(c.unicode()), !c.isSurrogate());
        }
    }
}

// A gram as a token of the ASCII tokenizer: "u<hex>" for a code point, "b<hex>x<hex>" for a pair.
void appendToken(QByteArray& tokens, quint64 gram)
{
    if (gram & pairFlag) {
        tokens += 'b';
        tokens += QByteArray::number((gram >> 21) & 0x1FFFFF, 16);
        tokens += 'x';
        tokens += QByteArray::number(gram & 0x1FFFFF, 16);
    } else {
        tokens += 'u';
        tokens += QByteArray::number(gram, 16);
    }
}

// The one- and two-code-point grams of a folded text, each once, in a stable order.
QByteArray gramTokens(QStringView text)
{
    QSet<quint64> grams;
    char32_t previous = 0;
    bool havePrevious = false;
    forEachCodePoint(text, [&](char32_t c, bool paired) {
        if (!paired)
            c = 0xFFFD;  // as UTF-8 stores it
        grams.insert(quint64(c));
        if (havePrevious)
            grams.insert(pairFlag | (quint64(previous) << 21) | c);
        previous = c;
        havePrevious = true;
    });
    std::vector<quint64> sorted(grams.begin(), grams.end());
    std::sort(sorted.begin(), sorted.end());
    QByteArray tokens;
    tokens.reserve(qsizetype(sorted.size()) * 12);
    for (quint64 gram : sorted) {
        appendToken(tokens, gram);
        tokens += ' ';
    }
    return tokens;
}

// The tables a row's entry is written to, as the writer's statements name them.
struct EntryTables {
    QString trigrams;
    QString grams;
    QString oversized;
    QString pending;
};

// Steps one statement on `db` to its end with the values `bind` binds; the rows it changed.
template <class Bind>
int run(sqlite3* db, const QString& sql, Bind bind)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    if (rc == SQLITE_OK) {
        bind(statement);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw StoreError(StoreError::Kind::write, QStringLiteral("Search index operation failed: %1").arg(message), rc);
    return sqlite3_changes(db);
}

int run(sqlite3* db, const QString& sql)
{
    return run(db, sql, [](sqlite3_stmt*) {});
}

// On the writer's connection: replaces the unindexed mark of `row` with the entry of `text`, unless
// a later save or a deletion of the row took `ticket` meanwhile (that save left the row's state in
// the index as it should be). Whether it wrote the entry.
bool writeEntryAfterSave(sqlite3* db, const EntryTables& tables, qint64 ticket, qint64 row, const QString& text)
{
    // Made before the write lock is taken: the lock is held for SQLite's own work alone.
    const QString folded = caseFolded(text);
    const QByteArray utf8 = folded.toUtf8();
    const QByteArray tokens = gramTokens(folded);
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const auto bindRow = [row](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, row); };
        if (run(db, QStringLiteral("DELETE FROM %1 WHERE \"ticket\" = ?").arg(tables.pending),
                [ticket](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, ticket); }) == 0) {
            run(db, QStringLiteral("ROLLBACK"));
            return false;
        }
        run(db, QStringLiteral("INSERT INTO %1 (rowid, \"text\") VALUES (?, ?)").arg(tables.trigrams), [&](sqlite3_stmt* statement) {
            bindRow(statement);
            sqlite3_bind_text(statement, 2, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        });
        run(db, QStringLiteral("INSERT INTO %1 (rowid, \"grams\") VALUES (?, ?)").arg(tables.grams), [&](sqlite3_stmt* statement) {
            bindRow(statement);
            sqlite3_bind_text(statement, 2, tokens.constData(), int(tokens.size()), SQLITE_STATIC);
        });
        run(db, QStringLiteral("DELETE FROM %1 WHERE \"row\" = ?").arg(tables.oversized), bindRow);
        run(db, QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return true;
}

// A needle the stored texts cannot answer for: the texts' fields are joined by line breaks, and
// UTF-8 turns every unpaired surrogate into U+FFFD.
bool isAmbiguousNeedle(QStringView needle)
{
    for (qsizetype i = 0; i < needle.size(); ++i) {
        const QChar c = needle[i];
        if (c == u'\n' || c == QChar(0xFFFD) || c == QChar(0))
            return true;
        if (c.isHighSurrogate() && i + 1 < needle.size() && needle[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// A needle of more code points than this is looked up by a window of it, and the rows found are
// checked against their stored texts: each trigram of a phrase reads its list again, repeated or
// not, so a pasted paragraph of 3 000 characters cost 0.35 s and "the " 2 500 times 16 s over
// 10 000 texts. A window of 16 trigrams costs what a needle typed by hand costs.
constexpr qsizetype maxPhraseCodePoints = 18;

// The window of `maxPhraseCodePoints` code points of a longer folded needle whose trigrams are the
// most distinct (the first of equals): repeated trigrams narrow nothing and cost a list read each.
QString phraseWindow(QStringView folded)
{
    std::vector<char32_t> points;
    forEachCodePoint(folded, [&](char32_t c, bool) { points.push_back(c); });
    constexpr size_t width = maxPhraseCodePoints;
    constexpr size_t trigrams = width - 2;
    size_t best = 0;
    size_t bestDistinct = 0;
    std::array<quint64, trigrams> keys{};
    for (size_t start = 0; start + width <= points.size() && bestDistinct < trigrams; ++start) {
        for (size_t i = 0; i < trigrams; ++i) {
            const char32_t* p = &points[start + i];
            keys[i] = (quint64(p[0]) << 42) | (quint64(p[1]) << 21) | p[2];
        }
        std::sort(keys.begin(), keys.end());
        const auto distinct = size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
        if (distinct > bestDistinct) {
            best = start;
            bestDistinct = distinct;
        }
    }
    QString window;
    for (size_t i = best; i < best + width; ++i) {
        if (QChar::requiresSurrogates(points[i])) {
            window += QChar(QChar::highSurrogate(points[i]));
            window += QChar(QChar::lowSurrogate(points[i]));
        } else {
            window += QChar(char16_t(points[i]));
        }
    }
    return window;
}

// Whether the folded text in the first column of `entry`'s row holds the folded needle, as UTF-8
// (a needle refused by isAmbiguousNeedle() is never asked): UTF-8 keeps characters apart, so its
// bytes hold the needle's exactly where the text does.
bool storedTextHolds(sqlite3_stmt* entry, QByteArrayView foldedNeedle)
{
    const auto* text = static_cast<const char*>(sqlite3_column_blob(entry, 0));
    return QByteArrayView(text, sqlite3_column_bytes(entry, 0)).contains(foldedNeedle);
}

// A helper's connection for reading lists in slices. A list's pages are read once per needle,
// from the system's file cache: the connection keeps few of its own.
sqlite3* openSliceConnection(const StoreEngine& engine)
{
    sqlite3* db = engine.openReadConnection();
    sqlite3_exec(db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    return db;
}

} // namespace

struct SubstringIndex::Private {
    StoreEngine* engine = nullptr;
    sqlite3* db = nullptr;
    QString table;      // the entity's table
    QString trigrams;   // folded texts, FTS5 trigram tokenizer
    QString grams;      // gram tokens, contentless
    QString oversized;  // rows whose text is not in the full-text tables: too long, or pending
    QString pending;    // rows whose entry the writer is to write, each under a ticket never reused
    QString progress;   // how far rows written before the index existed are indexed
    QHash<QString, sqlite3_stmt*> statements;
    bool complete = false;
    // Whether the open transaction wrote the full-text tables; merging waits for a pause.
    bool wroteText = false;
    QTimer mergeTimer;
    bool mergeAllLevels = false; // the steps merge every level, not only full ones
    bool bulk = false;           // a history arrives at once: saves never merge, the steps do
    // The crisis merge the tables keep (persisted with them) differs from the one wanted: bulk
    // writes began or ended, and a table could not be told yet (another connection's lock).
    std::optional<int> crisisMergeWanted;
    bool mergeGramsNext = false; // which table the next merge turn starts with
    // Entries of long texts the open transaction left to the writer, handed to it at the commit.
    struct Pending {
        qint64 ticket;
        qint64 row;
        std::function<QString()> text; // safe to call on the writer's thread
    };
    std::vector<Pending> afterCommit;
    QObject mainThread; // context of what the writer's tasks hand back to the main thread

    ~Private()
    {
        lists.reset();
        for (sqlite3_stmt* statement : std::as_const(statements))
            sqlite3_finalize(statement);
    }

    sqlite3_stmt* statement(const QString& sql)
    {
        sqlite3_stmt*& slot = statements[sql];
        if (!slot) {
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
                const QString message = QString::fromUtf8(sqlite3_errmsg(db));
                statements.remove(sql);
                throw StoreError(StoreError::Kind::read, QStringLiteral("Could not prepare a search statement: %1").arg(message));
            }
        } else {
            sqlite3_reset(slot);
            sqlite3_clear_bindings(slot);
        }
        return slot;
    }

    bool step(sqlite3_stmt* statement, StoreError::Kind kind)
    {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);  // no bound text outlives the call
            return false;
        }
        // Reset before the throw: a merge that stopped on another program's lock would otherwise
        // stay active and keep every later COMMIT of the connection refused.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        throw StoreError(kind, QStringLiteral("Search index operation failed: %1").arg(message), rc);
    }

    // The rows of the whole list of `query` in the full-text table `fullText`. The lists of the
    // last needles are kept while the store stays as it was: a needle typed back (a backspace)
    // reads no list again, which for a common needle is most of a keystroke at a long history.
    // Any change made here counts in the connection's changes; one made by another connection
    // (the writer's entries, another process) in the store's data version.
    const RowSet& listOf(const QString& fullText, const QByteArray& query)
    {
        constexpr size_t kept = 8;
        const std::pair<qint64, qint64> version{sqlite3_total_changes64(db), dataVersion()};
        if (version != listedAt) {
            listed.clear();
            listedAt = version;
        }
        const QByteArray key = fullText.toUtf8() + '\0' + query;
        const auto known = std::find_if(listed.begin(), listed.end(), [&](const Listed& l) { return l.key == key; });
        if (known != listed.end()) {
            std::rotate(known, known + 1, listed.end());
            return listed.back().rows;
        }
        RowSet rows = readList(fullText, query);
        if (listed.size() == kept)
            listed.erase(listed.begin());
        listed.push_back({key, std::move(rows)});
        return listed.back().rows;
    }

    // The rows of `query` in `fullText`: in slices on connections side by side when the store's
    // rows span a few slices and no transaction is open (the others would not see what it wrote).
    RowSet readList(const QString& fullText, const QByteArray& query)
    {
        sqlite3_stmt* span = statement(QStringLiteral("SELECT (SELECT min(\"_pk\") FROM %1), (SELECT max(\"_pk\") FROM %1)").arg(table));
        step(span, StoreError::Kind::read);
        const qint64 first = sqlite3_column_int64(span, 0);
        const qint64 last = sqlite3_column_int64(span, 1);
        sqlite3_reset(span);
        const int readers = sqlite3_get_autocommit(db) ? int(std::clamp<qint64>((last - first + 1) / rowsPerSlice, 1, maxListReaders)) : 1;
        if (!lists)
            lists = std::make_unique<SlicedRowReader>(db, [engine = engine] { return openSliceConnection(*engine); },
                                                      std::min(maxListReaders, QThread::idealThreadCount()));
        const QByteArray select = QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?1 AND rowid BETWEEN ?2 AND ?3").arg(fullText).toUtf8();
        if (readers > 1) {
            try {
                return lists->read(select, query, first, last, readers);
            } catch (const StoreError& error) {
                qCWarning(lcSubstringIndex) << "Could not read a search list in slices; reading it whole:" << error.message();
            }
        }
        return lists->read(select, query, first, last, 1);
    }

    qint64 dataVersion()
    {
        sqlite3_stmt* version = statement(QStringLiteral("PRAGMA data_version"));
        const qint64 value = step(version, StoreError::Kind::read) ? sqlite3_column_int64(version, 0) : -1;
        sqlite3_reset(version);
        return value;
    }

    struct Listed {
        QByteArray key;
        RowSet rows;
    };
    std::vector<Listed> listed; // the least recently asked first
    std::pair<qint64, qint64> listedAt{-1, -1};
    qint64 rowsPerSlice = 0;
    // What reads the lists, made when the first one is read.
    std::unique_ptr<SlicedRowReader> lists;

    // Merges one full-text table's segments, writing about `pages` pages; whether there was work.
    bool merge(const QString& table, int pages)
    {
        const int before = sqlite3_total_changes(db);
        sqlite3_stmt* merge = statement(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('merge', ?)").arg(table));
        sqlite3_bind_int(merge, 1, pages);
        step(merge, StoreError::Kind::write);
        // FTS5 counts at least two changes for a merge that did something.
        return sqlite3_total_changes(db) - before >= 2;
    }

    // Has the writer write a long text's entry after its save; on the main thread.
    void writeOnWriter(qint64 ticket, qint64 row, std::function<QString()> text)
    {
        const EntryTables tables{trigrams, grams, oversized, pending};
        // The index outlives the writer's tasks (the engine waits for them before it goes), and
        // what they hand back is dropped with its context.
        engine->runOnWriter([this, tables, ticket, row, text = std::move(text)](sqlite3* writerDb) {
            sqlite3_busy_timeout(writerDb, writerBusyTimeoutMs);
            try {
                const bool wrote = writeEntryAfterSave(writerDb, tables, ticket, row, text());
                sqlite3_busy_timeout(writerDb, writerDefaultBusyTimeoutMs);
                if (wrote)
                    QMetaObject::invokeMethod(&mainThread, [this] { mergeTimer.start(mergePauseMs); }, Qt::QueuedConnection);
            } catch (const StoreError& error) {
                sqlite3_busy_timeout(writerDb, writerDefaultBusyTimeoutMs);
                if (error.isBusy()) {
                    QMetaObject::invokeMethod(
                        &mainThread,
                        [this, ticket, row, text] {
                            qCDebug(lcSubstringIndex) << "Another connection holds the store; the long text's entry waits";
                            QTimer::singleShot(lockedRetryMs, &mainThread, [this, ticket, row, text] { writeOnWriter(ticket, row, text); });
                        },
                        Qt::QueuedConnection);
                } else {
                    // The row stays marked: searches read its text directly, and answer exactly.
                    qCWarning(lcSubstringIndex) << "Could not index a long text; it is searched directly:" << error.message();
                }
            }
        });
    }

    // Tells both tables how many segments a level may hold before a save merges it.
    void setCrisisMerge(int segments)
    {
        for (const QString* table : {&trigrams, &grams})
            exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('crisismerge', %2)").arg(*table).arg(segments),
                 StoreError::Kind::write);
    }

    // Applies a wanted crisis merge; whether it is in effect.
    bool applyCrisisMerge()
    {
        if (!crisisMergeWanted)
            return true;
        try {
            setCrisisMerge(*crisisMergeWanted);
            crisisMergeWanted.reset();
            return true;
        } catch (const StoreError& error) {
            if (!error.isBusy())
                qCWarning(lcSubstringIndex) << "Could not set how the search index merges:" << error.message();
            return false;
        }
    }

    void exec(const QString& sql, StoreError::Kind kind)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const QString message = error ? QString::fromUtf8(error) : QString();
            sqlite3_free(error);
            throw StoreError(kind, QStringLiteral("Search index operation failed: %1").arg(message), rc);
        }
    }
};

SubstringIndex::SubstringIndex(StoreEngine& engine, Definition definition)
    : d(std::make_unique<Private>()), definition_(std::move(definition))
{
    d->engine = &engine;
    d->db = engine.connection();
    d->rowsPerSlice = std::max<qint64>(1, definition_.rowsPerSlice);
    const QString name = definition_.entity->name();
    d->table = quoted(name);
    d->trigrams = quoted(name + QStringLiteral("$substrings"));
    d->grams = quoted(name + QStringLiteral("$grams"));
    d->oversized = quoted(name + QStringLiteral("$unindexed"));
    d->pending = quoted(name + QStringLiteral("$pendingentries"));
    d->progress = quoted(name + QStringLiteral("$indexprogress"));
    constexpr auto O = StoreError::Kind::open;
    // Deferred: an index that exists already is opened without taking the write lock.
    d->exec(QStringLiteral("BEGIN"), O);
    try {
        d->exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(text, tokenize='trigram case_sensitive 1')").arg(d->trigrams), O);
        d->exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(grams, tokenize='ascii', content='', detail=none)").arg(d->grams), O);
        for (const QString& table : QStringList{name + QStringLiteral("$substrings"), name + QStringLiteral("$grams")}) {
            for (const auto& [option, value] : mergeSettings)
                d->exec(QStringLiteral("INSERT INTO %1 (%1, rank) SELECT '%3', %4 WHERE NOT EXISTS "
                                       "(SELECT 1 FROM %2 WHERE k = '%3' AND v = %4)")
                            .arg(quoted(table), quoted(table + QStringLiteral("_config")), QLatin1String(option))
                            .arg(value), O);
            // Bulk writes that never ended (the app stopped during an import) leave the levels
            // unmerged: they are merged in steps before saves merge again.
            d->exec(QStringLiteral("INSERT INTO %1 (%1, rank) SELECT 'crisismerge', %3 WHERE NOT EXISTS "
                                   "(SELECT 1 FROM %2 WHERE k = 'crisismerge' AND v IN (%3, %4))")
                        .arg(quoted(table), quoted(table + QStringLiteral("_config")))
                        .arg(crisisMerge)
                        .arg(bulkCrisisMerge), O);
        }
        d->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"row\" INTEGER PRIMARY KEY)").arg(d->oversized), O);
        d->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"ticket\" INTEGER PRIMARY KEY AUTOINCREMENT, \"row\" INTEGER NOT NULL UNIQUE)").arg(d->pending), O);
        d->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"done\" INTEGER NOT NULL, \"target\" INTEGER NOT NULL)").arg(d->progress), O);
        // A new index covers the rows already there by building up to the last of them.
        d->exec(QStringLiteral("INSERT INTO %1 (\"done\", \"target\") SELECT 0, (SELECT coalesce(max(\"_pk\"), 0) FROM %2) "
                               "WHERE NOT EXISTS (SELECT 1 FROM %1)")
                    .arg(d->progress, d->table), O);
        d->exec(QStringLiteral("COMMIT"), O);
    } catch (...) {
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_stmt* state = d->statement(QStringLiteral("SELECT \"done\" >= \"target\" FROM %1").arg(d->progress));
    d->complete = d->step(state, O) && sqlite3_column_int(state, 0) != 0;
    sqlite3_reset(state);
    sqlite3_stmt* crisis = d->statement(QStringLiteral("SELECT 1 FROM %1 WHERE k = 'crisismerge' AND v = %2")
                                            .arg(quoted(name + QStringLiteral("$substrings_config")))
                                            .arg(bulkCrisisMerge));
    const bool bulkLeftOver = d->step(crisis, O);
    sqlite3_reset(crisis);
    d->mergeTimer.setSingleShot(true);
    QObject::connect(&d->mergeTimer, &QTimer::timeout, [this] {
        try {
            // One table a step, taking turns, so that a step stays a few milliseconds long; one
            // step a turn, or while a history arrives at once, as many as the turn's time allows.
            const int pages = d->mergeAllLevels ? -mergeStepPages : mergeStepPages;
            const QDeadlineTimer turn(d->bulk ? bulkMergeMs : 0);
            bool merged = false;
            do {
                merged = false;
                for (int tried = 0; tried < 2 && !merged; ++tried) {
                    const QString& table = d->mergeGramsNext ? d->grams : d->trigrams;
                    d->mergeGramsNext = !d->mergeGramsNext;
                    merged = d->merge(table, pages);
                }
            } while (merged && !turn.hasExpired());
            if (merged) {
                scheduleMerge(0);
                return;
            }
            d->mergeAllLevels = false;
            // Every level merged after bulk writes: saves may merge a level in a crisis again.
            if (!d->bulk && !d->applyCrisisMerge())
                scheduleMerge(mergePauseMs);
        } catch (const StoreError& error) {
            // Another program holds the store: merge once it has let go. A merge step is a
            // transaction of its own, so a failed one leaves the index as it was.
            if (error.isBusy())
                scheduleMerge(mergePauseMs);
            else
                qCWarning(lcSubstringIndex) << "Could not merge the search index:" << error.message();
        }
    });
    if (bulkLeftOver) {
        d->crisisMergeWanted = crisisMerge;
        mergeAllLevelsInSteps();
    }
}

SubstringIndex::~SubstringIndex() = default;

void SubstringIndex::beginBulkWrites()
{
    d->bulk = true;
    d->crisisMergeWanted = bulkCrisisMerge;
    d->applyCrisisMerge();
}

void SubstringIndex::endBulkWrites()
{
    if (!d->bulk)
        return;
    d->bulk = false;
    // Set back once every level is merged: a save that met the levels as they are would merge
    // them itself.
    d->crisisMergeWanted = crisisMerge;
    mergeAllLevelsInSteps();
}

bool SubstringIndex::mergeStep(int pages)
{
    const bool trigrams = d->merge(d->trigrams, pages);
    const bool grams = d->merge(d->grams, pages);
    return trigrams || grams;
}

void SubstringIndex::mergeAllLevelsInSteps()
{
    d->mergeAllLevels = true;
    scheduleMerge(0);
}

void SubstringIndex::scheduleMerge(int delayMs)
{
    if (QCoreApplication::instance())
        d->mergeTimer.start(delayMs);
}

void SubstringIndex::findInTextsInBackground(const QString& needle, std::vector<qint64> rows, std::vector<int> fields,
                                             std::shared_ptr<const std::atomic<bool>> cancelled,
                                             std::function<void(std::optional<RowSet>)> done)
{
    const QByteArray select = QStringLiteral("SELECT \"text\" FROM %1 WHERE rowid = ?").arg(d->trigrams).toUtf8();
    StoreEngine* engine = d->engine;
    const EntityType* entity = definition_.entity;
    engine->runOnReader([engine, entity, select, needle, rows = std::move(rows), fields = std::move(fields),
                         cancelled = std::move(cancelled), done = std::move(done)](sqlite3* db) {
        constexpr auto R = StoreError::Kind::read;
        std::optional<RowSet> found = RowSet();
        sqlite3_stmt* entry = nullptr;
        try {
            if (sqlite3_prepare_v2(db, select.constData(), int(select.size()), &entry, nullptr) != SQLITE_OK)
                throw StoreError(R, QStringLiteral("Could not prepare a search statement: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
            const QByteArray folded = caseFolded(needle).toUtf8();
            FoldedTextScanner scanner(needle);
            for (const qint64 row : rows) {
                if (cancelled->load()) {
                    found.reset();
                    break;
                }
                sqlite3_bind_int64(entry, 1, row);
                const int rc = sqlite3_step(entry);
                if (rc == SQLITE_ROW) {
                    if (storedTextHolds(entry, folded))
                        found->insert(row);
                } else if (rc == SQLITE_DONE) {
                    const std::optional<bool> held = engine->scanLongTexts(db, *entity, fields, row, scanner, *cancelled);
                    if (!held) {
                        found.reset();
                        break;
                    }
                    if (*held)
                        found->insert(row);
                } else {
                    throw StoreError(R, QStringLiteral("Search index operation failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))), rc);
                }
                sqlite3_reset(entry);
            }
        } catch (const StoreError& error) {
            qCWarning(lcSubstringIndex) << "Could not search texts:" << error.message();
            found.reset();
        }
        sqlite3_finalize(entry);
        if (cancelled->load())
            found.reset();
        done(std::move(found));
    });
}

bool SubstringIndex::isComplete() const
{
    return d->complete;
}

void SubstringIndex::removeRow(qint64 row)
{
    constexpr auto W = StoreError::Kind::write;
    sqlite3_stmt* old = d->statement(QStringLiteral("SELECT \"text\" FROM %1 WHERE rowid = ?").arg(d->trigrams));
    sqlite3_bind_int64(old, 1, row);
    if (d->step(old, W)) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(old, 0));
        const QString folded = QString::fromUtf8(text, sqlite3_column_bytes(old, 0));
        sqlite3_reset(old);
        sqlite3_stmt* remove = d->statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(d->trigrams));
        sqlite3_bind_int64(remove, 1, row);
        d->step(remove, W);
        d->wroteText = true;
        const QByteArray tokens = gramTokens(folded);
        sqlite3_stmt* forget = d->statement(QStringLiteral("INSERT INTO %1 (%1, rowid, \"grams\") VALUES ('delete', ?, ?)").arg(d->grams));
        sqlite3_bind_int64(forget, 1, row);
        sqlite3_bind_text(forget, 2, tokens.constData(), int(tokens.size()), SQLITE_TRANSIENT);
        d->step(forget, W);
    } else {
        sqlite3_reset(old);
    }
    for (const QString* table : {&d->oversized, &d->pending}) {
        sqlite3_stmt* remove = d->statement(QStringLiteral("DELETE FROM %1 WHERE \"row\" = ?").arg(*table));
        sqlite3_bind_int64(remove, 1, row);
        d->step(remove, W);
    }
}

void SubstringIndex::didCommit()
{
    if (std::exchange(d->wroteText, false)) {
        // While a history arrives at once, its saves set the crisis merge they need (it may not
        // have been set for the first, or bulk writes began before the tables could be told).
        if (d->bulk)
            d->applyCrisisMerge();
        scheduleMerge(d->bulk ? 0 : mergePauseMs);
    }
    for (Private::Pending& entry : std::exchange(d->afterCommit, {}))
        d->writeOnWriter(entry.ticket, entry.row, std::move(entry.text));
}

void SubstringIndex::didRollBack()
{
    // A list read inside the transaction may hold what it wrote.
    d->listed.clear();
    d->wroteText = false;
    d->afterCommit.clear();
}

void SubstringIndex::writeRow(qint64 row, const PersistentModel& model)
{
    constexpr auto W = StoreError::Kind::write;
    removeRow(row);
    const auto markUnindexed = [&] {
        sqlite3_stmt* mark = d->statement(QStringLiteral("INSERT INTO %1 (\"row\") VALUES (?)").arg(d->oversized));
        sqlite3_bind_int64(mark, 1, row);
        d->step(mark, W);
    };
    // Left to the writer after the commit, under a ticket that a later save or deletion of the row
    // takes back.
    const auto indexAfterCommit = [&](std::function<QString()> text) {
        markUnindexed();
        sqlite3_stmt* pend = d->statement(QStringLiteral("INSERT INTO %1 (\"row\") VALUES (?)").arg(d->pending));
        sqlite3_bind_int64(pend, 1, row);
        d->step(pend, W);
        d->afterCommit.push_back({sqlite3_last_insert_rowid(d->db), row, std::move(text)});
    };
    const auto tooLong = [&](qsizetype length) { return length > definition_.maxIndexedText; };
    // A text known to be long is not made here: the writer makes it from the model's values.
    if (definition_.textLength) {
        const qsizetype length = definition_.textLength(model);
        if (tooLong(length)) {
            markUnindexed();
            return;
        }
        if (length > maxTextIndexedInSave) {
            indexAfterCommit([copy = d->engine->detachedCopy(model, definition_.sourceFields), make = definition_.text] {
                return make(*copy);
            });
            return;
        }
    }
    const QString text = definition_.text(model);
    if (tooLong(text.size())) {
        markUnindexed();
        return;
    }
    if (text.size() > maxTextIndexedInSave) {
        indexAfterCommit([text] { return text; });
        return;
    }
    d->wroteText = true;
    const QString folded = caseFolded(text);
    const QByteArray utf8 = folded.toUtf8();
    sqlite3_stmt* insert = d->statement(QStringLiteral("INSERT INTO %1 (rowid, \"text\") VALUES (?, ?)").arg(d->trigrams));
    sqlite3_bind_int64(insert, 1, row);
    sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    d->step(insert, W);
    const QByteArray tokens = gramTokens(folded);
    sqlite3_stmt* grams = d->statement(QStringLiteral("INSERT INTO %1 (rowid, \"grams\") VALUES (?, ?)").arg(d->grams));
    sqlite3_bind_int64(grams, 1, row);
    sqlite3_bind_text(grams, 2, tokens.constData(), int(tokens.size()), SQLITE_STATIC);
    d->step(grams, W);
}

bool SubstringIndex::buildStep(int rows)
{
    if (d->complete)
        return true;
    constexpr auto W = StoreError::Kind::write;
    d->exec(QStringLiteral("BEGIN IMMEDIATE"), W);
    try {
        sqlite3_stmt* state = d->statement(QStringLiteral("SELECT \"done\", \"target\" FROM %1").arg(d->progress));
        d->step(state, W);
        const qint64 done = sqlite3_column_int64(state, 0);
        const qint64 target = sqlite3_column_int64(state, 1);
        sqlite3_reset(state);
        std::vector<qint64> next;
        sqlite3_stmt* select = d->statement(QStringLiteral("SELECT \"_pk\" FROM %1 WHERE \"_pk\" > ? AND \"_pk\" <= ? ORDER BY \"_pk\" LIMIT ?").arg(d->table));
        sqlite3_bind_int64(select, 1, done);
        sqlite3_bind_int64(select, 2, target);
        sqlite3_bind_int(select, 3, rows);
        while (d->step(select, W))
            next.push_back(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
        for (const auto& [row, model] : d->engine->detachedRows(*definition_.entity, next))
            writeRow(row, *model);
        const qint64 reached = next.size() < size_t(rows) ? target : next.back();
        sqlite3_stmt* update = d->statement(QStringLiteral("UPDATE %1 SET \"done\" = ?").arg(d->progress));
        sqlite3_bind_int64(update, 1, reached);
        d->step(update, W);
        d->exec(QStringLiteral("COMMIT"), W);
        didCommit();
        d->complete = reached >= target;
    } catch (...) {
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        didRollBack();
        throw;
    }
    return d->complete;
}

std::optional<RowSet> SubstringIndex::rowsContaining(const QString& needle, std::span<const qint64> among,
                                                     std::vector<qint64>* unsearched)
{
    if (needle.isEmpty())
        return RowSet();
    if (!d->complete || isAmbiguousNeedle(needle))
        return std::nullopt;
    const QString folded = caseFolded(needle);
    const qsizetype codePoints = folded.size() - std::count_if(folded.begin(), folded.end(), [](QChar c) { return c.isLowSurrogate(); });
    constexpr auto R = StoreError::Kind::read;

    // A long needle is looked up by a window of it: the rows found may not hold the rest.
    const bool windowed = codePoints > maxPhraseCodePoints;
    QByteArray query;
    if (codePoints >= 3) {
        // One phrase: its trigrams at consecutive positions.
        QString phrase = windowed ? phraseWindow(folded) : folded;
        phrase.replace(u'"', QStringLiteral("\"\""));
        query = (u'"' + phrase + u'"').toUtf8();
    } else {
        std::vector<char32_t> points;
        forEachCodePoint(folded, [&](char32_t c, bool) { points.push_back(c); });
        appendToken(query, codePoints == 1 ? quint64(points[0]) : pairFlag | (quint64(points[0]) << 21) | points[1]);
    }
    const QString& fullText = codePoints >= 3 ? d->trigrams : d->grams;
    // A few rows are probed one by one (a seek each); otherwise the needle's whole list is read,
    // which for a common needle covers most of the store.
    constexpr size_t probeLimit = 64;
    RowSet rows;
    std::vector<qint64> unindexed;
    // The store's writer replaces a long text's unindexed mark with its entry in a transaction of
    // its own: one that came between reading the entries and the marks would leave that row out of
    // both. Both are read again when another connection committed meanwhile (a few times at most:
    // another program may be writing the store all along).
    constexpr int maxReads = 4;
    for (int read = 1;; ++read) {
        const qint64 before = d->dataVersion();
        rows = RowSet();
        if (!among.empty() && among.size() <= probeLimit) {
            sqlite3_stmt* probe = d->statement(QStringLiteral("SELECT 1 FROM %1 WHERE %1 MATCH ? AND rowid = ?").arg(fullText));
            for (const qint64 row : among) {
                sqlite3_reset(probe);
                sqlite3_bind_text(probe, 1, query.constData(), int(query.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(probe, 2, row);
                if (d->step(probe, R))
                    rows.insert(row);
            }
            sqlite3_reset(probe);
            sqlite3_clear_bindings(probe);
        } else {
            rows = d->listOf(fullText, query);
        }

        // Texts too long to index are searched as they are.
        unindexed.clear();
        sqlite3_stmt* oversized = d->statement(QStringLiteral("SELECT \"row\" FROM %1").arg(d->oversized));
        while (d->step(oversized, R)) {
            const qint64 row = sqlite3_column_int64(oversized, 0);
            if (among.empty() || std::binary_search(among.begin(), among.end(), row))
                unindexed.push_back(row);
        }
        sqlite3_reset(oversized);
        if (d->dataVersion() == before || read == maxReads)
            break;
    }
    if (windowed) {
        // Whether the window's rows hold the whole needle is for their texts to say: read by the
        // caller, or here.
        std::vector<qint64> found;
        rows.forEach([&](qint64 row) {
            if (among.empty() || std::binary_search(among.begin(), among.end(), row))
                found.push_back(row);
        });
        rows = RowSet();
        if (unsearched) {
            unsearched->insert(unsearched->end(), found.begin(), found.end());
        } else {
            const QByteArray needleText = folded.toUtf8();
            sqlite3_stmt* entry = d->statement(QStringLiteral("SELECT \"text\" FROM %1 WHERE rowid = ?").arg(d->trigrams));
            for (const qint64 row : found) {
                sqlite3_bind_int64(entry, 1, row);
                if (d->step(entry, R) && storedTextHolds(entry, needleText))
                    rows.insert(row);
                sqlite3_reset(entry);
            }
            sqlite3_clear_bindings(entry);
        }
    }
    if (unsearched) {
        unsearched->insert(unsearched->end(), unindexed.begin(), unindexed.end());
        return rows;
    }
    for (const auto& [row, model] : d->engine->detachedRows(*definition_.entity, unindexed)) {
        if (containsIgnoringCase(definition_.text(*model), needle))
            rows.insert(row);
    }
    return rows;
}

} // namespace platform
