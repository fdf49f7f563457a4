/*
 * Asks SQLite for a table's root page and the page size, closes the connection, then inverts one
 * byte there in the raw file.
 */
#include "StoreDamage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

void damageRootPage(const QString& storePath, const QString& table)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = ?",
                       -1, &statement, nullptr);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const qint64 rootPage = sqlite3_column_int64(statement, 0);
    const qint64 pageSize = sqlite3_column_int64(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // Page 1 begins with the database header, not a page type, and a view's root page is 0.
    ASSERT_GT(rootPage, 1);

    QFile file(storePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages count from 1: root page 5 with 4096-byte pages starts at byte 16384.
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    const char pageType = file.read(1).at(0);
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    // A table leaf's 0x0D becomes 0xF2, which is no valid page type.
    file.write(QByteArray(1, char(~pageType)));
}
