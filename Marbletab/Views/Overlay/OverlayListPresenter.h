#pragma once

#include "Marbletab/Views/Overlay/OverlaySelection.h"
#include "Marbletab/Views/Rows/RowAppearance.h"

#include <QObject>

#include <optional>

class ClipboardViewModel;
class EmptyStateView;
class OverlayListModel;
class OverlayListView;
class OverlaySettings;
class PanelModalController;

// The overlay's list as shown: fills the list model from the view model's publication in the
// showing's order (or the empty state when there is nothing to list), keeps the selection on its
// rows as they change, gives the rows their context (selection, the query's tags, the number
// badges) and scrolls the list to the row the selection moved to.
class OverlayListPresenter : public QObject {
    Q_OBJECT
public:
    using ItemPtr = OverlaySelection::ItemPtr;
    using ItemList = OverlaySelection::ItemList;

    // `query` is the search field's query, read for the rows' tags at each refresh.
    OverlayListPresenter(ClipboardViewModel& viewModel, const OverlaySettings& settings, const QString& query,
                         const PanelModalController& modal, OverlayListModel& model, OverlayListView& list,
                         EmptyStateView& empty, QObject* parent = nullptr);

    const OverlaySelection& selection() const { return selection_; }
    // Bottom-up while the showing asked for it and the list is not in search sections.
    bool listReversed() const;
    OverlaySelection::Rows displayRows() const;
    ItemPtr selectedItem() const;
    // The multi-selection in the view model's order, else the selected row.
    ItemList actionTargets() const;
    bool badgesArmed() const { return badgesArmed_; }

    // A showing begins, drawn bottom-up when `reversed`: no multi-selection is carried over.
    void beginShowing(bool reversed);
    // After the showing's resets: the newest item is selected, and the rows check their files again.
    void selectNewestForShowing();
    // The query changed: the list that follows starts on its first row, whichever item was
    // selected before.
    void startOnFirstRow() { selectFirstRow_ = true; }

    // A setting changed: the rows' settings are read again for the refresh that follows.
    void settingsDidChange();
    // Re-reads the list (rows or empty state) and the rows' context.
    void refresh();
    void refreshRowContext();
    // The view model published a new list: the selection moves to its first row after a query,
    // else stays on its item, and the list follows it.
    void filteredItemsDidChange();

    void moveSelection(bool up, bool extend);
    void jumpSelection(bool toTop);
    void toggleSelectAll();
    // The preview window moved to another row.
    void selectRow(int globalIndex);
    // A click on a row: Ctrl toggles it in the multi-selection, Shift selects a range.
    void tap(int globalIndex, const ItemPtr& item, bool command, bool shift);
    // A right press on a row outside the multi-selection makes it the single selection.
    void selectForContextMenu(int globalIndex, const ItemPtr& item);
    void deleteSelectedItems();

    // The number badges show while Ctrl is held, not under a panel card (a card's keys are its own).
    void setBadgesArmed(bool held);
    // A panel card closed, with Ctrl held or not.
    void modalDidClose(bool armed);

Q_SIGNALS:
    // The list or the empty state was re-read: the content's height may have changed.
    void refreshed();

private:
    void selectionDidMove(std::optional<int> scrollTo);
    void requestScroll(int globalIndex);

    ClipboardViewModel& viewModel_;
    const OverlaySettings& settings_;
    const QString& query_;
    const PanelModalController& modal_;
    OverlayListModel& model_;
    OverlayListView& list_;
    EmptyStateView& empty_;

    OverlaySelection selection_;
    bool reversed_ = false;
    bool badgesArmed_ = false;
    bool selectFirstRow_ = false;
    RowAppearance appearance_;
    // What the list model was last filled from: the view model's publication, in which order.
    struct ListSource {
        quint64 publication = 0;
        bool reversed = false;
        friend bool operator==(const ListSource&, const ListSource&) = default;
    };
    std::optional<ListSource> listSource_;
};
