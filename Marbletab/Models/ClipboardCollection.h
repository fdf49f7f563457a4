/*
 * Describes a group of history items as a stored object. One field list, handed to the persistence
 * macro, gives each stored value its getter, setter, type and default, and the constructor sets
 * the same values except the recovery token. A group holds item ids rather than the items
 * themselves.
 */
#pragma once

#include "Platform/ObjectStore/ObjectStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

#define CLIPBOARD_COLLECTION_FIELDS(FIELD)                                                            \
    FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(name, setName, QString, QString())                                                         \
    FIELD(icon, setIcon, QString, QStringLiteral("folder"))                                          \
    FIELD(color, setColor, QString, QStringLiteral("blue"))                                          \
    FIELD(itemIDs, setItemIDs, QList<QUuid>, QList<QUuid>())                                         \
    FIELD(createdAt, setCreatedAt, QDateTime, QDateTime::currentDateTimeUtc())                       \
    FIELD(isSystem, setIsSystem, bool, false)

// A group of history items, held by their ids.
class ClipboardCollection : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(ClipboardCollection, CLIPBOARD_COLLECTION_FIELDS)

public:
    // The defaults for icon, color and the system flag repeat those of the field list, so change
    // both together. The creation time is taken anew at each call that leaves it out.
    ClipboardCollection(QUuid id, QString name, QString icon = QStringLiteral("folder"),
                        QString color = QStringLiteral("blue"), QList<QUuid> itemIDs = {},
                        QDateTime createdAt = QDateTime::currentDateTimeUtc(), bool isSystem = false);

    // The built-in Saved group's id, the same everywhere: 00000000-0000-0000-0000-00000000A11D.
    static const QUuid& savedGroupID();
};
