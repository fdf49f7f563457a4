/*
 * Carries out the user's commands on history items: deleting, clearing, saving, grouping and
 * exporting. Changes go through the services in d_, while history_ is only read, for the Saved
 * group and the items to export. Edits announce themselves with itemsEdited once the services have
 * been called. Messages pass through showNotification(), except that clearHistory() and
 * exportHistory() also hand their text to the caller.
 */
#include "Marbletab/ViewModels/ItemActions.h"

#include "Chordwell/ModifierFlags.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"

#include <QPointer>

#include <algorithm>
#include <utility>

ItemActions::ItemActions(const HistoryMirror& history, Dependencies dependencies, QObject* parent)
    : QObject(parent), history_(history), d_(std::move(dependencies))
{
}

// The hint has three forms: the usual Ctrl+Z text when no shortcut is given, the shortcut's own
// name when one is, and nothing when it is explicitly unbound. It brings its own leading dash, so
// callers append it directly.
QString ItemActions::undoHint() const
{
    QString display;
    if (const auto shortcut = d_.undoShortcut()) {
        if (shortcut->isUnbound())
            return {};
        display = shortcut->resolvedDisplayName();
    } else {
        display = chordwell::shortcutText(chordwell::Modifier::ctrl, QStringLiteral("Z"));
    }
    return QStringLiteral(" — ") + display + QStringLiteral(" to undo");
}

void ItemActions::deleteItems(const ItemList& items)
{
    if (items.empty())
        return;
    d_.clipboardManager->deleteItems(items);
    Q_EMIT itemsEdited();
    const QString count = items.size() == 1 ? QStringLiteral("Deleted")
                                            : QStringLiteral("Deleted ") + QString::number(items.size());
    showNotification(count + undoHint());
}

std::optional<QString> ItemActions::clearHistory(const QSet<QUuid>& ids)
{
    // The text counts what the manager reports as removed, not how many ids were asked for. At
    // zero nothing is announced and the caller gets no text.
    const int removed = d_.clipboardManager->clearHistory(QList<QUuid>(ids.begin(), ids.end()));
    if (removed == 0)
        return std::nullopt;
    Q_EMIT itemsEdited();
    const QString text = removed == 1 ? QStringLiteral("Removed 1 entry")
                                      : QStringLiteral("Removed ") + QString::number(removed) + QStringLiteral(" entries");
    return text + undoHint();
}

bool ItemActions::isSaved(const ClipboardItem& item) const
{
    const auto group = history_.savedGroup();
    return group && group->itemIDs().contains(item.id());
}

// Pins the item only once the library store lists it in the group, so an add that did not take
// effect leaves the item unpinned. Call it after addItemToCollection(). It returns true for an
// item that was already a member too.
bool ItemActions::pinIfMember(const ItemPtr& item, const QUuid& collectionID)
{
    // Asks the library store itself: its list is current even before the mirror caught up.
    const auto& groups = d_.snippetManager->collections();
    const bool member = std::any_of(groups.begin(), groups.end(), [&](const CollectionPtr& group) {
        return group->id() == collectionID && group->itemIDs().contains(item->id());
    });
    if (!member)
        return false;
    item->setIsPinned(true);
    d_.storageManager->flush();
    Q_EMIT d_.clipboardManager->objectWillChange();
    return true;
}

// Shows one message however many such items there are. The callers still skip these items one by
// one and file the rest.
void ItemActions::tellWhenDemoItemsStayOut(const ItemList& items)
{
    // Demo mode's items were never stored; their ids must not reach the user's groups.
    if (std::any_of(items.begin(), items.end(), [](const ItemPtr& item) { return !item->modelContext(); }))
        showNotification(demoItemsNotFiledMessage());
}

QString ItemActions::demoItemsNotFiledMessage()
{
    return QStringLiteral("Demo items can’t be saved or added to groups");
}

// Returns how many items changed state: saving three items of which one is already saved gives 2.
// Items without a model context are never counted.
int ItemActions::setSaved(const ItemList& items, bool saved)
{
    if (items.empty())
        return 0;
    tellWhenDemoItemsStayOut(items);
    const QUuid savedID = ClipboardCollection::savedGroupID();
    int changed = 0;
    for (const auto& item : items) {
        if (!item->modelContext())
            continue;
        const auto group = history_.savedGroup();
        if (group && group->itemIDs().contains(item->id())) {
            if (!saved) {
                d_.clipboardManager->removeFromGroup(item, savedID);
                ++changed;
            }
        } else if (saved) {
            // Without a Saved group nothing joins it, so nothing is pinned or counted.
            d_.snippetManager->addItemToCollection(item->id(), savedID);
            if (pinIfMember(item, savedID))
                ++changed;
        }
    }
    // Sent even when nothing changed; only an empty list returns without it.
    Q_EMIT itemsEdited();
    return changed;
}

void ItemActions::addToGroup(const ItemList& items, const QUuid& collectionID)
{
    if (items.empty())
        return;
    tellWhenDemoItemsStayOut(items);
    for (const auto& item : items) {
        if (!item->modelContext())
            continue;
        d_.snippetManager->addItemToCollection(item->id(), collectionID);
        // The result is dropped because this method reports no count; the call is here for the
        // pinning.
        pinIfMember(item, collectionID);
    }
    Q_EMIT itemsEdited();
}

QString ItemActions::exportRefusedInDemoModeMessage()
{
    return QStringLiteral("Export isn’t available in demo mode: stop demo mode to export your history");
}

// Exports the whole mirrored history, whatever the caller currently shows. The returned notice
// carries the outcome even when notifications are switched off.
ExportNotice ItemActions::exportHistory(ExportFormat format, bool includeSnippets, bool includeStats)
{
    // The list shows demo data: an export of it would be taken for the user's history. No export
    // ran, so no desktop notification tells of one: the caller's notice is the only one.
    if (d_.isDemoActive())
        return {exportRefusedInDemoModeMessage(), true};
    // The base name takes seconds with their fraction: 1500 ms becomes 1.5.
    const double seconds = double(d_.now().toMSecsSinceEpoch()) / 1000.0;
    const auto result =
        d_.exportFile(format, history_.items(), ExportImportManager::baseName(seconds), includeSnippets, includeStats);
    if (!result.path) {
        const ExportNotice notice{QStringLiteral("Export failed: ") + result.error, true};
        showNotification(notice.text, notice.failed);
        return notice;
    }
    d_.revealFile(QUrl::fromLocalFile(*result.path));
    // The whole path: the documents folder is not where every user looks first.
    const ExportNotice notice{QStringLiteral("Exported to ") + *result.path, false};
    showNotification(notice.text);
    return notice;
}

void ItemActions::showNotification(const QString& message, bool failed)
{
    // Without a settings object the message is posted.
    if (d_.settings && !SettingsKeys::enableNotifications.read(*d_.settings))
        return; // "Show notifications" is off
    // The callback may run after this object is gone; the QPointer is null by then and the signal
    // is skipped.
    QPointer<ItemActions> self(this);
    d_.postNotification(QStringLiteral("Tovan"), message, [self, message, failed] {
        if (self)
            Q_EMIT self->notificationUndelivered(message, failed);
    });
}
