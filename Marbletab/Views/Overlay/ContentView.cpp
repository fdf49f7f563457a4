#include "Marbletab/Views/Overlay/ContentView.h"

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/EmptyStateView.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Overlay/OverlayHeader.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"
#include "Marbletab/Views/Overlay/OverlayCommands.h"
#include "Marbletab/Views/Overlay/OverlayCommitter.h"
#include "Marbletab/Views/Overlay/OverlayFooter.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlayMenus.h"
#include "Marbletab/Views/Overlay/OverlayRoom.h"
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Marbletab/Views/Overlay/OverlayToast.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/PanelModalController.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace Modifier = chordwell::Modifier;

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

ContentView::ContentView(OverlayWindowPort& window, ClipboardViewModel* viewModel, platform::UserDefaults& defaults,
                         Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , window_(window)
    , ownViewModel_(viewModel ? nullptr : [this] {
        // The delete notice names the undo shortcut as the user bound it.
        ClipboardViewModel::Dependencies live = ClipboardViewModel::Dependencies::live();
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
                                          d_.isCommandHeld},
                                      this))
    , committer_(std::make_unique<OverlayCommitter>(*viewModel_, settings_, window,
                                                    OverlayCommitter::Dependencies{d_.presentFeedback, d_.recordPaste},
                                                    nullptr))
{
    setMinimumSize(320, 120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    buildHeader();
    column->addWidget(header_);
    headerDivider_ = divider(this);
    column->addWidget(headerDivider_);

    listModel_ = new OverlayListModel(this);
    list_ = new OverlayListView(std::move(d_.rowServices), this);
    list_->setModel(listModel_);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setAccessibleName(QStringLiteral("Clipboard history"));
    empty_ = new EmptyStateView(this);
    column->addWidget(list_, 1);
    column->addWidget(empty_, 1, Qt::AlignTop);

    footerDivider_ = divider(this);
    column->addWidget(footerDivider_);
    footer_ = new FooterView(this);
    column->addWidget(footer_);

    tags_ = std::make_unique<OverlayTagCompletion>(searchText_, *header_, *viewModel_, *this);
    floating_ = new PanelFloatingLayer(*modal_, this);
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
    observe();
    // A view model of its own lists for this view alone, which is built hidden.
    if (ownViewModel_)
        ownViewModel_->setListsShown(false);
    refreshAll();
}

ContentView::~ContentView()
{
    keyboard_->remove();
    // The snippets sheet closes while everything that hears the view model's flag go down lives.
    sheets_.reset();
}

// --- Building -------------------------------------------------------------------------------------

void ContentView::buildHeader()
{
    header_ = new OverlayHeader(window_, this);
    connect(header_, &OverlayHeader::queryEdited, this, &ContentView::applySearchQuery);
    connect(header_, &OverlayHeader::clearRequested, this, [this] { applySearchQuery(QString()); });
    connect(header_, &OverlayHeader::searchRevealRequested, this, &ContentView::revealSearch);
    connect(header_, &OverlayHeader::filterRequested, this, &ContentView::selectFilter);
    SurfaceSwitchView* surfaces = header_->surfaces();
    connect(surfaces, &SurfaceSwitchView::historyRequested, this, [this] { viewModel_->setReservoir(nullptr); });
    connect(surfaces, &SurfaceSwitchView::groupRequested, this,
            [this](const std::shared_ptr<ClipboardCollection>& group) { viewModel_->setReservoir(group); });
    connect(surfaces, &SurfaceSwitchView::smartListRequested, this,
            [this](const std::shared_ptr<SmartList>& list) { viewModel_->setSmartList(list); });
    connect(surfaces, &SurfaceSwitchView::groupPickerRequested, modal_, &PanelModalController::openGroupsPicker);
    connect(surfaces, &SurfaceSwitchView::listPickerRequested, modal_, &PanelModalController::openListsPicker);
}

void ContentView::observe()
{
    connect(&window_, &OverlayWindowPort::overlayDidShow, this, &ContentView::handleOverlayDidShow);
    connect(&window_, &OverlayWindowPort::previewDidMove, this, [this](int index) {
        if (!displayRows().contains(index))
            return;
        selection_.selectedIndex = index;
        selectionDidMove(index);
    });
    connect(&window_, &OverlayWindowPort::liveResizeChanged, list_, &OverlayListView::setLiveResizing);

    connect(viewModel_, &ClipboardViewModel::filteredItemsChanged, this, &ContentView::filteredItemsDidChange);
    connect(viewModel_, &ClipboardViewModel::privacyModeChanged, this, [this] { overlayFooter_->refresh(); });
    connect(viewModel_, &ClipboardViewModel::notificationUndelivered, this,
            [this](const QString& text) { showNotice(text); });
    connect(viewModel_, &ClipboardViewModel::surfaceChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::collectionsChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::smartListsChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::activeFilterChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::sortModeChanged, this, [this] { overlayFooter_->refresh(); });
    floating_->setSplitCardFactory([this](const ItemPtr& item, std::function<void()> dismiss) {
        return sheets_->makeSplitCard(item, std::move(dismiss));
    });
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
    connect(modal_, &PanelModalController::closed, this, [this](bool armed) {
        badgesArmed_ = armed;
        refreshRowContext();
    });
    connect(list_, &OverlayListView::rowTapped, this, &ContentView::handleRowTap);
    connect(list_, &OverlayListView::rowRightPressed, this, &ContentView::selectForContextMenu);
    connect(list_, &OverlayListView::contextMenuRequested, this,
            [this](int, const ItemPtr& item, const QPoint& globalPos) { itemContextMenu(item)->popup(globalPos); });
    connect(tags_.get(), &OverlayTagCompletion::completionAccepted, this, &ContentView::acceptCompletion);
    connect(tags_.get(), &OverlayTagCompletion::placementNeeded, this, &ContentView::placeFloatingChildren);
    connect(list_, &OverlayListView::contentHeightChanged, this, &ContentView::postContentFitHeight);
    connect(list_, &OverlayListView::tagToggleRequested, this, [this](const QString& tag) {
        searchTransientlyRevealed_ = true;
        applySearchQuery(ClipboardViewModel::toggleTagToken(tag, searchText_));
        refreshChrome();
    });
    connect(empty_, &EmptyStateView::showAllTypesRequested, this, [this] {
        viewModel_->setActiveFilter(OverlayFilter::all);
        viewModel_->applyFilters();
    });

    connect(&settings_.defaults(), &platform::UserDefaults::valueChanged, this, [this](const QString& key) {
        if (!OverlaySettings::keys().contains(key))
            return;
        if (const qint64 appearance = settings_.appearanceRaw(); appearance != appearanceRaw_) {
            appearanceRaw_ = appearance;
            d_.applyAppearance();
        }
        refreshAll();
    });
}

// --- Derived state --------------------------------------------------------------------------------

bool ContentView::listReversed() const
{
    return overlayReversed_ && viewModel_->searchSections().empty();
}

OverlaySelection::Rows ContentView::displayRows() const
{
    return {viewModel_->filteredItems(), listReversed()};
}

ContentView::ItemPtr ContentView::selectedItem() const
{
    const OverlaySelection::Rows rows = displayRows();
    return rows.contains(selection_.selectedIndex) ? rows.at(selection_.selectedIndex) : nullptr;
}

bool ContentView::searchIsVisible() const
{
    return searchTransientlyRevealed_ || settings_.isChromeVisible(OverlaySettings::Chrome::search);
}

bool ContentView::filterBarIsVisible() const
{
    return filterTransientlyRevealed_ || settings_.isChromeVisible(OverlaySettings::Chrome::filterBar);
}

bool ContentView::isToolbarVisible() const
{
    return settings_.isChromeVisible(OverlaySettings::Chrome::toolbar);
}

bool ContentView::panelModalIsOpen() const
{
    return modal_->isOpen();
}

// --- Showing --------------------------------------------------------------------------------------

void ContentView::handleOverlayDidShow(const OverlayShowing& showing)
{
    committer_->beginShowing();
    sheets_->overlayDidShow(settings_.defaults());
    modal_->dismiss();

    // The resets below run the filters once, and not at all when the list they would produce is
    // the one already shown (the overlay reopened on an unchanged History).
    {
        const ClipboardViewModel::UpdateBatch batch(*viewModel_);
        viewModel_->captureFrontmostContext(showing.frontmostApp, showing.frontmostIcon);

        using Kind = ClipboardViewModel::PersistedSurfaceKind;
        const ClipboardViewModel::PersistedSurface stored = viewModel_->persistedSurface();
        const bool sticky = stored.kind == Kind::history ? settings_.stickyHistory()
                            : stored.kind == Kind::smartList ? settings_.stickyLists()
                                                              : settings_.stickySaved();
        if (sticky && stored.kind == Kind::smartList)
            viewModel_->restoreSmartList(stored.smartList);
        else if (sticky && stored.kind != Kind::history)
            viewModel_->restoreSurface(stored.collection);
        else
            viewModel_->resetSurfaceToHistory();

        if (settings_.resetChromeOnReopen())
            settings_.setChromeOverride(0);
        const bool filterBarShown = OverlaySettings::isChromeVisible(
            settings_.chromeOverride(), settings_.showSetting(OverlaySettings::Chrome::filterBar));
        if (!(settings_.rememberOverlayFilter() && filterBarShown))
            viewModel_->setActiveFilter(OverlayFilter::all);
        viewModel_->setSortMode(SortMode::recency);

        overlayReversed_ = showing.reversed;
        selection_.clearMultiSelection();
        searchTransientlyRevealed_ = false;
        filterTransientlyRevealed_ = false;
        tags_->queryChanged();
        // The query is cleared before the list is filtered and the first row chosen, so every
        // showing starts on the newest item of the whole list.
        searchText_.clear();
        header_->setQuery(QString());
        viewModel_->search(QString());
    }

    const OverlaySelection::Rows rows = displayRows();
    selection_.selectedIndex = overlayReversed_ ? std::max(rows.count() - 1, 0) : 0;
    selection_.follow(rows);

    list_->setOverlayReversed(overlayReversed_);
    list_->rowStates().overlayDidShow();
    refreshAll();
    qCInfo(lcContentView, "overlay shown: rows=%d reversed=%s", rows.count(), overlayReversed_ ? "yes" : "no");
    list_->resetScrollPosition();
    setSearchFocused(searchIsVisible());
}

void ContentView::applySearchQuery(const QString& query)
{
    if (query == searchText_)
        return;
    searchText_ = query;
    header_->setQuery(query);
    // The list the query leaves starts on its first row, whichever item was selected before.
    selectFirstRow_ = true;
    viewModel_->search(query);
    tags_->queryChanged();
    tags_->refreshCompleter();
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewModel_->setListsShown(true);
    keyboard_->install();
    refreshAll();
    setSearchFocused(searchIsVisible());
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
        setBadgesArmed(false);
    // The search row, its symbols and the dividers are drawn in the theme's colours.
    else if (event->type() == ThemedContainer::themeChangeEvent())
        refreshChrome();
    return QWidget::event(event);
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloatingChildren();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeFloatingChildren();
    return QWidget::eventFilter(watched, event);
}

void ContentView::placeFloatingChildren()
{
    // The completer's card: 4 below the header's divider.
    tags_->place(headerDivider_->geometry().bottom() + 1 + 4);
    floating_->setGeometry(rect());
    floating_->raise();
}

void ContentView::contextMenuEvent(QContextMenuEvent* event)
{
    if (header_->geometry().contains(event->pos()))
        menus_->showMoreMenu(event->globalPos());
}

// --- Refreshing -----------------------------------------------------------------------------------

void ContentView::refreshAll()
{
    refreshChrome();
    refreshList();
    overlayFooter_->refresh();
}

void ContentView::refreshChrome()
{
    const Theme& theme = ThemedContainer::theme(this);
    floating_->setPickerModels(PanelPickerModel::groups(viewModel_->savedGroup(), viewModel_->namedGroups())
                                   .withFooterEnabled(bool(d_.showGroupManagement)),
                               PanelPickerModel::lists(viewModel_->smartLists(), viewModel_->frontmostAppContext())
                                   .withFooterEnabled(bool(d_.presentSmartListManagement)));
    const bool search = searchIsVisible();
    if (searchWasVisible_ && !search) {
        // Hidden, the field gives up its query and the keyboard: typing would go on unseen.
        applySearchQuery(QString());
        list_->setFocus(Qt::OtherFocusReason);
    }
    searchWasVisible_ = search;
    header_->render({settings_.isChromeVisible(OverlaySettings::Chrome::tabs),
                     SurfaceSwitcherModel::make(SurfaceSwitcherModel::Inputs::from(*viewModel_, settings_.defaults())),
                     search, !searchText_.isEmpty(), filterBarIsVisible(), viewModel_->activeFilter()});
    const bool toolbar = isToolbarVisible();
    footerDivider_->setVisible(toolbar);
    footer_->setVisible(toolbar);
    for (QWidget* line : {headerDivider_, footerDivider_}) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, theme.hairline.resolved());
        line->setPalette(palette);
    }
    postContentFitHeight();
}

void ContentView::refreshList()
{
    const ItemList& filtered = viewModel_->filteredItems();
    const bool empty = filtered.empty();
    const ListSource source{viewModel_->publication(), listReversed()};
    if (source != listSource_) {
        // A list edited in place since the one shown changes by rows; anything else starts over.
        const ListEdit* edit = viewModel_->listEdit();
        if (edit && listSource_ && listSource_->reversed == source.reversed
            && listSource_->publication + 1 == source.publication
            && listModel_->showsFlatList(viewModel_->sharedFilteredItems()))
            listModel_->applyEdit(*edit);
        else
            listModel_->setContent(viewModel_->sharedFilteredItems(), viewModel_->sharedSearchSections(),
                                   source.reversed);
        listSource_ = source;
    }
    list_->setVisible(!empty);
    empty_->setVisible(empty);
    if (empty)
        empty_->setModel(EmptyStateModel::make(
            viewModel_->isSearchActive(), viewModel_->activeFilter(),
            OverlayRoom::current(viewModel_->selectedCollection(), viewModel_->selectedSmartList())));
    refreshRowContext();
    postContentFitHeight();
}

void ContentView::refreshRowContext()
{
    OverlayRowContext context;
    context.multiSelection = selection_.multiSelection;
    context.selectedIndex = selection_.selectedIndex;
    context.panelDensity = settings_.panelDensityRaw();
    context.activeTags = OverlayRowBuilder::activeTags(searchText_);
    context.singleClickToPaste = settings_.singleClickToPaste();
    context.alwaysShowRowNumbers = settings_.alwaysShowRowNumbers();
    context.badgesArmed = badgesArmed_;
    context.rowNumberBadgeStyle = settings_.rowNumberBadgeStyleRaw();
    context.listReversed = listReversed();
    listModel_->setRowContext(context);
}

void ContentView::filteredItemsDidChange()
{
    const OverlaySelection::Rows rows = displayRows();
    std::optional<int> scrollTo;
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
    refreshList();
    overlayFooter_->refresh();
    if (scrollTo)
        requestScroll(*scrollTo);
}

void ContentView::selectionDidMove(std::optional<int> scrollTo)
{
    selection_.follow(displayRows());
    refreshRowContext();
    if (scrollTo)
        requestScroll(*scrollTo);
}

void ContentView::requestScroll(int globalIndex)
{
    if (!displayRows().contains(globalIndex))
        return;
    list_->setScrollTarget(listModel_->rowIDForGlobalIndex(globalIndex));
}

void ContentView::setSearchFocused(bool focused)
{
    if (focused)
        header_->focusSearch();
    else if (header_->releaseSearchFocus())
        setFocus(Qt::OtherFocusReason);
    tags_->refreshCompleter();
}

// --- Commands on the view's state -----------------------------------------------------------------

void ContentView::moveSelection(bool up, bool extend)
{
    selectionDidMove(selection_.move(displayRows(), up, extend));
}

void ContentView::jumpSelection(bool toTop)
{
    selectionDidMove(selection_.jump(displayRows(), toTop));
}

void ContentView::toggleSelectAll()
{
    selection_.toggleSelectAll(displayRows());
    refreshRowContext();
}

void ContentView::selectFilter(OverlayFilter filter)
{
    viewModel_->setActiveFilter(filter);
    viewModel_->applyFilters();
    if (!settings_.isChromeVisible(OverlaySettings::Chrome::filterBar))
        filterTransientlyRevealed_ = true;
    refreshChrome();
}

void ContentView::deleteSelectedItems()
{
    ItemList targets;
    if (!selection_.multiSelection.isEmpty())
        targets = selection_.selectedItems(viewModel_->filteredItems());
    else if (ItemPtr item = selectedItem())
        targets.push_back(item);
    if (targets.empty())
        return;
    viewModel_->deleteItems(targets);
    selection_.multiSelection.clear();
    refreshRowContext();
}

void ContentView::toggleAllChrome()
{
    using C = OverlaySettings::Chrome;
    bool anyVisible = false;
    for (C element : {C::tabs, C::search, C::filterBar, C::toolbar})
        anyVisible = anyVisible || settings_.isChromeVisible(element);
    searchTransientlyRevealed_ = false;
    filterTransientlyRevealed_ = false;
    settings_.setChromeOverride(anyVisible ? 1 : 2);
    refreshAll();
}

void ContentView::typeAhead(const QString& text)
{
    searchTransientlyRevealed_ = true;
    applySearchQuery(searchText_ + text);
    refreshChrome();
    setSearchFocused(true);
}

void ContentView::revealSearch()
{
    searchTransientlyRevealed_ = true;
    refreshChrome();
    setSearchFocused(true);
}

void ContentView::setBadgesArmed(bool held)
{
    if (panelModalIsOpen() || badgesArmed_ == held)
        return;
    badgesArmed_ = held;
    refreshRowContext();
}

// --- Commits --------------------------------------------------------------------------------------

ContentView::ItemList ContentView::actionTargets() const
{
    if (!selection_.multiSelection.isEmpty())
        return selection_.selectedItems(viewModel_->filteredItems());
    if (ItemPtr item = selectedItem())
        return {item};
    return {};
}

void ContentView::handleOverlayEnter(Flags flags)
{
    committer_->commitSelection(selection_, selectedItem(), flags);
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
    if (!plain) {
        plainTaps_.forget();
    } else if (settings_.singleClickToPaste()) {
        plainTaps_.forget();
        commit = true;
    } else {
        commit = plainTaps_.registerPlainTap(item->id(), d_.uptimeMs(), d_.doubleClickInterval());
    }
    selection_.tap(displayRows(), globalIndex, item->id(), command, shift);
    selection_.follow(displayRows());
    refreshRowContext();
    if (commit)
        commitSingleItem(item);
    else if (plain)
        // After the click has been handled, as a copy made while the press is delivered could
        // race the row's repaint.
        QTimer::singleShot(0, this, [this, item] { committer_->quietCopy(item); });
}

// --- Row context menu -----------------------------------------------------------------------------

void ContentView::selectForContextMenu(int globalIndex, const ItemPtr& item)
{
    if (!ItemContextMenuModel::rightPressSelectsRow(item->id(), selection_.multiSelection))
        return;
    selection_.clearMultiSelection();
    selection_.selectedIndex = globalIndex;
    selectionDidMove(std::nullopt);
}

ItemContextMenu* ContentView::itemContextMenu(const ItemPtr& item)
{
    return menus_->itemContextMenu(item, selection_);
}

// --- Tags -----------------------------------------------------------------------------------------

void ContentView::acceptCompletion(const QString& tag)
{
    searchTransientlyRevealed_ = true;
    applySearchQuery(ClipboardViewModel::applyCompletion(searchText_, tag));
    refreshChrome();
}

// --- Toasts ---------------------------------------------------------------------------------------

void ContentView::showNotice(const QString& text, bool failed)
{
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

OverlayContentHeights ContentView::contentHeights() const
{
    const double header = header_->sizeHint().height();
    const double footer = isToolbarVisible() ? footer_->sizeHint().height() : 0;
    const double content = viewModel_->filteredItems().empty() ? empty_->sizeHint().height() : list_->contentHeight();
    return {header + footer + content, header + footer};
}

void ContentView::postContentFitHeight()
{
    const std::optional<OverlayContentHeights::Fit> fit =
        contentHeights().fit(isToolbarVisible(), !viewModel_->filteredItems().empty());
    if (!fit || fit == lastFit_)
        return;
    lastFit_ = fit;
    window_.fitContentHeight(*fit);
}
