#pragma once

#include "Chordwell/ModifierFlags.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/OverlayContentHeights.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/PlainTapMemory.h"

#include <QWidget>

#include <memory>
#include <optional>

class ItemContextMenu;
class OverlayDragRegion;
class OverlayHeader;
class EmptyStateView;
class FooterView;
class KeyboardNavigationModifier;
class OverlayRegions;
class OverlayCommands;
class OverlayCommitter;
class OverlayFooter;
class OverlayListModel;
class OverlayListPresenter;
class OverlayListView;
class OverlayMenus;
class OverlaySearch;
class OverlaySheets;
class OverlayToast;
class OverlayWindowPort;
struct OverlayShowing;
class PanelFloatingLayer;
class PanelModalController;
class QLineEdit;
class StoreSpaceBanner;

// The overlay's root view: header (surfaces, search, type filters), the list or its empty state,
// and the footer with the action bar, with the floating layer over them; above them all, while the
// history's disk is full, a banner that says so. It builds them, wires
// its collaborators to the view model, the window and each other, resets them each time the
// overlay is shown and asks the window for the height its content needs. Its collaborators keep
// the view state and do the rest: the list and its selection (OverlayListPresenter), the query
// and the search field (OverlaySearch), which regions show (OverlayRegions), what the keys, buttons
// and menus do (OverlayCommands), the commit path (OverlayCommitter), the menus, the sheets, the
// footer's controls (OverlayFooter) and the toast; what it asks of its window goes through
// OverlayWindowPort.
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
    KeyboardNavigationModifier& keyboard() const { return *keyboard_; }

    // The list and its selection, the search, the regions that show.
    OverlayListPresenter& listPresenter() const { return *rows_; }
    OverlaySearch& search() const { return *search_; }
    OverlayRegions& regions() const { return *regions_; }

    bool panelModalIsOpen() const;
    const std::optional<QString>& panelToast() const;
    void showPanelToast(const QString& text);

    // The reset of every showing (the window's did-show news).
    void handleOverlayDidShow(const OverlayShowing& showing);
    // Hides every region while any shows, else shows them all.
    void toggleAllChrome();

    // --- Commits ----------------------------------------------------------------------------
    // Return: commits the selection (see OverlayCommitter::commitSelection()).
    void handleOverlayEnter(Flags flags);
    void commitSingleItem(const ItemPtr& item);

    // --- Mouse --------------------------------------------------------------------------------
    // A click on a row: Ctrl toggles it in the multi-selection, Shift selects a range; a plain
    // click selects the row and quietly copies it, a second one on the same row within the
    // double-click interval pastes it, and with single-click-to-paste every plain click pastes.
    void handleRowTap(int globalIndex, const ItemPtr& item, Qt::KeyboardModifiers modifiers);
    // The row's context menu as it would open now (not shown; deleted when closed).
    ItemContextMenu* itemContextMenu(const ItemPtr& item);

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
    StoreSpaceBanner* storeSpaceBanner() const { return banner_; }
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
    void observe();

    // Re-reads everything the regions show.
    void refreshAll();
    void postContentFitHeight();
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
    std::unique_ptr<KeyboardNavigationModifier> keyboard_;

    PlainTapMemory plainTaps_;
    std::optional<OverlayContentHeights::Fit> lastFit_;
    qint64 appearanceRaw_;

    PanelModalController* modal_;
    StoreSpaceBanner* banner_;
    OverlayHeader* header_;
    QWidget* headerDivider_;
    OverlayListModel* listModel_;
    OverlayListView* list_;
    EmptyStateView* empty_;
    QWidget* footerDivider_;
    FooterView* footer_;
    PanelFloatingLayer* floating_;
    // Not a child: its tag completer stops watching the search field before the header goes.
    std::unique_ptr<OverlaySearch> search_;
    std::unique_ptr<OverlayListPresenter> rows_;
    std::unique_ptr<OverlayRegions> regions_;
    std::unique_ptr<OverlayCommitter> committer_;
    std::unique_ptr<OverlayToast> toast_;
    std::unique_ptr<OverlaySheets> sheets_;
    std::unique_ptr<OverlayCommands> commands_;
    std::unique_ptr<OverlayMenus> menus_;
    std::unique_ptr<OverlayFooter> overlayFooter_;
};
