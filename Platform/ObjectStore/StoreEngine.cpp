#include "Platform/ObjectStore/StoreEngine.h"

#include "Platform/Logging.h"
#include "Platform/ObjectStore/FieldKinds.h"
#include "Platform/ObjectStore/FoldedTextScanner.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/ObjectStore/PackedRow.h"
#include "Platform/ObjectStore/SqlIdentifier.h"
#include "Platform/ObjectStore/SqlStatement.h"
#include "Platform/ObjectStore/StoreError.h"
#include "Platform/ObjectStore/StoreWriter.h"
#include "Platform/ObjectStore/SubstringIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcObjectStore, "ObjectStore")

namespace platform {

namespace {

using namespace fieldkinds;
using sql::exec;
using sql::quoted;
using sql::Statement;

std::atomic<quint64> nextStoreID{1};

QString sideTableName(const EntityType& entity)
{
    return entity.name() + QStringLiteral("$external");
}

const char* columnType(const FieldDescriptor& field)
{
    if (field.options.externalStorage)
        return "INTEGER";  // byte count, NULL when absent; the bytes live in the side table
    switch (field.kind) {
    case kDate: case kOptDate: case kDouble: return "REAL";
    case kInt64: case kInt: case kOptInt: case kBool: return "INTEGER";
    case kBytes: case kOptBytes: return "BLOB";
    default: return "TEXT";
    }
}

bool hasExternalFields(const EntityType& entity)
{
    for (const FieldDescriptor& field : entity.fields())
        if (field.options.externalStorage || field.options.textOnDemand)
            return true;
    return false;
}

// The column that holds an on-demand text's whole length when the row keeps only its head.
QString lengthColumnName(const FieldDescriptor& field)
{
    return field.name + QStringLiteral("$length");
}

std::vector<int> onDemandFields(const EntityType& entity)
{
    std::vector<int> fields;
    for (int i = 0; i < entity.fieldCount(); ++i)
        if (entity.field(i).options.textOnDemand)
            fields.push_back(i);
    return fields;
}


// A read-only connection of its own, for one thread at a time: it sees what saves committed and
// never waits for a save in progress (write-ahead log).
sqlite3* openReadConnection(const QString& path)
{
    constexpr auto R = StoreError::Kind::read;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw StoreError(R, QStringLiteral("Cannot open a reading connection to the store"));
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        exec(db, QStringLiteral("PRAGMA mmap_size = 0; PRAGMA cache_size = -2048"), R);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

QByteArray listJson(const QStringList& list)
{
    if (list.isEmpty())
        return QByteArrayLiteral("[]");
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

QByteArray listJson(const QList<QUuid>& list)
{
    if (list.isEmpty())
        return QByteArrayLiteral("[]");
    QJsonArray array;
    for (const QUuid& uuid : list)
        array.append(uuidText(uuid));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindBytes(sqlite3_stmt* stmt, int index, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        sqlite3_bind_zeroblob(stmt, index, 0);
    else
        sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
}

// Calls `take` with the UTF-8 of `text` a slice at a time; together the slices are text.toUtf8().
// A slice never ends between the two halves of a surrogate pair.
template <class Take>
void forEachUtf8Slice(QStringView text, Take take)
{
    constexpr qsizetype slice = 256 * 1024;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(text.size(), start + slice);
        if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            ++end;
        take(QByteArrayView(text.sliced(start, end - start).toUtf8()));
        start = end;
    }
}

// What a side row holds: an external field's bytes, or an on-demand field's long text.
using SideValue = std::variant<QByteArray, QString>;

// Steps `insert`, whose parameter `dataIndex` is the side row's data, with `value`; returns the
// side row's id. A text goes in as UTF-8 into a row made to its size and filled a slice at a
// time, so neither this side nor SQLite holds a second copy of the whole text.
qint64 insertSideRow(sqlite3* db, Statement& insert, int dataIndex, const QString& sideTable, const SideValue& value)
{
    constexpr auto W = StoreError::Kind::write;
    const QString* longText = std::get_if<QString>(&value);
    if (!longText) {
        bindBytes(insert.get(), dataIndex, std::get<QByteArray>(value));
        insert.step(W);
        return sqlite3_last_insert_rowid(db);
    }
    const QStringView text = *longText;
    sqlite3_int64 length = 0;
    forEachUtf8Slice(text, [&](QByteArrayView slice) { length += slice.size(); });
    sqlite3_bind_zeroblob64(insert.get(), dataIndex, sqlite3_uint64(length));
    insert.step(W);
    const qint64 row = sqlite3_last_insert_rowid(db);
    sqlite3_blob* blob = nullptr;
    const QByteArray table = sideTable.toUtf8();
    int rc = sqlite3_blob_open(db, "main", table.constData(), "data", row, 1, &blob);
    int offset = 0;
    forEachUtf8Slice(text, [&](QByteArrayView slice) {
        if (rc == SQLITE_OK)
            rc = sqlite3_blob_write(blob, slice.data(), int(slice.size()), offset);
        offset += int(slice.size());
    });
    const int closed = sqlite3_blob_close(blob);
    if (rc == SQLITE_OK)
        rc = closed;
    if (rc != SQLITE_OK)
        throw StoreError(W, QStringLiteral("Could not write a long text: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))), rc);
    return row;
}

void bindDate(sqlite3_stmt* stmt, int index, const QDateTime& date)
{
    if (date.isValid())
        sqlite3_bind_double(stmt, index, double(date.toMSecsSinceEpoch()) / 1000.0);
    else
        sqlite3_bind_null(stmt, index);
}

void bindPlain(sqlite3_stmt* s, int i, const QUuid& v) { bindText(s, i, uuidText(v)); }
void bindPlain(sqlite3_stmt* s, int i, const QString& v) { bindText(s, i, v); }
void bindPlain(sqlite3_stmt* s, int i, const QDateTime& v) { bindDate(s, i, v); }
void bindPlain(sqlite3_stmt* s, int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
void bindPlain(sqlite3_stmt* s, int i, int v) { sqlite3_bind_int64(s, i, v); }
void bindPlain(sqlite3_stmt* s, int i, bool v) { sqlite3_bind_int64(s, i, v ? 1 : 0); }
void bindPlain(sqlite3_stmt* s, int i, double v) { sqlite3_bind_double(s, i, v); }
void bindPlain(sqlite3_stmt* s, int i, const QByteArray& v) { bindBytes(s, i, v); }
void bindPlain(sqlite3_stmt* s, int i, const QStringList& v)
{
    const QByteArray json = listJson(v);
    sqlite3_bind_text(s, i, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}
void bindPlain(sqlite3_stmt* s, int i, const QList<QUuid>& v)
{
    const QByteArray json = listJson(v);
    sqlite3_bind_text(s, i, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}
template <class T>
void bindPlain(sqlite3_stmt* s, int i, const std::optional<T>& v)
{
    if (v)
        bindPlain(s, i, *v);
    else
        sqlite3_bind_null(s, i);
}

void bindValue(sqlite3_stmt* stmt, int index, const FieldValue& value)
{
    std::visit([&](const auto& v) { bindPlain(stmt, index, v); }, value);
}

// What goes into the main table's column of an external byte field: the byte count, or NULL.
void bindExternalMarker(sqlite3_stmt* stmt, int index, const FieldValue& value)
{
    if (const auto* optional = std::get_if<std::optional<QByteArray>>(&value)) {
        if (*optional)
            sqlite3_bind_int64(stmt, index, (*optional)->size());
        else
            sqlite3_bind_null(stmt, index);
    } else {
        sqlite3_bind_int64(stmt, index, std::get<QByteArray>(value).size());
    }
}

const QByteArray* externalBytes(const FieldValue& value)
{
    if (const auto* optional = std::get_if<std::optional<QByteArray>>(&value))
        return *optional ? &**optional : nullptr;
    return &std::get<QByteArray>(value);
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QByteArray columnBytes(sqlite3_stmt* stmt, int column)
{
    const void* data = sqlite3_column_blob(stmt, column);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
}

// The current row of a statement over selectList(): its fields packed, plus the lengths of the
// on-demand texts whose row holds only the head.
BackingData rowData(sqlite3_stmt* stmt, const EntityType& entity, const std::vector<int>& onDemand, quint64& unloaded)
{
    BackingData data{&entity, {}, PackedRow::fromStatement(stmt, 1, entity, unloaded), {}};
    for (size_t i = 0; i < onDemand.size(); ++i) {
        const int column = 1 + entity.fieldCount() + int(i);
        if (sqlite3_column_type(stmt, column) != SQLITE_NULL)
            data.onDemandLengths.emplace_back(onDemand[i], sqlite3_column_int64(stmt, column));
    }
    return data;
}

// Compiles a predicate to SQL. Values are collected for binding; only column names, which come
// from the model declarations, appear in the text.
void compilePredicate(const PredicateNode& node, const EntityType& entity, QString& sql, std::vector<const FieldValue*>& params)
{
    using Kind = PredicateNode::Kind;
    if (node.kind != Kind::constant && node.kind != Kind::allOf && node.kind != Kind::anyOf && node.kind != Kind::negation) {
        if (node.field < 0 || node.field >= entity.fieldCount())
            throw StoreError(StoreError::Kind::misuse, QStringLiteral("Predicate names no field of %1").arg(entity.name()));
        if (entity.field(node.field).options.externalStorage && node.kind != Kind::isNull)
            throw StoreError(StoreError::Kind::misuse, QStringLiteral("External byte fields can only be tested for absence"));
        if (entity.field(node.field).options.textOnDemand && node.kind != Kind::isNull)
            throw StoreError(StoreError::Kind::misuse, QStringLiteral("On-demand text fields can only be tested for absence"));
    }
    switch (node.kind) {
    case Kind::constant:
        sql += node.constant ? QLatin1String("1") : QLatin1String("0");
        return;
    case Kind::compare: {
        const QString column = quoted(entity.field(node.field).name);
        params.push_back(&node.values.front());
        switch (node.op) {
        case PredicateNode::Op::equal: sql += QStringLiteral("(%1 IS ?)").arg(column); return;
        case PredicateNode::Op::notEqual: sql += QStringLiteral("(%1 IS NOT ?)").arg(column); return;
        case PredicateNode::Op::less: sql += QStringLiteral("coalesce(%1 < ?, 0)").arg(column); return;
        case PredicateNode::Op::lessEqual: sql += QStringLiteral("coalesce(%1 <= ?, 0)").arg(column); return;
        case PredicateNode::Op::greater: sql += QStringLiteral("coalesce(%1 > ?, 0)").arg(column); return;
        case PredicateNode::Op::greaterEqual: sql += QStringLiteral("coalesce(%1 >= ?, 0)").arg(column); return;
        }
        return;
    }
    case Kind::isNull:
        sql += QStringLiteral("(%1 IS %2NULL)").arg(quoted(entity.field(node.field).name), node.constant ? QString() : QStringLiteral("NOT "));
        return;
    case Kind::oneOf: {
        const QString column = quoted(entity.field(node.field).name);
        std::vector<const FieldValue*> present;
        bool withNull = false;
        for (const FieldValue& value : node.values) {
            if (isNullValue(value))
                withNull = true;
            else
                present.push_back(&value);
        }
        QStringList parts;
        // Stay well below SQLite's limit on bound parameters per statement.
        constexpr size_t chunk = 10000;
        for (size_t start = 0; start < present.size(); start += chunk) {
            const size_t n = std::min(chunk, present.size() - start);
            QString part = QStringLiteral("(") + column + QStringLiteral(" IN (");
            for (size_t i = 0; i < n; ++i) {
                part += i ? QStringLiteral(",?") : QStringLiteral("?");
                params.push_back(present[start + i]);
            }
            // False, not NULL, for an absent value, so that a negation holds for it; said as a
            // term of its own rather than by wrapping the IN in a function, which would hide it
            // from the column's index and read every row.
            parts.append(part + QStringLiteral(") AND ") + column + QStringLiteral(" IS NOT NULL)"));
        }
        if (withNull)
            parts.append(column + QStringLiteral(" IS NULL"));
        sql += parts.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        return;
    }
    case Kind::allOf:
    case Kind::anyOf: {
        sql += QLatin1Char('(');
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i)
                sql += node.kind == Kind::allOf ? QLatin1String(" AND ") : QLatin1String(" OR ");
            compilePredicate(*node.children[i], entity, sql, params);
        }
        if (node.children.empty())
            sql += node.kind == Kind::allOf ? QLatin1String("1") : QLatin1String("0");
        sql += QLatin1Char(')');
        return;
    }
    case Kind::negation:
        sql += QStringLiteral("(NOT ");
        compilePredicate(*node.children.front(), entity, sql, params);
        sql += QLatin1Char(')');
        return;
    }
}

void checkSortKeys(const EntityType& entity, const FetchRequest& request)
{
    for (const auto& [field, reverse] : request.sortBy) {
        if (field < 0 || field >= entity.fieldCount() || entity.field(field).options.externalStorage
            || entity.field(field).options.textOnDemand)
            throw StoreError(StoreError::Kind::misuse, QStringLiteral("Invalid sort key for %1").arg(entity.name()));
    }
}

// Each of the store's files that exists must be a plain file of this user: through a symbolic
// link SQLite (and the chmod below) would work on another program's file. False when it does not
// exist.
bool checkOwnFile(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        const int error = errno;
        throw StoreError(StoreError::Kind::open, QStringLiteral("Cannot inspect the store file %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))), 0, error);
    }
    if (S_ISLNK(info.st_mode))
        throw StoreError(StoreError::Kind::open, QStringLiteral("The store path %1 is a symbolic link").arg(path), 0, EPERM);
    if (!S_ISREG(info.st_mode))
        throw StoreError(StoreError::Kind::notAStore, QStringLiteral("The store path %1 is not a regular file").arg(path));
    if (info.st_uid != ::geteuid())
        throw StoreError(StoreError::Kind::open, QStringLiteral("The store file %1 belongs to another user").arg(path), 0, EPERM);
    return true;
}

// What a store file says about itself, read without changing anything.
struct StoredSchema {
    qint64 tables = 0;
    qint64 version = 0;
};

// The store file must be a store of this schema's program, and of no newer version of it,
// before anything else opens it: SQLite would happily turn a foreign file into WAL mode or write
// journals beside it, and adding this schema's tables and columns would change a newer store.
void checkExistingFile(const QString& path, qint64 schemaVersion)
{
    const QFileInfo info(path);
    if (info.size() == 0)
        return;  // an empty file is an empty database to SQLite
    QByteArray header(100, '\0');
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            throw StoreError(StoreError::Kind::open, QStringLiteral("Cannot read the store file %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))), 0, error);
        }
        const ssize_t got = ::pread(fd, header.data(), size_t(header.size()), 0);
        const int error = errno;
        ::close(fd);
        if (got < 0)
            throw StoreError(StoreError::Kind::open, QStringLiteral("Cannot read the store file %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))), 0, error);
        header.truncate(got);
    }
    const auto damaged = [&](const QString& why, int code = SQLITE_CORRUPT) {
        return StoreError(StoreError::Kind::corrupt, QStringLiteral("The store file %1 is not a readable store (%2)").arg(path, why), code);
    };
    const auto foreign = [&](const QString& why) {
        return StoreError(StoreError::Kind::notAStore, QStringLiteral("The file %1 is not a store (%2)").arg(path, why), SQLITE_NOTADB);
    };
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw foreign(QStringLiteral("no database header"));
    const int pageSizeField = (quint8(header[16]) << 8) | quint8(header[17]);
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw damaged(QStringLiteral("invalid page size"));
    if (info.size() % pageSize != 0)
        throw damaged(QStringLiteral("truncated"));

    // Read the schema through an immutable connection: no locks, no -wal or -shm files, no writes.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    QString message;
    int failure = SQLITE_OK;
    const auto readSchema = [&](const QByteArray& name) -> std::optional<StoredSchema> {
        sqlite3* db = nullptr;
        StoredSchema stored;
        int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        const auto readNumber = [&](const char* sql, qint64& into) {
            if (rc != SQLITE_OK)
                return;
            sqlite3_stmt* statement = nullptr;
            rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(statement);
                if (rc == SQLITE_ROW) {
                    into = sqlite3_column_int64(statement, 0);
                    rc = SQLITE_OK;
                }
            }
            sqlite3_finalize(statement);
        };
        readNumber("SELECT count(*) FROM sqlite_schema", stored.tables);
        readNumber("PRAGMA user_version", stored.version);
        message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        failure = rc;
        sqlite3_close_v2(db);
        if (rc != SQLITE_OK)
            return std::nullopt;
        return stored;
    };
    std::optional<StoredSchema> stored = readSchema(uri + "?immutable=1");
    // A store in use (its log and shared-memory files are there) may be having its log copied
    // into it by another connection just now, which a read without locks can see half done, and
    // its log may hold what the file does not yet. Such a store is read again as its connections
    // read it, which creates no file.
    const bool inUse = QFileInfo::exists(path + QStringLiteral("-wal")) && QFileInfo::exists(path + QStringLiteral("-shm"));
    if (inUse) {
        if (std::optional<StoredSchema> current = readSchema(uri))
            stored = current;
    }
    if (!stored)
        throw damaged(message, failure);
    if (stored->version > schemaVersion)
        throw StoreError(StoreError::Kind::newerVersion,
                         QStringLiteral("The store %1 has schema version %2, newer than this program's %3").arg(path).arg(stored->version).arg(schemaVersion));
    // Every store this engine made has its version: a database with tables and none is another
    // program's.
    if (stored->version == 0 && stored->tables > 0)
        throw foreign(QStringLiteral("a database without a store version"));
}

} // namespace

// The last few long texts read, so that a view showing one asks the disk once. Bounded by count
// and size; a text larger than half the budget is not kept.
class TextCache {
public:
    std::optional<QString> find(const EntityType* entity, qint64 row, int field)
    {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].entity == entity && entries_[i].row == row && entries_[i].field == field) {
                std::rotate(entries_.begin(), entries_.begin() + qsizetype(i), entries_.begin() + qsizetype(i) + 1);
                return entries_.front().text;
            }
        }
        return std::nullopt;
    }
    void insert(const EntityType* entity, qint64 row, int field, const QString& text)
    {
        if (text.size() > maxUnits / 2)
            return;
        entries_.insert(entries_.begin(), Entry{entity, row, field, text});
        units_ += text.size();
        while (entries_.size() > maxEntries || units_ > maxUnits) {
            units_ -= entries_.back().text.size();
            entries_.pop_back();
        }
    }
    void forget(const EntityType* entity, qint64 row)
    {
        std::erase_if(entries_, [&](const Entry& entry) {
            const bool match = entry.entity == entity && entry.row == row;
            if (match)
                units_ -= entry.text.size();
            return match;
        });
    }

private:
    static constexpr size_t maxEntries = 32;
    static constexpr qsizetype maxUnits = 2 * 1024 * 1024;  // 4 MiB of UTF-16
    struct Entry {
        const EntityType* entity;
        qint64 row;
        int field;
        QString text;
    };
    std::vector<Entry> entries_;
    qsizetype units_ = 0;
};

struct StoreEngine::Private {
    sqlite3* db = nullptr;
    QString path;
    const Schema* schema = nullptr;
    TextCache texts;
    std::vector<std::unique_ptr<SubstringIndex>> indexes;
    // Prepared once per connection; a save of one item reuses them.
    QHash<QString, std::shared_ptr<Statement>> statements;

    // Bytes written ahead of the save that will hold them: a side-table row already in place for
    // the row id reserved for the model that will hold them (no row has that id yet).
    struct Prewritten {
        const EntityType* entity;
        int field;
        SideValue value; // the very data the save will find in that field
        qint64 ownerRow;  // the reserved row id
        qint64 sideRow;

        // Whether a model's field value is that very data (not merely equal to it).
        bool holds(const FieldValue& fieldValue) const
        {
            if (const QString* text = std::get_if<QString>(&value)) {
                const QString* held = textOf(fieldValue);
                return held && held->constData() == text->constData() && held->size() == text->size();
            }
            const QByteArray& bytes = std::get<QByteArray>(value);
            const QByteArray* held = externalBytes(fieldValue);
            return held && held->constData() == bytes.constData() && held->size() == bytes.size();
        }
        // No model holds the data any more.
        bool onlyHeldHere() const
        {
            return std::visit([](const auto& data) { return data.isDetached(); }, value);
        }
    };
    std::mutex prewrittenMutex;
    std::vector<Prewritten> prewritten;
    bool abandonedBytesRemoved = false; // writer's thread only
    StoreWriter writer;
    QThreadPool reader;            // one thread: reads off the calling thread
    sqlite3* readerDb = nullptr;   // the reader's own read-only connection

    Private(const QString& path, const Schema& schema, std::function<void()> beforeLogSync)
        : path(path), schema(&schema), writer(path, std::move(beforeLogSync))
    {
        // Its connection serves one thread at a time.
        reader.setMaxThreadCount(1);
    }

    ~Private()
    {
        if (db)
            writer.stopFollowing(db);
        writer.waitForDone();
        reader.waitForDone();
        indexes.clear();
        statements.clear();
        writer.close();
        if (readerDb)
            sqlite3_close_v2(readerDb);
        if (db) {
            // The last connection to close copies the log into the store file: at full durability,
            // as the writer's own copies are.
            sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }

    // On the reader's thread, once: a read-only connection of its own, which sees what saves
    // committed and never waits for a save in progress (write-ahead log).
    sqlite3* readerConnection()
    {
        if (!readerDb)
            readerDb = platform::openReadConnection(path);
        return readerDb;
    }

    // On the writer's thread, before this engine first writes ahead: removes the bytes written
    // ahead for a save that never came (the app stopped first). Only an engine that writes ahead
    // does this: another connection to the store (a second process that only reads it, say) would
    // take bytes another engine has just written ahead, whose save is still to come, for abandoned.
    void removeAbandonedBytesOnce()
    {
        if (std::exchange(abandonedBytesRemoved, true))
            return;
        for (const EntityType* entity : schema->entities()) {
            if (!hasExternalFields(*entity))
                continue;
            try {
                removeAbandonedBytes(*entity);
            } catch (const StoreError& error) {
                qCWarning(lcObjectStore) << "Could not remove bytes written ahead for a save that never came:" << error.message();
            }
        }
    }

    // Removes one entity's bytes written ahead for a save that never came. The side rows are
    // looked over without the write lock, so saves go on meanwhile; the few found are removed
    // only if their row still does not exist. A save of this session cannot give them a row: new
    // rows get ids above every id reserved before.
    void removeAbandonedBytes(const EntityType& entity)
    {
        constexpr auto W = StoreError::Kind::write;
        sqlite3* const writerDb = writer.connection();
        const QString side = quoted(sideTableName(entity));
        const QString ownerMissing = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE \"_pk\" = \"owner\")").arg(quoted(entity.name()));
        std::vector<qint64> abandoned;
        {
            Statement select(writerDb, QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(side, ownerMissing), StoreError::Kind::read);
            while (select.step(StoreError::Kind::read))
                abandoned.push_back(sqlite3_column_int64(select.get(), 0));
        }
        if (abandoned.empty())
            return;
        const StoreWriter::Locking locking(writer);
        exec(writerDb, QStringLiteral("BEGIN IMMEDIATE"), W);
        try {
            {
                Statement remove(writerDb, QStringLiteral("DELETE FROM %1 WHERE rowid = ? AND %2").arg(side, ownerMissing), W);
                for (const qint64 row : abandoned) {
                    sqlite3_bind_int64(remove.get(), 1, row);
                    remove.step(W);
                    remove.reset();
                }
            }
            exec(writerDb, QStringLiteral("COMMIT"), W);
        } catch (...) {
            if (!sqlite3_get_autocommit(writerDb))
                sqlite3_exec(writerDb, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // On the writer's thread: reserves the next row id of the entity's table (SQLite hands
    // out ids above the one it keeps in sqlite_sequence) and writes the bytes under it, in one
    // short transaction that does not wait for the disk; then, outside the transaction and
    // without holding the write lock, copies the log into the store file at full durability. The
    // save that then inserts the model under that id writes no large row and finds nothing large
    // left to flush or copy, and the main connection never waits long for the lock.
    Prewritten prewrite(const EntityType& entity, int field, const SideValue& value)
    {
        constexpr auto W = StoreError::Kind::write;
        sqlite3* const writerDb = writer.connection();
        exec(writerDb, QStringLiteral("PRAGMA synchronous = OFF"), W);
        const QString table = quoted(entity.name());
        const StoreWriter::Locking locking(writer);
        exec(writerDb, QStringLiteral("BEGIN IMMEDIATE"), W);
        try {
            qint64 ownerRow = 0;
            qint64 sideRow = 0;
            {
                const QString highest = QStringLiteral("(SELECT coalesce(max(\"_pk\"), 0) FROM %1)").arg(table);
                Statement bump(writerDb, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, %1) + 1 WHERE name = ?").arg(highest), W);
                bindText(bump.get(), 1, entity.name());
                bump.step(W);
                if (sqlite3_changes(writerDb) == 0) {
                    Statement first(writerDb, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, %1 + 1)").arg(highest), W);
                    bindText(first.get(), 1, entity.name());
                    first.step(W);
                }
                Statement reserved(writerDb, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), W);
                bindText(reserved.get(), 1, entity.name());
                reserved.step(W);
                ownerRow = sqlite3_column_int64(reserved.get(), 0);

                Statement insert(writerDb, QStringLiteral("INSERT INTO %1 (\"owner\", \"field\", \"data\") VALUES (?, ?, ?)").arg(quoted(sideTableName(entity))), W);
                sqlite3_bind_int64(insert.get(), 1, ownerRow);
                bindText(insert.get(), 2, entity.field(field).name);
                sideRow = insertSideRow(writerDb, insert, 3, sideTableName(entity), value);
            } // statements finished: nothing of this connection reads on while it checkpoints
            exec(writerDb, QStringLiteral("COMMIT"), W);
            // Flushes the log, copies it into the store file and flushes that.
            exec(writerDb, QStringLiteral("PRAGMA synchronous = FULL"), W);
            sqlite3_wal_checkpoint_v2(writerDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return {&entity, field, value, ownerRow, sideRow};
        } catch (...) {
            if (!sqlite3_get_autocommit(writerDb))
                sqlite3_exec(writerDb, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    Statement& cached(const QString& sql, StoreError::Kind kind)
    {
        auto& slot = statements[sql];
        if (!slot) {
            if (statements.size() > 256) {
                statements.clear();
                return cached(sql, kind);
            }
            slot = std::make_shared<Statement>(db, sql, kind);
        } else {
            slot->reset();
        }
        return *slot;
    }

    // The fields, then the lengths of the on-demand texts whose rows hold only their head.
    QString selectList(const EntityType& entity) const
    {
        QString columns = QStringLiteral("\"_pk\"");
        for (const FieldDescriptor& field : entity.fields())
            columns += QLatin1Char(',') + quoted(field.name);
        for (int index : onDemandFields(entity))
            columns += QLatin1Char(',') + quoted(lengthColumnName(entity.field(index)));
        return columns;
    }

    // SELECT <columns> FROM <table> [WHERE …] [ORDER BY …, _pk] [LIMIT …]; `params` gets the values.
    QString query(const EntityType& entity, const FetchRequest& request, const QString& columns, bool ordered,
                  bool applyWindow, std::vector<const FieldValue*>& params) const
    {
        QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quoted(entity.name());
        if (request.predicate) {
            sql += QStringLiteral(" WHERE ");
            compilePredicate(*request.predicate, entity, sql, params);
        }
        if (ordered) {
            checkSortKeys(entity, request);
            sql += QStringLiteral(" ORDER BY ");
            for (const auto& [field, reverse] : request.sortBy)
                sql += quoted(entity.field(field).name) + (reverse ? QStringLiteral(" DESC, ") : QStringLiteral(" ASC, "));
            // Ties fall back to row order, in the direction of the first key: then an index on that
            // key serves the whole ORDER BY in either direction, with no sort of the result.
            const bool reverseRows = !request.sortBy.empty() && request.sortBy.front().second;
            sql += reverseRows ? QStringLiteral("\"_pk\" DESC") : QStringLiteral("\"_pk\" ASC");
        }
        if (applyWindow && (request.fetchLimit || request.fetchOffset > 0))
            sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(request.fetchLimit ? std::max(0, *request.fetchLimit) : -1).arg(std::max(0, request.fetchOffset));
        return sql;
    }

    static void bindAll(const Statement& statement, const std::vector<const FieldValue*>& params)
    {
        for (size_t i = 0; i < params.size(); ++i)
            bindValue(statement.get(), int(i) + 1, *params[i]);
    }

    qint64 storedVersion()
    {
        Statement version(db, QStringLiteral("PRAGMA user_version"), StoreError::Kind::open);
        version.step(StoreError::Kind::open);
        return sqlite3_column_int64(version.get(), 0);
    }
    // A save's transaction: begun with the write lock (a lock held by this engine's own writer is
    // told apart), rolled back with the substring indexes' pending changes.
    struct Save;
    void beginSave();
    void rollBackSave();

    void createOrUpgrade();
    void addColumn(const EntityType& entity, const FieldDescriptor& field);
    void moveLongTextsAside(const EntityType& entity, int field);
};

// A field that became on-demand: rows with a long text keep its head, the text moves aside.
void StoreEngine::Private::moveLongTextsAside(const EntityType& entity, int index)
{
    const FieldDescriptor& field = entity.field(index);
    const QString table = quoted(entity.name());
    exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(table, quoted(lengthColumnName(field))), StoreError::Kind::open);
    Statement select(db, QStringLiteral("SELECT \"_pk\", %1 FROM %2 WHERE length(%1) > %3").arg(quoted(field.name), table).arg(onDemandTextLimit / 2), StoreError::Kind::open);
    Statement update(db, QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE \"_pk\" = ?").arg(table, quoted(field.name), quoted(lengthColumnName(field))), StoreError::Kind::open);
    Statement side(db, QStringLiteral("INSERT INTO %1 (\"owner\", \"field\", \"data\") VALUES (?, ?, ?)").arg(quoted(sideTableName(entity))), StoreError::Kind::open);
    while (select.step(StoreError::Kind::open)) {
        const qint64 row = sqlite3_column_int64(select.get(), 0);
        const QString text = columnText(select.get(), 1);
        if (text.size() <= onDemandTextLimit)
            continue;
        sqlite3_bind_int64(side.get(), 1, row);
        bindText(side.get(), 2, field.name);
        bindBytes(side.get(), 3, text.toUtf8());
        side.step(StoreError::Kind::open);
        side.reset();
        bindText(update.get(), 1, StoreEngine::textHead(text));
        sqlite3_bind_int64(update.get(), 2, text.size());
        sqlite3_bind_int64(update.get(), 3, row);
        update.step(StoreError::Kind::open);
        update.reset();
    }
}

void StoreEngine::Private::createOrUpgrade()
{
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), StoreError::Kind::open);
    try {
        // Checked again under the write lock: a newer version may have written it meanwhile.
        const qint64 stored = storedVersion();
        if (stored > schema->version().encoded())
            throw StoreError(StoreError::Kind::newerVersion,
                             QStringLiteral("The store %1 has schema version %2, newer than this program's %3").arg(path).arg(stored).arg(schema->version().encoded()));
        for (const EntityType* entity : schema->entities()) {
            QStringList existing;
            {
                Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(entity->name())), StoreError::Kind::open);
                while (info.step(StoreError::Kind::open))
                    existing.append(columnText(info.get(), 1));
            }
            if (existing.isEmpty()) {
                QString sql = QStringLiteral("CREATE TABLE %1 (\"_pk\" INTEGER PRIMARY KEY AUTOINCREMENT").arg(quoted(entity->name()));
                for (const FieldDescriptor& field : entity->fields())
                    sql += QStringLiteral(", %1 %2").arg(quoted(field.name), QLatin1String(columnType(field)));
                for (int index : onDemandFields(*entity))
                    sql += QStringLiteral(", %1 INTEGER").arg(quoted(lengthColumnName(entity->field(index))));
                exec(db, sql + QLatin1Char(')'), StoreError::Kind::open);
            } else {
                for (const FieldDescriptor& field : entity->fields())
                    if (!existing.contains(field.name))
                        addColumn(*entity, field);
            }
            if (hasExternalFields(*entity)) {
                const QString side = quoted(sideTableName(*entity));
                exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"owner\" INTEGER NOT NULL, \"field\" TEXT NOT NULL, \"data\" BLOB NOT NULL)").arg(side), StoreError::Kind::open);
                exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"owner\", \"field\")").arg(quoted(sideTableName(*entity) + QStringLiteral("_owner")), side), StoreError::Kind::open);
            }
            for (int index : onDemandFields(*entity))
                if (!existing.isEmpty() && !existing.contains(lengthColumnName(entity->field(index))))
                    moveLongTextsAside(*entity, index);
            for (const FieldDescriptor& field : entity->fields()) {
                if (!field.options.indexed)
                    continue;
                exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                             .arg(quoted(entity->name() + QLatin1Char('_') + field.name + QStringLiteral("_index")), quoted(entity->name()), quoted(field.name)),
                     StoreError::Kind::open);
            }
        }
        if (stored < schema->version().encoded())
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schema->version().encoded()), StoreError::Kind::open);
        exec(db, QStringLiteral("COMMIT"), StoreError::Kind::open);
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// A field that a newer schema adds: existing rows get the field's default, row by row, because a
// default may differ per row (a fresh UUID).
void StoreEngine::Private::addColumn(const EntityType& entity, const FieldDescriptor& field)
{
    const QString table = quoted(entity.name());
    exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, quoted(field.name), QLatin1String(columnType(field))), StoreError::Kind::open);
    std::vector<qint64> rows;
    {
        Statement select(db, QStringLiteral("SELECT \"_pk\" FROM %1").arg(table), StoreError::Kind::open);
        while (select.step(StoreError::Kind::open))
            rows.push_back(sqlite3_column_int64(select.get(), 0));
    }
    Statement update(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"_pk\" = ?").arg(table, quoted(field.name)), StoreError::Kind::open);
    std::unique_ptr<Statement> side;
    if (field.options.externalStorage)
        side = std::make_unique<Statement>(db, QStringLiteral("INSERT INTO %1 (\"owner\", \"field\", \"data\") VALUES (?, ?, ?)").arg(quoted(sideTableName(entity))), StoreError::Kind::open);
    for (qint64 row : rows) {
        const FieldValue value = field.makeDefault();
        if (field.options.externalStorage) {
            bindExternalMarker(update.get(), 1, value);
            if (const QByteArray* bytes = externalBytes(value)) {
                sqlite3_bind_int64(side->get(), 1, row);
                bindText(side->get(), 2, field.name);
                bindBytes(side->get(), 3, *bytes);
                side->step(StoreError::Kind::open);
                side->reset();
            }
        } else {
            bindValue(update.get(), 1, value);
        }
        sqlite3_bind_int64(update.get(), 2, row);
        update.step(StoreError::Kind::open);
        update.reset();
    }
}

StoreEngine::StoreEngine(const Schema& schema, const QString& path, const ModelContainerOptions& options)
    : failNextWrites(options.failNextWrites), d(std::make_unique<Private>(path, schema, options.beforeLogSync)), storeID_(nextStoreID++)
{
    const QByteArray nativePath = QFile::encodeName(path);
    // Everything is checked before anything is changed.
    for (const char* suffix : {"-wal", "-shm"})
        checkOwnFile(path + QLatin1String(suffix));
    if (checkOwnFile(path)) {
        checkExistingFile(path, schema.version().encoded());
    } else {
        const int fd = ::open(nativePath.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            throw StoreError(StoreError::Kind::open, QStringLiteral("Cannot create the store file %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))), 0, error);
        }
        ::close(fd);
    }
    // SQLite gives the -wal and -shm files the mode of the main file.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray file = nativePath + suffix;
        if (::chmod(file.constData(), 0600) != 0 && errno != ENOENT) {
            const int error = errno;
            throw StoreError(StoreError::Kind::open, QStringLiteral("Cannot make the store file %1 private: %2").arg(QFile::decodeName(file), QString::fromLocal8Bit(strerror(error))), 0, error);
        }
    }

    const int rc = sqlite3_open_v2(nativePath.constData(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(StoreError::Kind::open, QStringLiteral("Cannot open the store %1: %2").arg(path, QString::fromUtf8(d->db ? sqlite3_errmsg(d->db) : sqlite3_errstr(rc))), rc, d->db ? sqlite3_system_errno(d->db) : 0);
    sqlite3_extended_result_codes(d->db, 1);
    sqlite3_busy_timeout(d->db, 5000);
    try {
        {
            Statement mode(d->db, QStringLiteral("PRAGMA journal_mode = WAL"), StoreError::Kind::open);
            if (!mode.step(StoreError::Kind::open) || columnText(mode.get(), 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw StoreError(StoreError::Kind::open, QStringLiteral("The store %1 cannot use write-ahead logging").arg(path));
        }
        d->writer.followCommits(d->db);
        // A log that grew (one large save, a migration) is cut back to a few MB once its pages are
        // in the store file, at the next commit; quitting empties it (waitForWrites()).
        exec(d->db, QStringLiteral("PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; PRAGMA temp_store = MEMORY; "
                              "PRAGMA mmap_size = 0; PRAGMA cache_size = -2048; PRAGMA journal_size_limit = %1")
                        .arg(StoreWriter::logSizeLimitBytes),
             StoreError::Kind::open);
        d->createOrUpgrade();
        if (options.maxPageCount)
            setMaxPageCount(*options.maxPageCount);
        // Opening may wait for another program's lock; from now on the main thread does not.
        setBusyTimeout(ModelContainer::defaultBusyTimeoutMs);
    } catch (const StoreError& error) {
        const int code = error.sqliteCode() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            throw StoreError(StoreError::Kind::corrupt, error.message(), error.sqliteCode(), error.systemError());
        throw;
    }
}

StoreEngine::~StoreEngine() = default;

void StoreEngine::selectRows(const EntityType& entity, const FetchRequest& request, bool applyWindow,
                             const std::function<void(qint64, const RowLoader&)>& visit)
{
    std::vector<const FieldValue*> params;
    Statement statement(d->db, d->query(entity, request, d->selectList(entity), true, applyWindow, params), StoreError::Kind::read);
    Private::bindAll(statement, params);
    sqlite3_stmt* stmt = statement.get();
    const std::vector<int> onDemand = onDemandFields(entity);
    const RowLoader load = [&](quint64& unloaded) { return rowData(stmt, entity, onDemand, unloaded); };
    while (statement.step(StoreError::Kind::read))
        visit(sqlite3_column_int64(stmt, 0), load);
}

std::vector<qint64> StoreEngine::selectRowIDs(const EntityType& entity, const FetchRequest& request, bool ordered)
{
    std::vector<const FieldValue*> params;
    Statement statement(d->db, d->query(entity, request, QStringLiteral("\"_pk\""), ordered, ordered, params), StoreError::Kind::read);
    Private::bindAll(statement, params);
    std::vector<qint64> rows;
    while (statement.step(StoreError::Kind::read))
        rows.push_back(sqlite3_column_int64(statement.get(), 0));
    return rows;
}

void StoreEngine::selectRowsByID(const EntityType& entity, const std::vector<qint64>& rowIDs,
                                 const std::function<void(qint64, const RowLoader&)>& visit)
{
    constexpr size_t chunk = 4096;
    const std::vector<int> onDemand = onDemandFields(entity);
    for (size_t start = 0; start < rowIDs.size(); start += chunk) {
        const size_t count = std::min(chunk, rowIDs.size() - start);
        const QString sql = QStringLiteral("SELECT ") + d->selectList(entity) + QStringLiteral(" FROM ") + quoted(entity.name())
            + QStringLiteral(" WHERE \"_pk\" IN (?") + QStringLiteral(",?").repeated(qsizetype(count) - 1)
            + QStringLiteral(") ORDER BY \"_pk\"");
        Statement& statement = d->cached(sql, StoreError::Kind::read);
        for (size_t i = 0; i < count; ++i)
            sqlite3_bind_int64(statement.get(), int(i) + 1, rowIDs[start + i]);
        sqlite3_stmt* stmt = statement.get();
        const RowLoader load = [&](quint64& unloaded) { return rowData(stmt, entity, onDemand, unloaded); };
        while (statement.step(StoreError::Kind::read))
            visit(sqlite3_column_int64(stmt, 0), load);
        statement.reset();
    }
}

qint64 StoreEngine::countRows(const EntityType& entity, const FetchRequest& request)
{
    std::vector<const FieldValue*> params;
    Statement statement(d->db, d->query(entity, request, QStringLiteral("count(*)"), false, false, params), StoreError::Kind::read);
    Private::bindAll(statement, params);
    statement.step(StoreError::Kind::read);
    return sqlite3_column_int64(statement.get(), 0);
}

void StoreEngine::countRowsInBackground(const EntityType& entity, FetchRequest request,
                                        std::function<void(std::optional<qint64>)> done)
{
    request.sortBy.clear();
    request.fetchLimit.reset();
    request.fetchOffset = 0;
    // The engine waits for this task before it goes; the request keeps its values alive.
    d->reader.start([this, &entity, request = std::move(request), done = std::move(done)] {
        std::optional<qint64> count;
        try {
            std::vector<const FieldValue*> params;
            Statement statement(d->readerConnection(), d->query(entity, request, QStringLiteral("count(*)"), false, false, params),
                                StoreError::Kind::read);
            Private::bindAll(statement, params);
            statement.step(StoreError::Kind::read);
            count = sqlite3_column_int64(statement.get(), 0);
        } catch (const StoreError& error) {
            qCWarning(lcObjectStore) << "Could not count rows in the background:" << error.message();
        }
        done(count);
    });
}

void StoreEngine::findInTextsInBackground(const EntityType& entity, std::vector<int> fields, std::vector<qint64> rowIDs,
                                          QString needle, std::shared_ptr<const std::atomic<bool>> cancelled,
                                          std::function<void(std::optional<RowSet>)> done)
{
    runOnReader([this, &entity, fields = std::move(fields), rowIDs = std::move(rowIDs), needle = std::move(needle),
                 cancelled = std::move(cancelled), done = std::move(done)](sqlite3* db) {
        std::optional<RowSet> found = RowSet();
        try {
            FoldedTextScanner scanner(needle);
            for (const qint64 row : rowIDs) {
                const std::optional<bool> held = scanLongTexts(db, entity, fields, row, scanner, *cancelled);
                if (!held) {
                    found.reset();
                    break;
                }
                if (*held)
                    found->insert(row);
            }
        } catch (const StoreError& error) {
            qCWarning(lcObjectStore) << "Could not search long texts:" << error.message();
            found.reset();
        }
        if (cancelled->load())
            found.reset();
        done(std::move(found));
    });
}

void StoreEngine::readTextHeadInBackground(const EntityType& entity, qint64 rowID, int field, qint64 maxBytes,
                                          std::function<void(std::optional<QString>)> done)
{
    d->reader.start([this, &entity, rowID, field, maxBytes, done = std::move(done)] {
        constexpr auto R = StoreError::Kind::read;
        std::optional<QString> head;
        try {
            sqlite3* db = d->readerConnection();
            Statement select(db, QStringLiteral("SELECT rowid FROM %1 WHERE \"owner\" = ? AND \"field\" = ?").arg(quoted(sideTableName(entity))), R);
            sqlite3_bind_int64(select.get(), 1, rowID);
            bindText(select.get(), 2, entity.field(field).name);
            if (select.step(R)) {
                const qint64 sideRow = sqlite3_column_int64(select.get(), 0);
                select.reset();
                sqlite3_blob* blob = nullptr;
                if (sqlite3_blob_open(db, "main", sideTableName(entity).toUtf8().constData(), "data", sideRow, 0, &blob) != SQLITE_OK) {
                    sqlite3_blob_close(blob);
                    throw StoreError(R, QStringLiteral("Cannot read a long text: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
                }
                QByteArray bytes(qsizetype(std::min<qint64>(maxBytes, sqlite3_blob_bytes(blob))), Qt::Uninitialized);
                const int read = sqlite3_blob_read(blob, bytes.data(), int(bytes.size()), 0);
                sqlite3_blob_close(blob);
                if (read != SQLITE_OK)
                    throw StoreError(R, QStringLiteral("Cannot read a long text: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
                // Never flushed: a character the cut splits stays in the decoder.
                QStringDecoder decoder(QStringDecoder::Utf8);
                head = decoder(bytes);
            }
        } catch (const StoreError& error) {
            qCWarning(lcObjectStore) << "Could not read the beginning of a long text:" << error.message();
        }
        done(std::move(head));
    });
}

void StoreEngine::runOnReader(std::function<void(sqlite3*)> task)
{
    // The engine waits for this task before it goes.
    d->reader.start([this, task = std::move(task)] { task(d->readerConnection()); });
}

std::optional<bool> StoreEngine::scanLongTexts(sqlite3* db, const EntityType& entity, const std::vector<int>& fields,
                                               qint64 row, FoldedTextScanner& scanner, const std::atomic<bool>& cancelled)
{
    constexpr auto R = StoreError::Kind::read;
    // About a millisecond of scanning between two looks at `cancelled`.
    static constexpr int pieceBytes = 512 * 1024;
    const QByteArray side = sideTableName(entity).toUtf8();
    Statement select(db, QStringLiteral("SELECT rowid FROM %1 WHERE \"owner\" = ? AND \"field\" = ?").arg(quoted(sideTableName(entity))), R);
    QByteArray piece;
    for (const int field : fields) {
        if (cancelled.load())
            return std::nullopt;
        sqlite3_bind_int64(select.get(), 1, row);
        bindText(select.get(), 2, entity.field(field).name);
        if (!select.step(R))
            continue;
        const qint64 sideRow = sqlite3_column_int64(select.get(), 0);
        select.reset();
        // An open blob holds a read transaction: a save meanwhile does not change the text under
        // the scan.
        sqlite3_blob* blob = nullptr;
        if (sqlite3_blob_open(db, "main", side.constData(), "data", sideRow, 0, &blob) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            throw StoreError(R, QStringLiteral("Cannot read a long text: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        }
        const int size = sqlite3_blob_bytes(blob);
        if (piece.isEmpty())
            piece.resize(std::min(pieceBytes, size));
        bool held = false;
        for (int offset = 0; offset < size && !held; offset += pieceBytes) {
            if (cancelled.load()) {
                sqlite3_blob_close(blob);
                scanner.finish();
                return std::nullopt;
            }
            const int length = std::min(pieceBytes, size - offset);
            if (piece.size() < length)
                piece.resize(length);
            if (sqlite3_blob_read(blob, piece.data(), length, offset) != SQLITE_OK) {
                sqlite3_blob_close(blob);
                throw StoreError(R, QStringLiteral("Cannot read a long text: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
            }
            held = scanner.feed(QByteArrayView(piece).first(length));
        }
        sqlite3_blob_close(blob);
        if (scanner.finish())
            return true;
    }
    return false;
}

// One save's transaction on the main connection, in the order it writes: deleted rows, changed
// fields, inserted rows, the substring indexes, then the bytes written ahead that no save takes.
struct StoreEngine::Private::Save {
    static constexpr auto W = StoreError::Kind::write;

    Private& d;
    std::vector<qint64> rowIDs;  // of the inserted models, in order
    // Bytes written ahead that this save takes over (or removes, once nothing else holds them):
    // their side rows.
    std::vector<qint64> claimed;

    Statement& statement(const QString& sql) { return d.cached(sql, W); }
    bool isClaimed(qint64 sideRow) const { return std::find(claimed.begin(), claimed.end(), sideRow) != claimed.end(); }

    // What a side row holds: bytes, or a long text stored as its UTF-8.
    void writeSide(const EntityType& entity, qint64 row, int field, const SideValue* value, bool replace)
    {
        const QString side = quoted(sideTableName(entity));
        if (replace) {
            Statement& remove = statement(QStringLiteral("DELETE FROM %1 WHERE \"owner\" = ? AND \"field\" = ?").arg(side));
            sqlite3_bind_int64(remove.get(), 1, row);
            bindText(remove.get(), 2, entity.field(field).name);
            remove.step(W);
        }
        if (!value)
            return;
        Statement& insert = statement(QStringLiteral("INSERT INTO %1 (\"owner\", \"field\", \"data\") VALUES (?, ?, ?)").arg(side));
        sqlite3_bind_int64(insert.get(), 1, row);
        bindText(insert.get(), 2, entity.field(field).name);
        insertSideRow(d.db, insert, 3, sideTableName(entity), *value);
    }

    // Binds a field's column (and the length column of an on-demand text, at `lengthIndex`);
    // returns what goes to the side table.
    static std::optional<SideValue> bindField(sqlite3_stmt* stmt, int index, int lengthIndex, const FieldDescriptor& field,
                                              const FieldValue& value)
    {
        if (field.options.externalStorage) {
            bindExternalMarker(stmt, index, value);
            if (const QByteArray* bytes = externalBytes(value))
                return *bytes;
            return std::nullopt;
        }
        const QString* text = field.options.textOnDemand ? textOf(value) : nullptr;
        if (text && text->size() > onDemandTextLimit) {
            bindText(stmt, index, textHead(*text));
            sqlite3_bind_int64(stmt, lengthIndex, text->size());
            return *text;
        }
        bindValue(stmt, index, value);
        if (field.options.textOnDemand)
            sqlite3_bind_null(stmt, lengthIndex);
        return std::nullopt;
    }

    void deleteRow(const PersistentModel& model)
    {
        const EntityType& entity = *model.type_;
        d.texts.forget(&entity, model.rowID_);
        Statement& remove = statement(QStringLiteral("DELETE FROM %1 WHERE \"_pk\" = ?").arg(quoted(entity.name())));
        sqlite3_bind_int64(remove.get(), 1, model.rowID_);
        remove.step(W);
        if (hasExternalFields(entity)) {
            Statement& side = statement(QStringLiteral("DELETE FROM %1 WHERE \"owner\" = ?").arg(quoted(sideTableName(entity))));
            sqlite3_bind_int64(side.get(), 1, model.rowID_);
            side.step(W);
        }
    }

    // Writes the changed fields of a saved model; its side rows of those fields are replaced.
    void updateRow(const PersistentModel& model)
    {
        const EntityType& entity = *model.type_;
        QStringList assignments;
        std::vector<int> fields;
        for (int i = 0; i < entity.fieldCount(); ++i) {
            if (model.changedMask_ & (quint64(1) << i)) {
                assignments.append(quoted(entity.field(i).name) + QStringLiteral(" = ?"));
                fields.push_back(i);
            }
        }
        if (fields.empty())
            return;
        d.texts.forget(&entity, model.rowID_);
        for (int field : fields)
            if (entity.field(field).options.textOnDemand)
                assignments.append(quoted(lengthColumnName(entity.field(field))) + QStringLiteral(" = ?"));
        Statement& update = statement(QStringLiteral("UPDATE %1 SET %2 WHERE \"_pk\" = ?").arg(quoted(entity.name()), assignments.join(QStringLiteral(", "))));
        std::vector<std::pair<int, std::optional<SideValue>>> sideValues;
        int lengthIndex = int(fields.size()) + 1;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDescriptor& field = entity.field(fields[i]);
            const int lengthSlot = field.options.textOnDemand ? lengthIndex++ : 0;
            auto side = bindField(update.get(), int(i) + 1, lengthSlot, field, model.slot(fields[i]));
            if (field.options.externalStorage || field.options.textOnDemand)
                sideValues.emplace_back(fields[i], std::move(side));
        }
        sqlite3_bind_int64(update.get(), lengthIndex, model.rowID_);
        update.step(W);
        for (const auto& [field, bytes] : sideValues)
            writeSide(entity, model.rowID_, field, bytes ? &*bytes : nullptr, true);
    }

    // Bytes of this model written ahead and not yet taken by another model of this save.
    const Prewritten* prewrittenFor(const PersistentModel& model) const
    {
        const auto ahead = std::find_if(d.prewritten.begin(), d.prewritten.end(), [&](const Prewritten& p) {
            return p.entity == model.type_ && p.holds(model.storedValue(p.field)) && !isClaimed(p.sideRow);
        });
        return ahead == d.prewritten.end() ? nullptr : &*ahead;
    }

    // INSERT INTO <table> ([_pk,] fields…, length columns…) VALUES (?, …).
    static QString insertSql(const EntityType& entity, bool reserved)
    {
        QString columns = reserved ? QStringLiteral("\"_pk\"") : QString();
        QString marks = reserved ? QStringLiteral("?") : QString();
        for (int i = 0; i < entity.fieldCount(); ++i) {
            columns += (i || reserved ? QStringLiteral(", ") : QString()) + quoted(entity.field(i).name);
            marks += i || reserved ? QStringLiteral(", ?") : QStringLiteral("?");
        }
        for (int index : onDemandFields(entity)) {
            columns += QStringLiteral(", ") + quoted(lengthColumnName(entity.field(index)));
            marks += QStringLiteral(", ?");
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(entity.name()), columns, marks);
    }

    // Inserts a new model's row, under the row id reserved for its bytes written ahead if any
    // (those are not written again), then its side rows.
    void insertRow(const PersistentModel& model)
    {
        const EntityType& entity = *model.type_;
        const Prewritten* ahead = prewrittenFor(model);
        Statement& insert = statement(insertSql(entity, ahead));
        const int first = ahead ? 2 : 1;
        if (ahead)
            sqlite3_bind_int64(insert.get(), 1, ahead->ownerRow);
        std::vector<std::pair<int, SideValue>> sideValues;
        int lengthIndex = entity.fieldCount() + first;
        for (int i = 0; i < entity.fieldCount(); ++i) {
            const FieldDescriptor& field = entity.field(i);
            const int lengthSlot = field.options.textOnDemand ? lengthIndex++ : 0;
            auto side = bindField(insert.get(), i + first, lengthSlot, field, model.storedValue(i));
            if (side && !(ahead && i == ahead->field))
                sideValues.emplace_back(i, std::move(*side));
        }
        insert.step(W);
        const qint64 row = sqlite3_last_insert_rowid(d.db);
        rowIDs.push_back(row);
        if (ahead)
            claimed.push_back(ahead->sideRow);
        for (const auto& [field, bytes] : sideValues)
            writeSide(entity, row, field, &bytes, false);
    }

    void updateIndexes(const std::vector<PersistentModel*>& deleted, const std::vector<PersistentModel*>& changed,
                       const std::vector<PersistentModel*>& inserted)
    {
        for (const auto& index : d.indexes) {
            const SubstringIndex::Definition& definition = index->definition();
            for (PersistentModel* model : deleted)
                if (model->type_ == definition.entity)
                    index->removeRow(model->rowID_);
            for (PersistentModel* model : changed)
                if (model->type_ == definition.entity && (model->changedMask_ & definition.sourceFields))
                    index->writeRow(model->rowID_, *model);
            for (size_t i = 0; i < inserted.size(); ++i)
                if (inserted[i]->type_ == definition.entity)
                    index->writeRow(rowIDs[i], *inserted[i]);
        }
    }

    // Written ahead, but no save will come for them: only the list still holds the bytes.
    void dropAbandonedPrewrites()
    {
        for (const Prewritten& p : d.prewritten) {
            if (!p.onlyHeldHere() || isClaimed(p.sideRow))
                continue;
            Statement& drop = statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(sideTableName(*p.entity))));
            sqlite3_bind_int64(drop.get(), 1, p.sideRow);
            drop.step(W);
            claimed.push_back(p.sideRow);
        }
    }

    // After the commit: what this save took over or removed is no longer written ahead.
    void forgetClaimed()
    {
        std::erase_if(d.prewritten, [&](const Prewritten& p) { return isClaimed(p.sideRow); });
    }
};

void StoreEngine::Private::beginSave()
{
    constexpr auto W = StoreError::Kind::write;
    const quint64 lockingsBefore = writer.lockings();
    try {
        cached(QStringLiteral("BEGIN IMMEDIATE"), W).step(W);
    } catch (StoreError& error) {
        if (error.isBusy() && writer.mayHaveLockedSince(lockingsBefore))
            error.setHeldByOwnWriter();
        throw;
    }
}

void StoreEngine::Private::rollBackSave()
{
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (const auto& index : indexes)
        index->didRollBack();
}

std::vector<qint64> StoreEngine::write(const std::vector<PersistentModel*>& deleted, const std::vector<PersistentModel*>& changed,
                                       const std::vector<PersistentModel*>& inserted)
{
    const bool inject = failNextWrites > 0;
    if (inject)
        --failNextWrites;
    d->beginSave();
    // The writer adds to the list only after its own transaction, so holding the list for the
    // whole save cannot deadlock.
    std::lock_guard prewrittenLock(d->prewrittenMutex);
    Private::Save save{*d, {}, {}};
    try {
        for (PersistentModel* model : deleted)
            save.deleteRow(*model);
        for (PersistentModel* model : changed)
            save.updateRow(*model);
        for (PersistentModel* model : inserted)
            save.insertRow(*model);
        save.updateIndexes(deleted, changed, inserted);
        save.dropAbandonedPrewrites();
        if (inject)
            throw StoreError(StoreError::Kind::injected, QStringLiteral("Injected write failure"));
        d->cached(QStringLiteral("COMMIT"), Private::Save::W).step(Private::Save::W);
    } catch (...) {
        d->rollBackSave();
        throw;
    }
    save.forgetClaimed();
    for (const auto& index : d->indexes)
        index->didCommit();
    return std::move(save.rowIDs);
}

void StoreEngine::prewriteExternal(const EntityType& entity, int field, const QByteArray& bytes, std::function<void()> done)
{
    prewrite(entity, field, bytes, std::move(done));
}

void StoreEngine::prewriteLongText(const EntityType& entity, int field, const QString& text, std::function<void()> done)
{
    prewrite(entity, field, text, std::move(done));
}

void StoreEngine::prewrite(const EntityType& entity, int field, std::variant<QByteArray, QString> value, std::function<void()> done)
{
    // The engine waits for this task before it goes.
    d->writer.start([this, &entity, field, value = std::move(value), done = std::move(done)] {
        // Looking over every side row costs tens of milliseconds in a large store: here, off the
        // main thread, rather than on the way to an open store.
        d->removeAbandonedBytesOnce();
        try {
            Private::Prewritten written = d->prewrite(entity, field, value);
            std::lock_guard lock(d->prewrittenMutex);
            d->prewritten.push_back(std::move(written));
        } catch (const StoreError& error) {
            qCWarning(lcObjectStore) << "Could not write bytes ahead of their save:" << error.message();
        }
        done();
    });
}

std::shared_ptr<PersistentModel> StoreEngine::detachedCopy(const PersistentModel& model, quint64 fields)
{
    const EntityType& entity = *model.type_;
    BackingData data{&entity, {}, {}, {}};
    data.values.reserve(size_t(entity.fieldCount()));
    for (int i = 0; i < entity.fieldCount(); ++i)
        data.values.push_back(fields & (quint64(1) << i) ? model.value(i) : entity.field(i).makeDefault());
    return entity.make(std::move(data));
}

void StoreEngine::runOnWriter(std::function<void(sqlite3*)> task)
{
    // The engine waits for this task before it goes.
    d->writer.start([this, task = std::move(task)] {
        try {
            sqlite3* const writerDb = d->writer.connection();
            // The commit does not wait for the disk while it holds the write lock; the log is
            // flushed after it.
            exec(writerDb, QStringLiteral("PRAGMA synchronous = OFF"), StoreError::Kind::write);
            {
                const StoreWriter::Locking locking(d->writer);
                task(writerDb);
            }
            d->writer.syncLog();
        } catch (const StoreError& error) {
            qCWarning(lcObjectStore) << "A write on the store's writer thread failed:" << error.message();
        }
    });
}

std::vector<std::pair<qint64, std::shared_ptr<PersistentModel>>> StoreEngine::detachedRows(const EntityType& entity,
                                                                                           const std::vector<qint64>& rowIDs)
{
    std::vector<std::pair<qint64, std::shared_ptr<PersistentModel>>> models;
    selectRowsByID(entity, rowIDs, [&](qint64 row, const RowLoader& load) {
        quint64 unloaded = 0;
        std::shared_ptr<PersistentModel> model = entity.make(load(unloaded));
        model->storeID_ = storeID_;
        model->rowID_ = row;
        model->unloadedMask_ = unloaded;
        if (unloaded || model->onDemandMask_)
            model->engine_ = shared_from_this();
        models.emplace_back(row, std::move(model));
    });
    return models;
}

SubstringIndex& StoreEngine::addSubstringIndex(std::unique_ptr<SubstringIndex> index)
{
    d->indexes.push_back(std::move(index));
    return *d->indexes.back();
}

SubstringIndex* StoreEngine::substringIndex(const EntityType& entity) const
{
    for (const auto& index : d->indexes)
        if (index->definition().entity == &entity)
            return index.get();
    return nullptr;
}

sqlite3* StoreEngine::connection() const
{
    return d->db;
}

sqlite3* StoreEngine::openReadConnection() const
{
    return platform::openReadConnection(d->path);
}

QString StoreEngine::textHead(const QString& text)
{
    qsizetype size = std::min(text.size(), onDemandTextHead);
    if (size > 0 && size < text.size() && text.at(size - 1).isHighSurrogate())
        --size;
    return text.left(size);
}

std::optional<QString> StoreEngine::loadText(const EntityType& entity, qint64 rowID, int field)
{
    if (std::optional<QString> cached = d->texts.find(&entity, rowID, field))
        return cached;
    std::optional<QByteArray> bytes = loadExternal(entity, rowID, field);
    if (!bytes)
        return std::nullopt;
    QString text = QString::fromUtf8(*bytes);
    bytes.reset();
    d->texts.insert(&entity, rowID, field, text);
    return text;
}

std::optional<QByteArray> StoreEngine::loadExternal(const EntityType& entity, qint64 rowID, int field)
{
    Statement& select = d->cached(QStringLiteral("SELECT \"data\" FROM %1 WHERE \"owner\" = ? AND \"field\" = ?").arg(quoted(sideTableName(entity))), StoreError::Kind::read);
    sqlite3_bind_int64(select.get(), 1, rowID);
    bindText(select.get(), 2, entity.field(field).name);
    ++externalReads;
    if (!select.step(StoreError::Kind::read))
        return std::nullopt;
    QByteArray bytes = columnBytes(select.get(), 0);
    select.reset();  // lets SQLite drop the row's pages
    return bytes;
}

bool StoreEngine::waitForWrites(int timeoutMs)
{
    d->writer.finishLog();
    return d->writer.waitForDone(timeoutMs);
}

void StoreEngine::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(d->db, milliseconds);
}

void StoreEngine::setMaxPageCount(qint64 pages)
{
    exec(d->db, QStringLiteral("PRAGMA max_page_count = %1").arg(pages), StoreError::Kind::write);
}

qint64 StoreEngine::pageCount()
{
    Statement statement(d->db, QStringLiteral("PRAGMA page_count"), StoreError::Kind::read);
    statement.step(StoreError::Kind::read);
    return sqlite3_column_int64(statement.get(), 0);
}

} // namespace platform
