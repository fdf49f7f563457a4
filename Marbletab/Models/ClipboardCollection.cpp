/*
 * Fills a new group through its setters once the default constructor has run, and holds the Saved
 * group's fixed id.
 */
#include "Marbletab/Models/ClipboardCollection.h"

ClipboardCollection::ClipboardCollection(QUuid id, QString name, QString icon, QString color, QList<QUuid> itemIDs,
                                         QDateTime createdAt, bool isSystem)
    : ClipboardCollection()
{
    setId(id);
    setName(std::move(name));
    setIcon(std::move(icon));
    setColor(std::move(color));
    setItemIDs(std::move(itemIDs));
    setCreatedAt(std::move(createdAt));
    setIsSystem(isSystem);
}

const QUuid& ClipboardCollection::savedGroupID()
{
    // Built once, on the first call; the returned reference stays valid until exit.
    static const QUuid id(QStringLiteral("00000000-0000-0000-0000-00000000A11D"));
    return id;
}
