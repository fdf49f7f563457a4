/*
 * Keeps the selection and the list's rows in step with the view model. New items arrive through
 * filteredItemsDidChange(), which settles the selection, has refresh() bring the model up to date
 * and then scrolls; a move of the selection changes no rows and ends in refreshRowContext().
 * Selected indices are positions in displayRows(), counted from the top as shown, so they match
 * the model's global indices only while the model has the same list and order. beginShowing() sets
 * the order that selectNewestForShowing() reads and so comes first.
 */
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/EmptyStateView.h"
#include "Marbletab/Views/Overlay/ItemContextMenuModel.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlayRoom.h"
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/PanelModalController.h"

OverlayListPresenter::OverlayListPresenter(ClipboardViewModel& viewModel, const OverlaySettings& settings,
                                           const QString& query, const PanelModalController& modal,
                                           OverlayListModel& model, OverlayListView& list, EmptyStateView& empty,
                                           QObject* parent)
    : QObject(parent)
    , viewModel_(viewModel)
    , settings_(settings)
    , query_(query)
    , modal_(modal)
    , model_(model)
    , list_(list)
    , empty_(empty)
    , appearance_(RowAppearance::read(settings.defaults()))
{
}

void OverlayListPresenter::settingsDidChange()
{
    // The rows take the new appearance at the next refreshRowContext(); nothing is sent to the
    // model here.
    appearance_ = RowAppearance::read(settings_.defaults());
}

bool OverlayListPresenter::listReversed() const
{
    // Sections keep their own order, so a search that yields any turns the reversal off without
    // forgetting it.
    return reversed_ && viewModel_.searchSections().empty();
}

OverlaySelection::Rows OverlayListPresenter::displayRows() const
{
    return {viewModel_.filteredItems(), listReversed()};
}

OverlayListPresenter::ItemPtr OverlayListPresenter::selectedItem() const
{
    const OverlaySelection::Rows rows = displayRows();
    return rows.contains(selection_.selectedIndex) ? rows.at(selection_.selectedIndex) : nullptr;
}

OverlayListPresenter::ItemList OverlayListPresenter::actionTargets() const
{
    // A multi-selection wins over the selected row, which counts only when there is none; with
    // neither, the result is empty.
    if (!selection_.multiSelection.isEmpty())
        return selection_.selectedItems(viewModel_.filteredItems());
    if (ItemPtr item = selectedItem())
        return {item};
    return {};
}

// --- Showing --------------------------------------------------------------------------------------

void OverlayListPresenter::beginShowing(bool reversed)
{
    reversed_ = reversed;
    selection_.clearMultiSelection();
}

void OverlayListPresenter::selectNewestForShowing()
{
    const OverlaySelection::Rows rows = displayRows();
    // Reversed, the first item lies at the bottom: of 4 rows index 3 is selected, and an empty
    // list gives 0 rather than −1.
    selection_.selectedIndex = reversed_ ? std::max(rows.count() - 1, 0) : 0;
    selection_.follow(rows);
    list_.setOverlayReversed(reversed_);
    list_.rowStates().overlayDidShow();
}

// --- Refreshing -----------------------------------------------------------------------------------

void OverlayListPresenter::refresh()
{
    const ItemList& filtered = viewModel_.filteredItems();
    const bool empty = filtered.empty();
    const ListSource source{viewModel_.lists().publication(), listReversed()};
    // With the same publication and order as shown, the rows stand and only the context below is
    // renewed.
    if (source != listSource_) {
        // A list edited in place since the one shown changes by rows; anything else starts over.
        const ListEdit* edit = viewModel_.lists().listEdit();
        // The edit leads from the previous publication to this one, so it fits only a list shown
        // one step behind: shown 7 and now 8 applies it, while shown 7 and now 9 would miss the
        // changes of 8 and resets. A changed order or another list object resets as well.
        if (edit && listSource_ && listSource_->reversed == source.reversed
            && listSource_->publication + 1 == source.publication
            && model_.showsFlatList(viewModel_.lists().items()))
            model_.applyEdit(*edit);
        else
            model_.setContent(viewModel_.lists().items(), viewModel_.lists().sections(), source.reversed);
        listSource_ = source;
    }
    list_.setVisible(!empty);
    empty_.setVisible(empty);
    if (empty)
        empty_.setModel(EmptyStateModel::make(
            viewModel_.isSearchActive(), viewModel_.activeFilter(),
            OverlayRoom::current(viewModel_.selectedCollection(), viewModel_.selectedSmartList())));
    refreshRowContext();
    Q_EMIT refreshed();
}

void OverlayListPresenter::refreshRowContext()
{
    OverlayRowContext context;
    context.multiSelection = selection_.multiSelection;
    context.selectedIndex = selection_.selectedIndex;
    context.appearance = appearance_;
    context.activeTags = OverlayRowBuilder::activeTags(query_);
    context.badgesArmed = badgesArmed_;
    context.listReversed = listReversed();
    // The model drops a context equal to its own, so calling this without a real change costs no
    // repaint.
    model_.setRowContext(context);
}

void OverlayListPresenter::filteredItemsDidChange()
{
    const OverlaySelection::Rows rows = displayRows();
    std::optional<int> scrollTo;
    // The request is spent here whether or not there are rows, so it cannot act on a later list.
    if (std::exchange(selectFirstRow_, false) && rows.count() > 0) {
        selection_.clearMultiSelection();
        selection_.selectedIndex = listReversed() ? rows.count() - 1 : 0;
        selection_.follow(rows);
        scrollTo = selection_.selectedIndex;
    } else {
        const int before = selection_.selectedIndex;
        selection_.keepAcross(rows);
        // The selected item moved with the list: the list follows it, so it stays in sight.
        if (selection_.selectedIndex != before)
            scrollTo = selection_.selectedIndex;
    }
    // The model must have the new rows first: requestScroll() checks the index against the new
    // list but takes the row id from the model.
    refresh();
    if (scrollTo)
        requestScroll(*scrollTo);
}

// --- Moving the selection -------------------------------------------------------------------------

void OverlayListPresenter::selectionDidMove(std::optional<int> scrollTo)
{
    selection_.follow(displayRows());
    refreshRowContext();
    if (scrollTo)
        requestScroll(*scrollTo);
}

void OverlayListPresenter::requestScroll(int globalIndex)
{
    if (!displayRows().contains(globalIndex))
        return;
    list_.setScrollTarget(model_.rowIDForGlobalIndex(globalIndex), globalIndex);
}

void OverlayListPresenter::moveSelection(bool up, bool extend)
{
    selectionDidMove(selection_.move(displayRows(), up, extend));
}

void OverlayListPresenter::jumpSelection(bool toTop)
{
    selectionDidMove(selection_.jump(displayRows(), toTop));
}

void OverlayListPresenter::toggleSelectAll()
{
    selection_.toggleSelectAll(displayRows());
    refreshRowContext();
}

void OverlayListPresenter::selectRow(int globalIndex)
{
    if (!displayRows().contains(globalIndex))
        return;
    selection_.selectedIndex = globalIndex;
    selectionDidMove(globalIndex);
}

void OverlayListPresenter::tap(int globalIndex, const ItemPtr& item, bool command, bool shift)
{
    selection_.tap(displayRows(), globalIndex, item->id(), command, shift);
    selection_.follow(displayRows());
    refreshRowContext();
}

void OverlayListPresenter::selectForContextMenu(int globalIndex, const ItemPtr& item)
{
    if (!ItemContextMenuModel::rightPressSelectsRow(item->id(), selection_.multiSelection))
        return;
    // With the multi-selection gone, actionTargets() gives this row alone.
    selection_.clearMultiSelection();
    selection_.selectedIndex = globalIndex;
    selectionDidMove(std::nullopt);
}

void OverlayListPresenter::deleteSelectedItems()
{
    // Held by value, as the deletion may change the view model's lists.
    const ItemList targets = actionTargets();
    if (targets.empty())
        return;
    viewModel_.deleteItems(targets);
    selection_.multiSelection.clear();
    refreshRowContext();
}

// --- Badges ---------------------------------------------------------------------------------------

void OverlayListPresenter::setBadgesArmed(bool held)
{
    // While a modal is open the badges stay as they were; modalDidClose() then sets the state it
    // is given.
    if (modal_.isOpen() || badgesArmed_ == held)
        return;
    badgesArmed_ = held;
    refreshRowContext();
}

void OverlayListPresenter::modalDidClose(bool armed)
{
    badgesArmed_ = armed;
    refreshRowContext();
}
