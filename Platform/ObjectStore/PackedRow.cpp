/*
 * Copies the current row of an SQLite statement into one byte buffer and decodes single fields
 * from it later. Packing takes two passes: the first collects a pointer or number and a size for
 * each column and adds up the sizes, the second writes mask, end offsets and payloads into a
 * buffer of exactly that size. Reading goes the other way: value() takes a field's bytes from
 * payload() and converts them by the field's kind. The buffer carries no schema, so both must be
 * given the entity the row was packed with.
 */
#include "Platform/ObjectStore/PackedRow.h"

#include "Platform/Logging.h"
#include "Platform/ObjectStore/FieldKinds.h"
#include "Platform/ObjectStore/EntityType.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

TOVAN_LOGGING_CATEGORY(lcPackedRow, "ObjectStore")

static_assert(std::is_trivially_copyable_v<QUuid> && sizeof(QUuid) == 16);

namespace platform {

namespace {

using namespace fieldkinds;

enum class Storage { text, blob, real, integer };

// Strings and JSON lists fall to the default, and so would a kind added without a case here. UUID
// kinds never get this far, since fromStatement() handles them first.
Storage storageOf(int kind)
{
    switch (kind) {
    case kDate: case kOptDate: case kDouble: return Storage::real;
    case kInt64: case kInt: case kOptInt: case kBool: return Storage::integer;
    case kBytes: case kOptBytes: return Storage::blob;
    default: return Storage::text;
    }
}

// Kinds read as 0 / 0.0 from a NULL column rather than as absent.
bool nullReadsAsZero(int kind)
{
    return kind == kInt64 || kind == kInt || kind == kBool || kind == kDouble;
}

// Payload end offsets take two bytes each when the payload is under 64 KiB, else four. The row's
// size tells which: a narrow row is always shorter than the shortest wide one.
constexpr qsizetype narrowLimit = 65536;

qsizetype headerSize(int fieldCount, bool wide)
{
    return qsizetype(sizeof(quint64) + (wide ? sizeof(quint32) : sizeof(quint16)) * size_t(fieldCount));
}

// With 3 fields the headers take 14 and 20 bytes, so the longest narrow row has 14 + 65535 = 65549
// bytes and the shortest wide one 20 + 65536 = 65556. No flag in the row is needed.
bool isWide(const QByteArray& row, int fieldCount)
{
    return row.size() >= headerSize(fieldCount, true) + narrowLimit;
}

quint32 payloadEnd(const char* base, int index, bool wide)
{
    if (wide) {
        quint32 end = 0;
        std::memcpy(&end, base + sizeof(quint64) + sizeof(quint32) * size_t(index), sizeof end);
        return end;
    }
    quint16 end = 0;
    std::memcpy(&end, base + sizeof(quint64) + sizeof(quint16) * size_t(index), sizeof end);
    return end;
}

QJsonArray parseList(const char* text, qsizetype size)
{
    // Two bytes cannot hold an array with an element in it, so "[]" and an empty text skip the
    // parser and its warning.
    if (size <= 2)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text, size));
    if (!document.isArray())
        qCWarning(lcPackedRow) << "A stored list is not a JSON array; read as empty";
    return document.array();
}

} // namespace

QByteArray PackedRow::fromStatement(sqlite3_stmt* stmt, int firstColumn, const EntityType& entity, quint64& unloaded)
{
    const int count = entity.fieldCount();
    // These arrays are indexed by field. Their 64 entries match the 64 bits of the null mask, so
    // an entity may have no more fields than that.
    std::array<const void*, 64> data{};
    std::array<quint32, 64> size{};
    std::array<quint64, 64> number{};
    std::array<QUuid, 64> uuids{};
    quint64 nulls = 0;
    unloaded = 0;
    qsizetype payload = 0;
    for (int i = 0; i < count; ++i) {
        const FieldDescriptor& field = entity.field(i);
        const int column = firstColumn + i;
        const quint64 bit = quint64(1) << i;
        // Asked before the column is read as text or bytes, because SQLite leaves the reported
        // type undefined after a conversion.
        const bool null = sqlite3_column_type(stmt, column) == SQLITE_NULL;
        if (field.options.externalStorage) {
            // Only the marker is read here; the field reads as absent until its bytes are loaded.
            if (!null)
                unloaded |= bit;
            nulls |= bit;
            continue;
        }
        // A NULL in a kInt column passes this test: SQLite reads it as 0, which is packed as an
        // ordinary 8-byte value with its mask bit clear. A NULL date is marked absent instead.
        if (null && !nullReadsAsZero(field.kind)) {
            nulls |= bit;
            continue;
        }
        if (field.kind == kUuid || field.kind == kOptUuid) {
            // Kept as its 16 bytes: read often (identity, lookups), and parsed once here.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            uuids[size_t(i)] = QUuid::fromString(QLatin1StringView(text, sqlite3_column_bytes(stmt, column)));
            data[size_t(i)] = &uuids[size_t(i)];
            size[size_t(i)] = sizeof(QUuid);
            payload += size[size_t(i)];
            continue;
        }
        switch (storageOf(field.kind)) {
        case Storage::text:
            // The text call precedes the byte count, so that the count is that of the UTF-8 form.
            // The pointer holds only until the statement moves on, so the second pass must copy
            // from it before this method returns.
            data[size_t(i)] = sqlite3_column_text(stmt, column);
            size[size_t(i)] = quint32(sqlite3_column_bytes(stmt, column));
            break;
        case Storage::blob:
            data[size_t(i)] = sqlite3_column_blob(stmt, column);
            size[size_t(i)] = quint32(sqlite3_column_bytes(stmt, column));
            break;
        case Storage::real: {
            const double real = sqlite3_column_double(stmt, column);
            std::memcpy(&number[size_t(i)], &real, sizeof real);
            size[size_t(i)] = sizeof(quint64);
            break;
        }
        case Storage::integer:
            number[size_t(i)] = quint64(sqlite3_column_int64(stmt, column));
            size[size_t(i)] = sizeof(quint64);
            break;
        }
        payload += size[size_t(i)];
    }

    // A payload of 65535 bytes is still narrow, as its last end offset just fits a quint16; one
    // byte more needs four-byte offsets. This is settled before writing because the header's size
    // depends on it.
    const bool wide = payload >= narrowLimit;
    const qsizetype header = headerSize(count, wide);
    QByteArray row(header + payload, Qt::Uninitialized);
    char* out = row.data();
    std::memcpy(out, &nulls, sizeof nulls);
    quint32 end = 0;
    for (int i = 0; i < count; ++i) {
        const quint32 n = size[size_t(i)];
        // Absent fields and empty blobs have size 0 and copy nothing. A null pointer with a size
        // above 0 therefore means a number.
        if (n) {
            const void* from = data[size_t(i)] ? data[size_t(i)] : static_cast<const void*>(&number[size_t(i)]);
            std::memcpy(out + header + end, from, n);
        }
        // Absent fields get an end offset too, equal to the one before. Sizes 16, 0 and 5 give
        // ends 16, 16 and 21, so field 2 starts at 16 and is 5 bytes long.
        end += n;
        if (wide) {
            std::memcpy(out + sizeof(quint64) + sizeof(quint32) * size_t(i), &end, sizeof end);
        } else {
            const quint16 narrow = quint16(end);
            std::memcpy(out + sizeof(quint64) + sizeof(quint16) * size_t(i), &narrow, sizeof narrow);
        }
    }
    return row;
}

QByteArrayView PackedRow::payload(const QByteArray& row, const EntityType& entity, int index)
{
    const char* base = row.constData();
    quint64 nulls = 0;
    std::memcpy(&nulls, base, sizeof nulls);
    if (nulls & (quint64(1) << index))
        return {};
    const bool wide = isWide(row, entity.fieldCount());
    const quint32 begin = index > 0 ? payloadEnd(base, index - 1, wide) : 0;
    const quint32 end = payloadEnd(base, index, wide);
    return QByteArrayView(base + headerSize(entity.fieldCount(), wide) + begin, qsizetype(end - begin));
}

FieldValue PackedRow::value(const QByteArray& row, const EntityType& entity, int index)
{
    const int kind = entity.field(index).kind;
    quint64 nulls = 0;
    std::memcpy(&nulls, row.constData(), sizeof nulls);
    const bool null = nulls & (quint64(1) << index);
    const QByteArrayView stored = payload(row, entity, index);
    const char* text = stored.data();
    const qsizetype size = stored.size();
    const auto integer = [&] {
        qint64 v = 0;
        if (!null)
            std::memcpy(&v, text, sizeof v);
        return v;
    };
    const auto real = [&] {
        double v = 0.0;
        if (!null)
            std::memcpy(&v, text, sizeof v);
        return v;
    };
    // Has no null check of its own, so its callers test for null first.
    const auto uuid = [&] {
        QUuid v;
        std::memcpy(static_cast<void*>(&v), text, sizeof v);
        return v;
    };
    const auto string = [&] { return QString::fromUtf8(text, size); };
    // The column holds seconds as a double: 12.3456 becomes 12345.6 and rounds to 12346 ms, where
    // a plain cast would cut it to 12345.
    const auto date = [&] { return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(real() * 1000.0)), Qt::UTC); };
    // SQLite hands out no pointer for an empty blob.
    const auto bytes = [&] { return QByteArray(size ? text : nullptr, size); };

    switch (kind) {
    case kUuid: return null ? QUuid() : uuid();
    case kOptUuid: return null ? std::optional<QUuid>() : std::optional<QUuid>(uuid());
    case kString: return null ? QString() : string();
    case kOptString: return null ? std::optional<QString>() : std::optional<QString>(string());
    case kDate: return null ? QDateTime() : date();
    case kOptDate: return null ? std::optional<QDateTime>() : std::optional<QDateTime>(date());
    case kInt64: return FieldValue(std::in_place_type<qint64>, integer());
    case kInt: return FieldValue(std::in_place_type<int>, int(integer()));
    case kOptInt: return null ? std::optional<int>() : std::optional<int>(int(integer()));
    case kBool: return FieldValue(std::in_place_type<bool>, integer() != 0);
    case kDouble: return FieldValue(std::in_place_type<double>, real());
    case kBytes: return null ? QByteArray() : bytes();
    case kOptBytes: return null ? std::optional<QByteArray>() : std::optional<QByteArray>(bytes());
    case kStringList: {
        QStringList list;
        if (!null) {
            const QJsonArray array = parseList(text, size);
            list.reserve(array.size());
            // An element that is not a string is added as an empty string, so the list keeps the
            // array's length.
            for (const QJsonValue& value : array)
                list.append(value.toString());
        }
        return list;
    }
    case kUuidList: {
        QList<QUuid> list;
        if (!null) {
            const QJsonArray array = parseList(text, size);
            list.reserve(array.size());
            // Likewise, an element that is not a valid UUID is kept as a null UUID.
            for (const QJsonValue& value : array)
                list.append(QUuid::fromString(value.toString()));
        }
        return list;
    }
    }
    // Reaching this is undefined behaviour, so a new kind needs a case above as well as a look at
    // storageOf().
    Q_UNREACHABLE();
}

} // namespace platform
