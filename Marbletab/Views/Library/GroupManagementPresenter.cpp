/*
 * Turns the items handed over into a set of ids and a callback that finds them again in the live
 * history once a group exists.
 */
#include "Marbletab/Views/Library/GroupManagementPresenter.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include <QPointer>
#include <QSet>

GroupManagementPresenter::Dependencies GroupManagementPresenter::Dependencies::forViewModel(
    ClipboardViewModel& viewModel, std::function<void(int, GroupCreated)> showWindow)
{
    // The lambdas can outlive the view model: once it is gone, the history reads as empty and
    // adding does nothing.
    QPointer<ClipboardViewModel> model(&viewModel);
    Dependencies d;
    d.showWindow = std::move(showWindow);
    d.currentItems = [model] { return model ? model->items() : ItemList(); };
    d.addToGroup = [model](const ItemList& items, const QUuid& id) {
        if (model)
            model->addToGroup(items, id);
    };
    return d;
}

GroupManagementPresenter::GroupManagementPresenter(Dependencies dependencies)
    : d_(std::move(dependencies))
{
}

void GroupManagementPresenter::present(const ItemList& adding) const
{
    if (!d_.showWindow)
        return;
    // A set counts an item handed in twice once: A, B, B makes the window announce 2.
    QSet<QUuid> ids;
    for (const auto& item : adding)
        ids.insert(item->id());
    // Holds ids, never the items: one deleted meanwhile simply drops out.
    GroupCreated onCreated = [ids, currentItems = d_.currentItems, addToGroup = d_.addToGroup](const QUuid& groupID) {
        ItemList waiting;
        if (currentItems) {
            for (const auto& item : currentItems()) {
                if (ids.contains(item->id()))
                    waiting.push_back(item);
            }
        }
        if (addToGroup)
            addToGroup(waiting, groupID);
    };
    // The callback carries copies of both functions, so it does not need this presenter to exist
    // still.
    d_.showWindow(int(ids.size()), std::move(onCreated));
}
