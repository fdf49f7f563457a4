#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/KeyEventValue.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/FooterToggle.h"
#include "Marbletab/Views/Overlay/MoreMenuModel.h"
#include "Marbletab/Views/Overlay/OverlayContentHeights.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlaySelection.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/PlainTapMemory.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ItemContextMenu;
class OverlayDragRegion;
class OverlayHeader;
class OverlayTagCompletion;
class EmptyStateView;
class FooterView;
class KeyboardNavigationModifier;
class OverlayCommands;
class OverlayCommitter;
class OverlayFooter;
class OverlayMenus;
class OverlaySheets;
class OverlayToast;
class OverlayWindowPort;
struct OverlayShowing;
class OverlayListModel;
class PanelFloatingLayer;
class PanelModalController;
class QLineEdit;

// The overlay's root view: header (surfaces, search, type filters), the list or its empty state,
// and the footer with the action bar, with the floating layer over them. It holds the overlay's
// view state (selection, query, transient reveals, badges) for the life of the process and resets it
// each time the overlay is shown. Its collaborators do the rest: what the keys, buttons and menus do
// (OverlayCommands), the commit path (OverlayCommitter), the menus, the sheets, the tag completer
// (OverlayTagCompletion), the footer's controls (OverlayFooter) and the toast; what it asks of its
// window goes through OverlayWindowPort.
class ContentView : public QWidget {
    Q_OBJECT
public:
    using ItemPtr = ClipboardViewModel::ItemPtr;
    using ItemList = ClipboardViewModel::ItemList;
    using Flags = chordwell::ModifierFlags;

    using Dependencies = ContentViewDependencies;

    // With no view model the view makes its own over the live services.
    ContentView(OverlayWindowPort& window, ClipboardViewModel* viewModel, platform::UserDefaults& defaults,
                Dependencies dependencies = Dependencies::live(), QWidget* parent = nullptr);
    ~ContentView() override;

    ClipboardViewModel& viewModel() const { return *viewModel_; }
    const OverlaySettings& settings() const { return settings_; }
    const OverlaySelection& selection() const { return selection_; }
    KeyboardNavigationModifier& keyboard() const { return *keyboard_; }

    // --- Derived state ----------------------------------------------------------------------
    bool listReversed() const;
    OverlaySelection::Rows displayRows() const;
    ItemPtr selectedItem() const;
    const QString& searchText() const { return searchText_; }
    bool searchIsVisible() const;
    bool filterBarIsVisible() const;
    bool isToolbarVisible() const;
    bool panelModalIsOpen() const;
    bool badgesArmed() const { return badgesArmed_; }
    const std::optional<QString>& panelToast() const;

    // --- Showing ----------------------------------------------------------------------------
    // The reset of every showing (the window's did-show news).
    void handleOverlayDidShow(const OverlayShowing& showing);
    // Every change of the query: searches, and brings a dismissed tag completer back.
    void applySearchQuery(const QString& query);

    // --- Commands on the view's state (OverlayCommands has the others) -----------------------
    void moveSelection(bool up, bool extend);
    void jumpSelection(bool toTop);
    void toggleSelectAll();
    void selectFilter(OverlayFilter filter);
    void deleteSelectedItems();
    void toggleAllChrome();
    void typeAhead(const QString& text);
    void revealSearch();
    void setBadgesArmed(bool held);

    // --- Commits ----------------------------------------------------------------------------
    // Return: commits the selection (see OverlayCommitter::commitSelection()).
    void handleOverlayEnter(Flags flags);
    void commitSingleItem(const ItemPtr& item);
    // The multi-selection in the view model's order, else the selected row.
    ItemList actionTargets() const;

    // --- Mouse --------------------------------------------------------------------------------
    // A click on a row: Ctrl toggles it in the multi-selection, Shift selects a range; a plain
    // click selects the row and quietly copies it, a second one on the same row within the
    // double-click interval pastes it, and with single-click-to-paste every plain click pastes.
    void handleRowTap(int globalIndex, const ItemPtr& item, Qt::KeyboardModifiers modifiers);

    // --- Row context menu ---------------------------------------------------------------------
    // A right press on a row outside the multi-selection makes it the single selection.
    void selectForContextMenu(int globalIndex, const ItemPtr& item);
    // The row's context menu as it would open now (not shown; deleted when closed).
    ItemContextMenu* itemContextMenu(const ItemPtr& item);

    // --- Tags ---------------------------------------------------------------------------------
    // The search field's tag completer.
    OverlayTagCompletion& tagCompletion() const { return *tags_; }
    // Puts the tag into the query in place of the token being typed.
    void acceptCompletion(const QString& tag);

    // --- Toasts --------------------------------------------------------------------------------
    void showPanelToast(const QString& text);

    // The measured regions and what the overlay window is asked for.
    OverlayContentHeights contentHeights() const;

    // What the keys, the action bar and the menus do; the menus and the sheets the overlay opens.
    OverlayCommands& commands() const { return *commands_; }
    OverlayMenus& menus() const { return *menus_; }
    OverlaySheets& sheets() const { return *sheets_; }

    // Parts, for tests and screenshots.
    QLineEdit* searchField() const;
    OverlayListView* listView() const { return list_; }
    FooterView* footer() const { return footer_; }
    QWidget* header() const;
    OverlayDragRegion* dragRegion() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void observe();

    // Re-reads everything the regions show.
    void refreshAll();
    void refreshChrome();
    void refreshList();
    void refreshRowContext();
    void filteredItemsDidChange();
    void selectionDidMove(std::optional<int> scrollTo);
    void requestScroll(int globalIndex);
    void postContentFitHeight();
    void setSearchFocused(bool focused);
    void placeFloatingChildren();
    // A notice of the overlay's own (an export's result, one the desktop did not show): in the
    // panel while the overlay is up, else in the feedback toast; a failure always in the latter,
    // which marks it as one.
    void showNotice(const QString& text, bool failed = false);

    OverlayWindowPort& window_;
    std::unique_ptr<ClipboardViewModel> ownViewModel_;
    ClipboardViewModel* viewModel_;
    OverlaySettings settings_;
    Dependencies d_;
    OverlaySelection selection_;
    std::unique_ptr<KeyboardNavigationModifier> keyboard_;

    QString searchText_;
    bool searchTransientlyRevealed_ = false;
    bool filterTransientlyRevealed_ = false;
    bool overlayReversed_ = false;
    bool badgesArmed_ = false;
    // Whether the search field was shown at the last refresh: hiding it clears the query.
    bool searchWasVisible_ = false;
    // The query changed: the next list starts on its first row.
    bool selectFirstRow_ = false;
    PlainTapMemory plainTaps_;
    std::optional<OverlayContentHeights::Fit> lastFit_;
    qint64 appearanceRaw_;

    PanelModalController* modal_;
    OverlayHeader* header_;
    QWidget* headerDivider_;
    OverlayListModel* listModel_;
    // What the list model was last filled from: the view model's publication, in which order.
    struct ListSource {
        quint64 publication = 0;
        bool reversed = false;
        friend bool operator==(const ListSource&, const ListSource&) = default;
    };
    std::optional<ListSource> listSource_;
    OverlayListView* list_;
    EmptyStateView* empty_;
    QWidget* footerDivider_;
    FooterView* footer_;
    PanelFloatingLayer* floating_;
    // Not a child: it stops watching the search field before the header goes.
    std::unique_ptr<OverlayTagCompletion> tags_;
    std::unique_ptr<OverlayCommitter> committer_;
    std::unique_ptr<OverlayToast> toast_;
    std::unique_ptr<OverlaySheets> sheets_;
    std::unique_ptr<OverlayCommands> commands_;
    std::unique_ptr<OverlayMenus> menus_;
    std::unique_ptr<OverlayFooter> overlayFooter_;
};
