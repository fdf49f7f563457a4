#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class ClipboardViewModel;

// The overlay's one way into the group management window. Items handed in wait there: the next
// group created in the window receives those of them that are still in the history.
class GroupManagementPresenter {
public:
    using ItemList = std::vector<std::shared_ptr<ClipboardItem>>;
    using GroupCreated = std::function<void(const QUuid& groupID)>;

    struct Dependencies {
        // Opens the window, telling it how many items wait and what to call once a group has
        // been created (kept by the window only while the count is above 0).
        std::function<void(int pendingAddCount, GroupCreated onGroupCreated)> showWindow;
        // The live history, read when a group has been created.
        std::function<ItemList()> currentItems;
        std::function<void(const ItemList& items, const QUuid& groupID)> addToGroup;

        // The history and group membership of the view model; the window as given.
        static Dependencies forViewModel(ClipboardViewModel& viewModel,
                                         std::function<void(int, GroupCreated)> showWindow);
    };

    explicit GroupManagementPresenter(Dependencies dependencies);

    void present(const ItemList& adding) const;

private:
    Dependencies d_;
};
