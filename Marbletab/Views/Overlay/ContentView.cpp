/*
 * Builds the overlay's widgets in one column, then the collaborators that drive them, each
 * constructed with references to earlier ones. observe() joins them by signals: view model and
 * settings changes refresh the rows, the regions and the footer's controls, and those refreshes
 * end in postContentFitHeight(), which asks the window for a height when the fit has changed. Each
 * showing goes through handleOverlayDidShow(), which resets the state in one batch before it
 * selects a row. Row clicks go through handleRowTap(), which chooses between committing the item
 * and quietly copying it.
 */
#include "Marbletab/Views/Overlay/ContentView.h"

#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/EmptyStateView.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Overlay/OverlayCommands.h"
#include "Marbletab/Views/Overlay/OverlayCommitter.h"
#include "Marbletab/Views/Overlay/OverlayFooter.h"
#include "Marbletab/Views/Overlay/OverlayHeader.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlayMenus.h"
#include "Marbletab/Views/Overlay/OverlayRegions.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Marbletab/Views/Overlay/OverlayShowingReset.h"
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"
#include "Marbletab/Views/Overlay/OverlayToast.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/PanelModalController.h"
#include "Marbletab/Views/Overlay/StoreSpaceBanner.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

TOVAN_LOGGING_CATEGORY(lcContentView, "ContentView")

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// A view model passed in is borrowed and must outlive the view; ownViewModel_ then stays null and
// viewModel_ points at the caller's. Members are initialised in the header's declaration order,
// not in the order written here, so viewModel_, settings_ and d_ must stay declared before
// committer_, which is built from all three.
ContentView::ContentView(OverlayWindowPort& window, ClipboardViewModel* viewModel, platform::UserDefaults& defaults,
                         Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , window_(window)
    , ownViewModel_(viewModel ? nullptr : [this] {
        // The delete notice names the undo shortcut as the user bound it.
        ClipboardViewModel::Dependencies live = ClipboardViewModel::Dependencies::live();
        // The lambda reads d_ when it is called, not here: d_ is declared after ownViewModel_ and
        // does not exist yet at this point.
        live.undoShortcut = [this]() -> std::optional<chordwell::CustomKeyboardShortcut> {
            return d_.shortcut(TovanShortcutAction::undoDelete);
        };
        return std::make_unique<ClipboardViewModel>(std::move(live));
    }())
    , viewModel_(viewModel ? viewModel : ownViewModel_.get())
    , settings_(defaults)
    , d_(std::move(dependencies))
    , appearanceRaw_(settings_.appearanceRaw())
    , modal_(new PanelModalController(PanelModalController::Dependencies{
                                          [&window](bool presented, bool refit) {
                                              window.setOverlayModalPresented(presented, refit);
                                          },
                                          d_.isCtrlHeld},
                                      this))
    , committer_(std::make_unique<OverlayCommitter>(*viewModel_, settings_, window,
                                                    OverlayCommitter::Dependencies{d_.presentFeedback, d_.recordPaste},
                                                    nullptr))
{
    setMinimumSize(320, 120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    banner_ = new StoreSpaceBanner(d_.storeSpace, this);
    column->addWidget(banner_);
    header_ = new OverlayHeader(window_, this);
    column->addWidget(header_);
    headerDivider_ = divider(this);
    column->addWidget(headerDivider_);

    listModel_ = new OverlayListModel(this);
    // The row services are moved out of d_ here, so the collaborators that receive d_ further down
    // must not count on finding them in it.
    list_ = new OverlayListView(std::move(d_.rowServices), this);
    list_->setModel(listModel_);
    // Clicks and Tab do not move the focus to the list, but an explicit setFocus() still does;
    // observe() relies on that when the search is hidden.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setAccessibleName(QStringLiteral("Clipboard history"));
    empty_ = new EmptyStateView(this);
    // The list and the empty state have the same stretch, so whichever of them shows takes the
    // height left over by the header and the footer.
    column->addWidget(list_, 1);
    column->addWidget(empty_, 1, Qt::AlignTop);

    footerDivider_ = divider(this);
    column->addWidget(footerDivider_);
    footer_ = new FooterView(this);
    column->addWidget(footer_);

    // From here on the order follows the references: rows_ takes the query held by search_,
    // regions_ takes search_ and floating_, commands_ takes sheets_ and toast_, and overlayFooter_
    // takes commands_ and menus_. Moving a line above one it depends on would dereference a null
    // pointer.
    search_ = std::make_unique<OverlaySearch>(*header_, *viewModel_, settings_, *this);
    rows_ = std::make_unique<OverlayListPresenter>(*viewModel_, settings_, search_->query(), *modal_, *listModel_, *list_,
                                                   *empty_);
    // The layer is a child widget but not part of the column, so placeFloatingChildren() has to
    // size it by hand.
    floating_ = new PanelFloatingLayer(*modal_, this);
    regions_ = std::make_unique<OverlayRegions>(*search_, *viewModel_, settings_, d_, *this, *header_, *headerDivider_,
                                              *footerDivider_, *footer_, *floating_);
    // The completer's card follows the header.
    header_->installEventFilter(this);
    toast_ = std::make_unique<OverlayToast>(*floating_, nullptr);
    sheets_ = std::make_unique<OverlaySheets>(*this, *viewModel_, d_, window_, *toast_);
    commands_ = std::make_unique<OverlayCommands>(*this, *viewModel_, settings_, d_, window_, *committer_, *toast_,
                                                  *sheets_, *modal_);
    menus_ = std::make_unique<OverlayMenus>(
        *this, *viewModel_, settings_, d_, window_, *sheets_, *committer_,
        OverlayMenus::Commands{[this](const ItemPtr& item) { commands_->copyAndToast(item); },
                               [this](const ItemList& items, bool saved) { commands_->applySaved(items, saved); },
                               [this] { commands_->undoDelete(); },
                               [this](const ItemPtr& item) { modal_->openSplitCard(item); },
                               [this](const QString& text, bool failed) { showNotice(text, failed); }});
    overlayFooter_ = std::make_unique<OverlayFooter>(*footer_, *this, *viewModel_, settings_, d_, *commands_, *menus_,
                                                     *floating_);

    keyboard_ = std::make_unique<KeyboardNavigationModifier>(commands_->keyBindings());
    // The signals are connected before the first refreshAll(), so whatever that refresh emits
    // already reaches its receivers, the height request included.
    observe();
    // A view model of its own lists for this view alone, which is built hidden.
    if (ownViewModel_)
        ownViewModel_->setListsShown(false);
    refreshAll();
}

ContentView::~ContentView()
{
    // keyboard_ is declared before commands_ and so is destroyed after it, although its bindings
    // came from commands_. Removing it first keeps keys from reaching commands that are gone.
    keyboard_->remove();
    // The snippets sheet closes while everything that hears the view model's flag go down lives.
    sheets_.reset();
}

// --- Wiring ---------------------------------------------------------------------------------------

void ContentView::observe()
{
    connect(&window_, &OverlayWindowPort::overlayDidShow, this, &ContentView::handleOverlayDidShow);
    connect(&window_, &OverlayWindowPort::previewDidMove, rows_.get(), &OverlayListPresenter::selectRow);
    connect(&window_, &OverlayWindowPort::liveResizeChanged, list_, &OverlayListView::setLiveResizing);

    connect(header_, &OverlayHeader::filterRequested, regions_.get(), &OverlayRegions::selectFilter);
    SurfaceSwitchView* surfaces = header_->surfaces();
    // A null reservoir stands for the plain history, that is, no group.
    connect(surfaces, &SurfaceSwitchView::historyRequested, this, [this] { viewModel_->setReservoir(nullptr); });
    connect(surfaces, &SurfaceSwitchView::groupRequested, this,
            [this](const std::shared_ptr<ClipboardCollection>& group) { viewModel_->setReservoir(group); });
    connect(surfaces, &SurfaceSwitchView::smartListRequested, this,
            [this](const std::shared_ptr<SmartList>& list) { viewModel_->setSmartList(list); });
    connect(surfaces, &SurfaceSwitchView::groupPickerRequested, modal_, &PanelModalController::openGroupsPicker);
    connect(surfaces, &SurfaceSwitchView::listPickerRequested, modal_, &PanelModalController::openListsPicker);

    // The query, the regions and the list, and the height they ask of the window.
    connect(search_.get(), &OverlaySearch::queryChanged, rows_.get(), &OverlayListPresenter::startOnFirstRow);
    connect(search_.get(), &OverlaySearch::revealed, regions_.get(), &OverlayRegions::refresh);
    // Clearing the query along with the field keeps the list from staying filtered by a text the
    // user can no longer see. The focus then goes to the list instead of remaining in a hidden
    // field.
    connect(regions_.get(), &OverlayRegions::searchHidden, this, [this] {
        search_->apply(QString());
        list_->setFocus(Qt::OtherFocusReason);
    });
    // All four sources of a height change end in the same slot. It drops repeats, so several of
    // them firing for one change cost no extra window requests.
    connect(regions_.get(), &OverlayRegions::refreshed, this, &ContentView::postContentFitHeight);
    connect(rows_.get(), &OverlayListPresenter::refreshed, this, &ContentView::postContentFitHeight);
    connect(list_, &OverlayListView::contentHeightChanged, this, &ContentView::postContentFitHeight);
    connect(banner_, &StoreSpaceBanner::shownChanged, this, &ContentView::postContentFitHeight);

    // The rows take in the new items before the footer's controls are refreshed.
    connect(viewModel_, &ClipboardViewModel::filteredItemsChanged, this, [this] {
        rows_->filteredItemsDidChange();
        overlayFooter_->refresh();
    });
    connect(viewModel_, &ClipboardViewModel::privacyModeChanged, this, [this] { overlayFooter_->refresh(); });
    connect(viewModel_, &ClipboardViewModel::notificationUndelivered, this,
            [this](const QString& text, bool failed) { showNotice(text, failed); });
    // The loop works because the four signals have the same signature, which lets the braced list
    // deduce a single pointer type; a signal with other parameters needs a connect of its own.
    for (auto changed : {&ClipboardViewModel::surfaceChanged, &ClipboardViewModel::collectionsChanged,
                         &ClipboardViewModel::smartListsChanged, &ClipboardViewModel::activeFilterChanged})
        connect(viewModel_, changed, regions_.get(), &OverlayRegions::refresh);
    connect(viewModel_, &ClipboardViewModel::sortModeChanged, this, [this] { overlayFooter_->refresh(); });
    floating_->setSplitCardFactory([this](const ItemPtr& item, std::function<void()> dismiss) {
        return sheets_->makeSplitCard(item, std::move(dismiss));
    });
    // The choice is applied to the view model before the picker is committed, so whatever reacts
    // to the picker closing finds the new surface in place. The smart list handler below keeps the
    // same order.
    connect(floating_, &PanelFloatingLayer::groupChosen, this, [this](const std::shared_ptr<ClipboardCollection>& group) {
        viewModel_->setReservoir(group);
        modal_->commitGroupsPicker();
    });
    connect(floating_, &PanelFloatingLayer::smartListChosen, this, [this](const std::shared_ptr<SmartList>& list) {
        viewModel_->setSmartList(list);
        modal_->commitListsPicker();
    });
    connect(floating_, &PanelFloatingLayer::groupManagementRequested, this,
            [this] { sheets_->presentGroupManagement({}); });
    connect(floating_, &PanelFloatingLayer::smartListManagementRequested, sheets_.get(),
            &OverlaySheets::presentSmartListManagement);
    connect(modal_, &PanelModalController::closed, rows_.get(), &OverlayListPresenter::modalDidClose);
    connect(list_, &OverlayListView::rowTapped, this, &ContentView::handleRowTap);
    connect(list_, &OverlayListView::rowRightPressed, rows_.get(), &OverlayListPresenter::selectForContextMenu);
    connect(list_, &OverlayListView::contextMenuRequested, this,
            [this](int, const ItemPtr& item, const QPoint& globalPos) { itemContextMenu(item)->popup(globalPos); });
    connect(&search_->tagCompletion(), &OverlayTagCompletion::placementNeeded, this,
            &ContentView::placeFloatingChildren);
    connect(list_, &OverlayListView::tagToggleRequested, search_.get(), &OverlaySearch::toggleTag);
    // Setting the filter is followed by an explicit applyFilters(), which brings the list in line
    // with it.
    connect(empty_, &EmptyStateView::showAllTypesRequested, this, [this] {
        viewModel_->setActiveFilter(OverlayFilter::all);
        viewModel_->applyFilters();
    });

    // The defaults report every key that changes, so keys the overlay does not use are dropped
    // first. The appearance is compared with the last value seen, since the handler runs for the
    // other overlay keys too: if appearanceRaw_ is 1 and some other setting changes, the value
    // read is still 1 and applyAppearance() is not called.
    connect(&settings_.defaults(), &platform::UserDefaults::valueChanged, this, [this](const QString& key) {
        if (!OverlaySettings::keys().contains(key))
            return;
        if (const qint64 appearance = settings_.appearanceRaw(); appearance != appearanceRaw_) {
            appearanceRaw_ = appearance;
            d_.applyAppearance();
        }
        // The presenter takes in the changed settings before refreshAll() asks it to show its rows
        // again.
        rows_->settingsDidChange();
        refreshAll();
    });
}

bool ContentView::panelModalIsOpen() const
{
    return modal_->isOpen();
}

// --- Showing --------------------------------------------------------------------------------------

void ContentView::handleOverlayDidShow(const OverlayShowing& showing)
{
    // What the previous showing left behind is cleared first: the committer starts a new showing,
    // the sheets are told of it, and an open picker or card is dismissed before the list beneath
    // it is reset.
    committer_->beginShowing();
    sheets_->overlayDidShow(settings_.defaults());
    modal_->dismiss();

    // The resets below run the filters once, and not at all when the list they would produce is
    // the one already shown (the overlay reopened on an unchanged History).
    {
        // The batch lasts until the closing brace, so every reset that can touch the filters has
        // to stay inside this block. One moved below it could cause a second filter run.
        const ClipboardViewModel::UpdateBatch batch(*viewModel_);
        viewModel_->captureFrontmostContext(showing.frontmostApp, showing.frontmostIcon);
        OverlayShowingReset::resetViewModel(*viewModel_, settings_);
        rows_->beginShowing(showing.reversed);
        regions_->resetForShowing();
        search_->resetForShowing();
    }

    // The selection waits until the batch has ended, because only then do the filtered items
    // belong to this showing. Inside the block it could pick a row from the previous list.
    rows_->selectNewestForShowing();
    refreshAll();
    qCInfo(lcContentView, "overlay shown: rows=%d reversed=%s", rows_->displayRows().count(),
           showing.reversed ? "yes" : "no");
    // Scrolling back comes after refreshAll(), so it applies to the rows now in the list.
    list_->resetScrollPosition();
    // The field takes the focus only if the search region is showing; otherwise it is told to give
    // it up.
    search_->setFocused(search_->isVisible());
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lists are switched on before refreshAll(), so the refresh reads them in their shown
    // state. This applies to a borrowed view model as well as to the view's own.
    viewModel_->setListsShown(true);
    keyboard_->install();
    refreshAll();
    search_->setFocused(search_->isVisible());
}

void ContentView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    viewModel_->setListsShown(false);
}

bool ContentView::event(QEvent* event)
{
    // The Ctrl release may go to the window that took the keyboard (a sheet): the badges go with
    // the keyboard.
    if (event->type() == QEvent::WindowDeactivate)
        rows_->setBadgesArmed(false);
    // The search row, its symbols and the dividers are drawn in the theme's colours.
    else if (event->type() == ThemedContainer::themeChangeEvent())
        regions_->refresh();
    // Neither event is consumed above; both go on to QWidget for its normal handling.
    return QWidget::event(event);
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloatingChildren();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // The header can change its size or position while the view keeps its own, for example when
    // the banner above it appears, and resizeEvent() would not notice that. The event is only
    // observed here and still reaches the header.
    if (watched == header_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeFloatingChildren();
    return QWidget::eventFilter(watched, event);
}

// QRect::bottom() is the last row inside the rectangle, hence the extra 1. A divider 1 high at y
// 80 has its bottom at 80, so the card is placed at 85 and rows 81 to 84 stay free.
void ContentView::placeFloatingChildren()
{
    // The completer's card: 4 below the header's divider.
    search_->tagCompletion().place(headerDivider_->geometry().bottom() + 1 + 4);
    // The layer covers the whole view and is raised above its siblings, so that what it holds is
    // drawn over the list and the header.
    floating_->setGeometry(rect());
    floating_->raise();
}

void ContentView::contextMenuEvent(QContextMenuEvent* event)
{
    // The header is a direct child, so its geometry and the event's position share this view's
    // coordinates. Requests outside the header are ignored here; the rows' menus come through the
    // list's own signal.
    if (header_->geometry().contains(event->pos()))
        menus_->showMoreMenu(event->globalPos());
}

void ContentView::refreshAll()
{
    regions_->refresh();
    rows_->refresh();
    overlayFooter_->refresh();
}

void ContentView::toggleAllChrome()
{
    regions_->toggleAll();
    refreshAll();
}

// --- Commits --------------------------------------------------------------------------------------

void ContentView::handleOverlayEnter(Flags flags)
{
    // Both the selection and the single selected item are passed, and the committer decides what
    // to do with them.
    committer_->commitSelection(rows_->selection(), rows_->selectedItem(), flags);
}

void ContentView::commitSingleItem(const ItemPtr& item)
{
    committer_->commitItem(item);
}

// --- Mouse ----------------------------------------------------------------------------------------

void ContentView::handleRowTap(int globalIndex, const ItemPtr& item, Qt::KeyboardModifiers modifiers)
{
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool plain = !command && !shift;
    bool commit = false;
    // A Ctrl or Shift click wipes the remembered tap, so a plain click, a Ctrl click and another
    // plain click on one row do not add up to a double click.
    if (!plain) {
        plainTaps_.forget();
    } else if (settings_.singleClickToPaste()) {
        // Forgetting here means that a click made in this mode cannot count as the first half of a
        // double click once the setting is turned off.
        plainTaps_.forget();
        commit = true;
    } else {
        // With an interval of 400 ms, a first tap at 1000 gives false and leads to the quiet copy;
        // a second on the same item at 1300 gives true and commits. Items are told apart by id,
        // not by row, so a list that shifts between the clicks does not pair two different items.
        commit = plainTaps_.registerPlainTap(item->id(), d_.uptimeMs(), d_.doubleClickInterval());
    }
    // The selection is updated before the commit, so it already reflects this click when the item
    // is pasted.
    rows_->tap(globalIndex, item, command, shift);
    // The commit takes the clicked item itself rather than the selection. Clicks with Ctrl or
    // Shift go no further than the selection change and neither paste nor copy.
    if (commit)
        commitSingleItem(item);
    else if (plain)
        // After the click has been handled, as a copy made while the press is delivered could
        // race the row's repaint.
        QTimer::singleShot(0, this, [this, item] { committer_->quietCopy(item); });
}

ItemContextMenu* ContentView::itemContextMenu(const ItemPtr& item)
{
    return menus_->itemContextMenu(item, rows_->selection());
}

// --- Toasts ---------------------------------------------------------------------------------------

void ContentView::showNotice(const QString& text, bool failed)
{
    // While the overlay is up, an ordinary notice goes to the panel; with the overlay hidden, or
    // on a failure, presentFeedback() gets it together with the failed flag.
    if (isVisible() && !failed)
        showPanelToast(text);
    else
        d_.presentFeedback(text, failed);
}

const std::optional<QString>& ContentView::panelToast() const
{
    return toast_->text();
}

void ContentView::showPanelToast(const QString& text)
{
    toast_->show(text);
}

// --- Height ---------------------------------------------------------------------------------------

QLineEdit* ContentView::searchField() const
{
    return header_->searchField();
}

QWidget* ContentView::header() const
{
    return header_;
}

OverlayDragRegion* ContentView::dragRegion() const
{
    return header_->dragRegion();
}

// isHidden() reports the banner's own state, whereas isVisible() would also be false while the
// overlay itself is hidden, and the banner would then drop out of a height measured before
// showing.
OverlayContentHeights ContentView::contentHeights() const
{
    // The banner is chrome: it stays whatever the list holds.
    const double banner = banner_->isHidden() ? 0 : banner_->heightForWidth(width());
    const double header = banner + header_->sizeHint().height();
    // A hidden toolbar counts as 0, so the window is not asked to leave room for it.
    const double footer = regions_->isToolbarVisible() ? footer_->sizeHint().height() : 0;
    const double content = viewModel_->filteredItems().empty() ? empty_->sizeHint().height() : list_->contentHeight();
    // The first value is the full height and the second the chrome alone. With no banner, a header
    // of 80, a footer of 40 and a list of 300, the result is 420 and 120.
    return {header + footer + content, header + footer};
}

void ContentView::postContentFitHeight()
{
    const bool toolbar = regions_->isToolbarVisible();
    const std::optional<OverlayContentHeights::Fit> fit =
        contentHeights().fit(toolbar, !viewModel_->filteredItems().empty());
    // The comparison is with the last request, not with the window's present height, so a window
    // resized since then is not pulled back until the fit itself changes. No fit means nothing to
    // ask for, and lastFit_ keeps its value.
    if (!fit || fit == lastFit_)
        return;
    // The fit is stored before the call because the window may resize this view in response, and a
    // nested call with the same fit then stops at the check above.
    lastFit_ = fit;
    window_.fitContentHeight(*fit);
}
