#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>

namespace platform {

// The store's identity of one model. A model inserted but not yet saved has a temporary identifier;
// from its first successful save on it has its row's permanent one, which never changes again and
// is never reused by another row of the store.
struct PersistentIdentifier {
    quint64 storeID = 0;     // which open container the row belongs to
    QString entityName;
    qint64 rowID = 0;        // 0 while temporary
    quint64 temporaryID = 0; // unique per process while temporary

    bool isTemporary() const { return rowID == 0; }
    friend bool operator==(const PersistentIdentifier&, const PersistentIdentifier&) = default;
};

size_t qHash(const PersistentIdentifier& id, size_t seed = 0);

} // namespace platform

template <>
struct std::hash<platform::PersistentIdentifier> {
    size_t operator()(const platform::PersistentIdentifier& id) const { return platform::qHash(id); }
};
