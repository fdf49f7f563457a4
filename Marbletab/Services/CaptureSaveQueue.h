#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class HistoryList;
class StorageManager;

// Takes captures into the store and the list in the order they were made. A large image or a
// long text is first written into the store off the main thread, so that its save writes only
// the item's row; the captures after it wait. Main thread only.
class CaptureSaveQueue : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    // Demo mode: whether it shows its own data, and where captures wait to be listed meanwhile
    // (false: a repeat, not kept). They are stored as they come all the same.
    struct DemoMode {
        std::function<bool()> isActive;
        std::function<bool(const ItemPtr&)> bufferCapture;
    };
    CaptureSaveQueue(StorageManager& storage, HistoryList& list, DemoMode demo, QObject* parent = nullptr);

    void add(const ItemPtr& item);

    // Images from this size on are written into the store off the main thread before their save.
    static constexpr qsizetype largeImageBytes = 1024 * 1024;
    // Texts from this length (UTF-16 units) on are captured off the main thread too (see
    // LongTextCapture).
    static constexpr qsizetype longTextLength = 128 * 1024;

private:
    void insertReady();

    StorageManager& storage_;
    HistoryList& list_;
    DemoMode demo_;
    // Captures on their way into the store and the list, oldest first. One made during demo
    // mode is listed when demo mode ends, not now.
    struct Pending {
        ItemPtr item;
        bool ready = false;
        bool listed = true;
    };
    std::deque<Pending> pending_;
    // Expires with the queue: a write ahead finishing on another thread checks it first.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
