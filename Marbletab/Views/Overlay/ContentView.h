#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/KeyEventValue.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/FooterToggle.h"
#include "Marbletab/Views/Overlay/MoreMenuModel.h"
#include "Marbletab/Views/Overlay/OverlayContentHeights.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlaySelection.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/PlainTapMemory.h"
#include "Marbletab/Views/Overlay/TagCompleter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ActionBarView;
class AddTagSheet;
class ItemContextMenu;
class OverlayDragRegion;
class TagCompleterView;
class EmptyStateView;
class FooterView;
class KeyboardNavigationModifier;
class OverlayController;
class OverlayListModel;
class PanelFloatingLayer;
class PanelModalController;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class SurfaceSwitchView;
class FilterSegment;

// The overlay's root view: header (surfaces, search, type filters), the list or its empty state,
// and the footer with the action bar, with the floating layer over them. It holds the overlay's
// view state (selection, query, transient reveals, badges) for the life of the process, resets it
// each time the overlay is shown, binds the keyboard to its commands and sends every commit
// through one path to the overlay window, which hides itself and pastes.
class ContentView : public QWidget {
    Q_OBJECT
public:
    using ItemPtr = ClipboardViewModel::ItemPtr;
    using ItemList = ClipboardViewModel::ItemList;
    using Flags = chordwell::ModifierFlags;
    using EngineAction = std::function<std::optional<TovanShortcutAction>(const chordwell::KeyEventValue&)>;

    struct Dependencies {
        // The overlay's rebindable shortcuts; the shell supplies its engine (live: none).
        EngineAction engineAction;
        // An overlay action's shortcut as bound now; the shell supplies its store (live: the
        // default).
        std::function<chordwell::CustomKeyboardShortcut(TovanShortcutAction)> shortcut;
        // The paste-feedback toast.
        std::function<void(const QString& message, bool isFailure)> presentFeedback;
        // Whether Ctrl is held right now.
        std::function<bool()> isCommandHeld;
        // The entries below open windows and act for the application shell. An empty entry
        // is one whose window is not built (or not reachable from here): every control bound
        // to it is shown disabled, and its shortcut does nothing. Live: all empty; the shell
        // fills in what it has (ContentViewWiring).
        // The settings window and the help window.
        std::function<void()> openSettings;
        // The settings window at the format presets ("Edit Presets…"); live: nothing yet.
        std::function<void()> openPresetSettings;
        std::function<void()> openHelp;
        // The library's sheets over the overlay, each returning the sheet it opened (which deletes
        // itself when closed): snippets, and the smart-list manager.
        std::function<QWidget*(QWidget* parent)> presentSnippets;
        std::function<QWidget*(QWidget* parent)> presentSmartListManagement;
        // The More menu's application entries: the welcome window, the update check (its
        // message over `window`), the statistics window, restarting and quitting through their
        // guards.
        std::function<void()> showWelcome;
        std::function<void(QWidget* window)> checkForUpdates;
        std::function<void()> showAnalytics;
        std::function<void()> restart;
        std::function<void()> quit;
        // The group management window, told how many items wait for the next group created there
        // and whom to tell its id (see GroupManagementPresenter).
        std::function<void(int pendingAddCount, std::function<void(const QUuid&)> onGroupCreated)> showGroupManagement;
        // Usage statistics: counts an overlay commit that posted its paste.
        std::function<void()> recordPaste;
        // Whether a paste queue is open (the More menu then offers its panel).
        std::function<bool()> isPasteQueueActive;
        // Applies a changed "appearanceMode" to the application.
        std::function<void()> applyAppearance;
        // What the rows are drawn from; live by default.
        OverlayListView::RowServices rowServices;
        // A monotonic clock and the desktop's double-click interval, in milliseconds.
        std::function<qint64()> uptimeMs = &liveUptimeMs;
        std::function<int()> doubleClickInterval = &liveDoubleClickInterval;
        // Whether Alt is held right now.
        std::function<bool()> isOptionHeld = &liveOptionHeld;

        static qint64 liveUptimeMs();
        static int liveDoubleClickInterval();
        static bool liveOptionHeld();

        static Dependencies live();
    };

    // With no view model the view makes its own over the live services.
    ContentView(OverlayController& overlay, ClipboardViewModel* viewModel, platform::UserDefaults& defaults,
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
    const std::optional<QString>& panelToast() const { return panelToast_; }

    // --- Showing ----------------------------------------------------------------------------
    // The reset of every showing (the overlay posts its did-show notification).
    void handleOverlayDidShow(const QVariantMap& userInfo);
    // Every change of the query: searches, and brings a dismissed tag completer back.
    void applySearchQuery(const QString& query);

    // --- Keyboard commands ------------------------------------------------------------------
    void moveSelection(bool up, bool extend);
    void jumpSelection(bool toTop);
    void toggleSelectAll();
    void selectFilter(OverlayFilter filter);
    void deleteSelectedItems();
    void toggleSortMode();
    void selectSurface(int surface);
    void cycleSurface(bool forward);
    void toggleAllChrome();
    void typeAhead(const QString& text);
    void revealSearch();
    void handleFooterToggle(FooterToggle toggle);
    void toggleKeepOpen();
    void toggleSingleClick();
    void pasteRow(int number);
    void addToQueue();
    void copySelected();
    void setBadgesArmed(bool held);

    // --- Commits ----------------------------------------------------------------------------
    void handleOverlayEnter(Flags flags);
    void commitSingleItem(const ItemPtr& item);
    void completeOverlayCommit(const PastePreparation& preparation);
    // One item's paste as its write went: written, or refused with the writer's reason.
    PastePreparation singlePreparation(const ItemPtr& item, ClipboardManager::WriteResult written, bool shouldPaste) const;
    // The listed items that are in the multi-selection, once each, in the list's order.
    ItemList selectionItems(const ItemList& from) const;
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
    // The frequent tags the item does not carry yet, at most 10.
    QStringList addTagCandidates(const ItemPtr& item) const;
    // Saves the items to Saved or moves them back to the history, with a toast.
    void applySaved(const ItemList& items, bool saved);
    void undoDelete();

    // --- Tags ---------------------------------------------------------------------------------
    // The completer's entries for the query as it is now.
    QStringList tagCompletions() const;
    const TagCompleter& tagCompleter() const { return completer_; }
    bool isTagCompleterOpen() const { return completer_.isOpen(); }
    void moveCompleter(bool down);
    void hoverCompletion(int index);
    // Puts the tag into the query in place of the token being typed.
    void acceptCompletion(const QString& tag);
    void acceptSelectedCompletion();
    void dismissCompleter();
    // The add-tag sheet for the item, if it still belongs to the store.
    void openAddTagSheet(const ItemPtr& item);
    AddTagSheet* addTagSheet() const;

    // --- Toasts --------------------------------------------------------------------------------
    void showPanelToast(const QString& text);

    // The measured regions and what the overlay window is asked for.
    OverlayContentHeights contentHeights() const;

    // The More menu as it would open now, and one of its commands.
    MoreMenuModel moreMenu() const;
    void perform(const MoreMenuModel::Entry& entry);
    // The clear-history sheet, in its normal or its one-time migration mode.
    void presentClearHistory(bool migration);
    // The group management window; the items handed in join the next group created there.
    void presentGroupManagement(const ItemList& adding);
    void presentSmartListManagement();
    // The snippets sheet while the view model's flag is set.
    QWidget* snippetsSheet() const { return snippetsSheet_; }

    // Parts, for tests and screenshots.
    QLineEdit* searchField() const { return searchField_; }
    OverlayListView* listView() const { return list_; }
    FooterView* footer() const { return footer_; }
    QWidget* header() const { return header_; }
    TagCompleterView* completerView() const { return completerView_; }
    OverlayDragRegion* dragRegion() const { return dragRegion_; }

    // How long a short panel toast stays up; a longer text (a path) stays long enough to be read.
    static constexpr int kToastMilliseconds = 1600;
    static constexpr int kToastMillisecondsPerCharacter = 60;
    static int toastMilliseconds(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildFooter();
    void bindKeyboard();
    void observe();

    // Re-reads everything the regions show.
    void refreshAll();
    void refreshChrome();
    void refreshList();
    void refreshRowContext();
    void refreshFooter();
    void refreshToast();
    void filteredItemsDidChange();
    void selectionDidMove(std::optional<int> scrollTo);
    void requestScroll(int globalIndex);
    // Puts the item on the clipboard and records its use. `done` gets whether it was written, on
    // the main thread (an image or a file is prepared on a worker), unless a newer write
    // superseded it or the overlay was shown anew meanwhile.
    void writeItem(const ItemPtr& item, std::function<void(ClipboardManager::WriteResult)> done);
    void copyAndToast(const ItemPtr& item);
    void postContentFitHeight();
    void showChromeMenu(const QPoint& globalPos);
    void addEntries(QMenu* menu, const std::vector<MoreMenuModel::Entry>& entries);
    void setSearchFocused(bool focused);
    bool searchFieldFocused() const;
    void refreshCompleter();
    void placeFloatingChildren();
    void quietCopy(const ItemPtr& item);
    // The failure toast for an item that could not be written.
    void reportUnwritten(const ItemPtr& item, ClipboardManager::WriteResult refusal);
    QString shortcutText(TovanShortcutAction action) const;
    // Whether a More menu command has what it needs (its window, its shell entry).
    bool canPerform(MoreMenuModel::Command command) const;
    void setCountCardShown(bool shown);
    // A notice of the overlay's own (an export's result, one the desktop did not show): in the
    // panel while the overlay is up, else in the feedback toast; a failure always in the latter,
    // which marks it as one.
    void showNotice(const QString& text, bool failed = false);

    OverlayController& overlay_;
    std::unique_ptr<ClipboardViewModel> ownViewModel_;
    ClipboardViewModel* viewModel_;
    OverlaySettings settings_;
    Dependencies d_;
    OverlaySelection selection_;
    std::unique_ptr<KeyboardNavigationModifier> keyboard_;
    // Counts the showings: a write that finishes in a later one commits nothing.
    quint64 showing_ = 0;

    QString searchText_;
    bool searchTransientlyRevealed_ = false;
    bool filterTransientlyRevealed_ = false;
    bool overlayReversed_ = false;
    bool badgesArmed_ = false;
    // Whether the search field was shown at the last refresh: hiding it clears the query.
    bool searchWasVisible_ = false;
    // The query changed: the next list starts on its first row.
    bool selectFirstRow_ = false;
    TagCompleter completer_;
    PlainTapMemory plainTaps_;
    std::optional<QString> panelToast_;
    std::optional<OverlayContentHeights::Fit> lastFit_;
    qint64 appearanceRaw_;
    QPointer<QWidget> toastWidget_;

    PanelModalController* modal_;
    QWidget* header_;
    SurfaceSwitchView* surfaces_;
    QWidget* searchRow_;
    QLineEdit* searchField_;
    QToolButton* clearButton_;
    QToolButton* searchButton_;
    QWidget* filterBar_;
    std::vector<FilterSegment*> segments_;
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
    ActionBarView* actionBar_;
    PanelFloatingLayer* floating_;
    OverlayDragRegion* dragRegion_;
    TagCompleterView* completerView_;
    QPointer<AddTagSheet> addTagSheet_;
    QPointer<QWidget> snippetsSheet_;
    class QTimer* toastTimer_;
};
