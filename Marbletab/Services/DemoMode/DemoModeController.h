#pragma once

#include "Marbletab/Services/DemoMode/DemoDataFactory.h"
#include "Marbletab/Services/DemoMode/DemoScenario.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClipboardItem;

// Demo mode: the history list shows a generated data set while screenshots are taken. The real
// list stays in memory untouched, the store is neither read nor written by switching, and real
// copies made meanwhile are stored as they come but wait here to be listed until demo mode ends,
// when they join the list (newest first). Nothing of demo mode is stored: a relaunch starts with
// it off and lists every real copy.
//
// Main thread only.
class DemoModeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::deque<ItemPtr>;

    // What demo mode needs of the capture manager.
    struct Dependencies {
        std::function<ItemList()> items;
        std::function<void(ItemList)> setItems;
        // Puts held-back captures at the front of the history, in order.
        std::function<void(const std::vector<ItemPtr>&)> ingestBufferedCaptures;
        // Takes the clipboard's current state as seen, so it is not captured when demo mode ends.
        std::function<void()> syncChangeCount;
        DemoDataFactory factory;
    };

    explicit DemoModeController(Dependencies dependencies, QObject* parent = nullptr);

    bool isActive() const { return isActive_; }
    // Swaps the list for the scenario's data set; nothing while demo mode is on.
    void enable(DemoScenario scenario);
    // Brings the real list back, minus items deleted meanwhile, with the held-back captures at
    // its front; nothing while demo mode is off.
    void disable();
    // Holds a real capture back from the list until demo mode ends (the capture manager stores
    // it at once); a text repeating the last held-back text is dropped: false.
    bool bufferCapture(const ItemPtr& item);

    const std::vector<ItemPtr>& capturedDuringDemo() const { return capturedDuringDemo_; }

Q_SIGNALS:
    void activeChanged(bool isActive);

private:
    std::vector<ItemPtr> build(DemoScenario scenario) const;

    Dependencies d_;
    bool isActive_ = false;
    std::optional<ItemList> cachedRealItems_;
    std::vector<ItemPtr> capturedDuringDemo_;
};
