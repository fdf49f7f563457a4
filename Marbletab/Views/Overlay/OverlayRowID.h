#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// The identity of a row of the overlay list. A row of the flat list is its item's id; a row of
// the sectioned search list also names its section, because one item can be listed in several
// sections. Scroll requests, hover and the height cache all key rows by it.
struct OverlayRowID {
    // Empty for a row of the flat list.
    QString sectionID;
    QUuid itemID;

    static OverlayRowID flat(const QUuid& itemID) { return {QString(), itemID}; }
    static OverlayRowID sectioned(const QString& sectionID, const QUuid& itemID) { return {sectionID, itemID}; }

    bool isSectioned() const { return !sectionID.isEmpty(); }
    // A sectioned row's id as one text: the section's id, "#", the item's UUID in upper case.
    // A flat row gives the UUID text alone.
    QString toString() const;

    friend bool operator==(const OverlayRowID&, const OverlayRowID&) = default;
};

inline size_t qHash(const OverlayRowID& id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.sectionID, id.itemID);
}
