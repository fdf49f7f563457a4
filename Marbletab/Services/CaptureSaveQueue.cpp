#include "Marbletab/Services/CaptureSaveQueue.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryList.h"

#include <QCoreApplication>

CaptureSaveQueue::CaptureSaveQueue(StorageManager& storage, HistoryList& list, DemoMode demo, QObject* parent)
    : QObject(parent), storage_(storage), list_(list), demo_(std::move(demo))
{
}

void CaptureSaveQueue::add(const ItemPtr& item)
{
    // A real copy made during demo mode is stored as it comes (a crash must not lose it) and
    // listed once demo mode ends; a repeat of the copy before it is not kept.
    const bool demo = demo_.isActive();
    if (demo && !demo_.bufferCapture(item))
        return;
    const auto image = item->imageData();
    const bool largeImage = image && image->size() >= largeImageBytes;
    const bool longText = !image && item->isContentResident() && item->contentLength() >= longTextLength;
    pending_.push_back({item, !largeImage && !longText, !demo});
    if (!largeImage && !longText) {
        QMetaObject::invokeMethod(this, [this] { insertReady(); }, Qt::QueuedConnection);
        return;
    }
    auto& container = storage_.context().container();
    auto writtenAhead = [this, alive = std::weak_ptr<int>(lifetime_), item] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, item] {
                if (alive.expired())
                    return;
                for (auto& pending : pending_)
                    if (pending.item == item)
                        pending.ready = true;
                insertReady();
            },
            Qt::QueuedConnection);
    };
    if (largeImage)
        container.prewriteExternal(ClipboardItem::Fields::imageData, *image, std::move(writtenAhead));
    else
        container.prewriteLongText(ClipboardItem::Fields::content, item->content(), std::move(writtenAhead));
}

void CaptureSaveQueue::insertReady()
{
    while (!pending_.empty() && pending_.front().ready) {
        const Pending pending = pending_.front();
        pending_.pop_front();
        if (pending.listed) {
            // Demo mode began while it was written ahead: it waits for demo mode's end like
            // the copies made since.
            if (!demo_.isActive())
                list_.insertAtFront(pending.item);
            else if (!demo_.bufferCapture(pending.item))
                continue;
        }
        storage_.context().insert(pending.item);
        storage_.flush();
    }
}
