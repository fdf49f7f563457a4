#pragma once

#include "Platform/ObjectStore/FieldValue.h"

#include <QByteArray>

struct sqlite3_stmt;

namespace platform {

class EntityType;

// A loaded row kept as its raw column values in one buffer, so that a fetch makes one allocation
// per row instead of a value object per field; a field becomes a FieldValue when it is first read.
// Internal to the object store.
//
// Layout: the null mask (quint64), the end offset of each field's payload (quint16 each, quint32
// when the payload is 64 KiB or more), then
// the payloads: text and bytes as SQLite gave them, numbers as 8 bytes, UUIDs as their 16 bytes. External byte fields are
// kept as absent; their bytes wait in the side table.
class PackedRow {
public:
    // Packs the current row of `stmt`, whose field columns start at `firstColumn`. `unloaded` gets
    // the external fields that have bytes in the side table.
    static QByteArray fromStatement(sqlite3_stmt* stmt, int firstColumn, const EntityType& entity, quint64& unloaded);
    // The value of field `index`, converted exactly as the columns are read.
    static FieldValue value(const QByteArray& row, const EntityType& entity, int index);
    // The payload of field `index` as stored, read in place (UTF-8 for a text); empty for a null.
    static QByteArrayView payload(const QByteArray& row, const EntityType& entity, int index);
};

} // namespace platform
