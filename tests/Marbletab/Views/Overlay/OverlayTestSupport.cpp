/*
 * Builds the items, groups and lists the overlay tests run on, and drains the Qt event queue for
 * them. Items and named groups get a new random id on each call, so two made from the same
 * arguments still differ by id, while the Saved group takes the fixed id from ClipboardCollection.
 */
#include "OverlayTestSupport.h"

#include <QCoreApplication>
#include <QEvent>

namespace overlaytest {

ItemPtr item(const QString& content, ContentType type, const QDateTime& timestamp)
{
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type, timestamp);
}

ItemList items(int count)
{
    ItemList list;
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        list.push_back(item(QStringLiteral("Item %1").arg(i)));
    return list;
}

std::shared_ptr<ClipboardCollection> group(const QString& name, const QString& icon)
{
    return std::make_shared<ClipboardCollection>(QUuid::createUuid(), name, icon);
}

std::shared_ptr<ClipboardCollection> savedGroup()
{
    return std::make_shared<ClipboardCollection>(ClipboardCollection::savedGroupID(), QStringLiteral("Saved Items"),
                                                 QStringLiteral("star"));
}

std::shared_ptr<SmartList> smartList(const QString& name, bool followsFrontmostApp, const QString& icon)
{
    return std::make_shared<SmartList>(name, QList<SmartCriterion>{}, SmartMatchMode::all, icon,
                                       QStringLiteral("blue"), followsFrontmostApp);
}

void processEvents()
{
    // One round can post events or deferred deletions of its own, so three run. Deferred deletions
    // are sent by name because processEvents leaves them queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace overlaytest
