#pragma once

#include "Platform/ObjectStore/RowSet.h"

#include <QByteArray>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace platform {

// Reads the rows a statement selects over a range of row ids a slice at a time, on several
// connections side by side: the caller's own, on its thread, and read-only connections on threads
// of their own. SQLite hands a long list over a row at a time, so reading one costs CPU in
// proportion to its length: a common needle's list of most of a long history takes tens of
// milliseconds on one core and about a third of that on four.
//
// A helper connection sees what was committed when its slice starts: while the caller's connection
// has a transaction open, only that connection may read, or what it wrote would be missed. One
// caller at a time.
class SlicedRowReader {
public:
    // `openHelper` opens a helper's connection (on the helper's thread, when first needed);
    // `maxConnections` counts the caller's own.
    SlicedRowReader(sqlite3* own, std::function<sqlite3*()> openHelper, int maxConnections);
    ~SlicedRowReader();
    SlicedRowReader(const SlicedRowReader&) = delete;
    SlicedRowReader& operator=(const SlicedRowReader&) = delete;

    // The row ids (first column) `sql` selects with ?1 bound to `match` and ?2, ?3 to a slice's
    // first and last row id, over the rows from `first` to `last`, on up to `connections`
    // connections (one: the caller's alone). Throws StoreError (what a slice read before the
    // error found is dropped).
    RowSet read(const QByteArray& sql, const QByteArray& match, qint64 first, qint64 last, int connections);

private:
    class Connection;
    std::vector<std::unique_ptr<Connection>> connections_;
    QThreadPool helpers_;
};

} // namespace platform
