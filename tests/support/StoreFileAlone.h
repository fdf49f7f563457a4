#pragma once

// What a store file holds without its write-ahead log: the rows the store's writer thread has
// already copied there (and flushed). Read from a copy of the file alone, so the store's own log
// is never looked at.
#include <QFile>
#include <QList>
#include <QString>

#include <sqlite3.h>

namespace testsupport {

// The values of one text column of `table`, in order, in a copy (at `copyPath`) of the store
// file at `storePath`; empty when the copy has no such table.
inline QList<QString> columnInStoreFileAlone(const QString& storePath, const QString& copyPath, const char* table,
                                             const char* column)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(copyPath + QLatin1String(suffix));
    if (!QFile::copy(storePath, copyPath))
        return {QStringLiteral("<cannot copy the store file>")};
    QList<QString> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const QByteArray sql = QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY 1").arg(QLatin1String(column), QLatin1String(table)).toUtf8();
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) == SQLITE_OK)
            while (sqlite3_step(select) == SQLITE_ROW)
                values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))));
        sqlite3_finalize(select);
    }
    sqlite3_close_v2(db);
    return values;
}

} // namespace testsupport
