#include "Marbletab/ViewModels/HistoryMirror.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"

#include <algorithm>
#include <utility>

HistoryMirror::HistoryMirror(ClipboardManager& clipboardManager, SnippetManager& snippetManager,
                             StorageManager& storageManager, QObject* parent)
    : QObject(parent), clipboardManager_(clipboardManager), snippetManager_(snippetManager)
{
    // The mirror is the context object of every connection: once it is gone, nothing arrives.
    connect(&clipboardManager_, &ClipboardManager::itemsChanged, this, [this] { scheduleDelivery(itemsDelivery); });
    connect(&clipboardManager_, &ClipboardManager::privacyModeChanged, this,
            [this] { scheduleDelivery(privacyDelivery); });
    connect(&snippetManager_, &SnippetManager::collectionsChanged, this,
            [this] { scheduleDelivery(collectionsDelivery); });
    connect(&snippetManager_, &SnippetManager::smartListsChanged, this,
            [this] { scheduleDelivery(smartListsDelivery); });
    // A group's members or name, or a list's conditions, changed in place.
    connect(&snippetManager_, &SnippetManager::changed, this, [this] {
        scheduleDelivery(collectionsDelivery);
        scheduleDelivery(smartListsDelivery);
    });

    // An item changed in place (a use, a tag, a save) is read again for the filters, and the
    // derived lists are made afresh.
    connect(&storageManager.context(), &platform::ModelContext::modelChanged, this,
            [this](platform::PersistentModel* model, int fieldIndex) {
                if (&model->entityType() != &ClipboardItem::entity())
                    return;
                facts_.refresh(static_cast<const ClipboardItem&>(*model), fieldIndex);
                invalidate();
            });

    scheduleDelivery(itemsDelivery);
    scheduleDelivery(privacyDelivery);
    scheduleDelivery(collectionsDelivery);
    scheduleDelivery(smartListsDelivery);
}

HistoryMirror::CollectionPtr HistoryMirror::savedGroup() const
{
    const auto found = std::find_if(collections_.begin(), collections_.end(), [](const CollectionPtr& group) {
        return group->id() == ClipboardCollection::savedGroupID();
    });
    return found != collections_.end() ? *found : nullptr;
}

HistoryMirror::CollectionList HistoryMirror::namedGroups() const
{
    CollectionList named;
    for (const auto& group : collections_)
        if (group->id() != ClipboardCollection::savedGroupID())
            named.push_back(group);
    return named;
}

HistoryMirror::SmartListPtr HistoryMirror::currentAppList() const
{
    for (const auto& list : smartLists_)
        if (list->followsFrontmostApp())
            return list;
    return nullptr;
}

void HistoryMirror::scheduleDelivery(Delivery delivery)
{
    if (pendingDeliveries_ & delivery)
        return;
    pendingDeliveries_ |= delivery;
    QMetaObject::invokeMethod(
        this,
        [this, delivery] {
            pendingDeliveries_ &= static_cast<quint8>(~delivery);
            deliver(delivery);
        },
        Qt::QueuedConnection);
}

void HistoryMirror::deliver(Delivery delivery)
{
    switch (delivery) {
    case itemsDelivery: deliverItems(); return;
    case privacyDelivery:
        Q_EMIT willChange();
        isPrivacyMode_ = clipboardManager_.isPrivacyMode();
        Q_EMIT privacyModeChanged(isPrivacyMode_);
        return;
    case collectionsDelivery:
        Q_EMIT willChange();
        collections_ = snippetManager_.collections();
        invalidate();
        Q_EMIT collectionsChanged();
        return;
    case smartListsDelivery:
        Q_EMIT willChange();
        smartLists_ = snippetManager_.smartLists();
        facts_.retainLists(smartLists_);
        invalidate();
        Q_EMIT smartListsChanged();
        return;
    }
}

void HistoryMirror::deliverItems()
{
    // The list is taken in when it is next read (catchUpItems()): while the lists are not shown
    // that is seldom before the next showing, and taking in a capture compares and moves the
    // whole list, a cost at every copy that would grow with the history.
    Q_EMIT willChange();
    itemsBehind_ = true;
    // A slice of the history loaded at launch lands at the list's end: its facts are made now, a
    // slice at a time, so that the first showing does not make the whole history's at once. (A
    // capture changes the list's front.)
    const auto& source = clipboardManager_.items();
    if (source.size() > items_.size() && (items_.empty() || source.front() == items_.front()))
        catchUpItems();
    invalidate();
    Q_EMIT itemsChanged();
}

void HistoryMirror::catchUpItems() const
{
    if (!std::exchange(itemsBehind_, false))
        return;
    const auto& source = clipboardManager_.items();
    // A capture puts items in front of an unchanged list: only those are new here.
    const size_t count = source.size();
    const size_t added = count >= items_.size() ? count - items_.size() : 0;
    const bool prepended = count >= items_.size()
                           && std::equal(items_.begin(), items_.end(), source.begin() + qsizetype(added),
                                         [](const ItemPtr& mine, const ItemPtr& theirs) { return mine == theirs; });
    // Spare room for a tenth of the history more: a capture then moves the list within memory it
    // already touched, where a list grown to fresh memory would fault in every page of it (about
    // 20 ms for 100 000 items on a virtual machine).
    const size_t withRoom = count + std::max<size_t>(count / 10, 64);
    const bool appended = !prepended && count > items_.size()
                          && std::equal(items_.begin(), items_.end(), source.begin(),
                                        [](const ItemPtr& mine, const ItemPtr& theirs) { return mine == theirs; });
    if (appended) {
        // Slices of a loading history: room for the whole of it at once (a move per slice grew
        // with the history), else half again.
        const size_t expected = std::max(count, clipboardManager_.loader().rowsLoading());
        if (items_.capacity() < count)
            items_.reserve(std::max({withRoom, expected, items_.capacity() + items_.capacity() / 2}));
        items_.insert(items_.end(), source.begin() + qsizetype(items_.size()), source.end());
        facts_.syncAppended(items_, expected);
    } else if (prepended) {
        if (items_.capacity() < count)
            items_.reserve(withRoom);
        items_.insert(items_.begin(), source.begin(), source.begin() + qsizetype(added));
        facts_.sync(items_, added);
    } else {
        if (items_.capacity() < count) {
            items_.clear();
            items_.reserve(withRoom);
        }
        items_.assign(source.begin(), source.end());
        facts_.sync(items_);
    }
}
