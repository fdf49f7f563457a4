#include "Marbletab/Views/Overlay/ContentView.h"

#include "Chordwell/ShortcutStore.h"
#include "Lanternpage/Integration/LanternpageCommands.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/Utilities/NotificationCenter.h"
#include "Marbletab/Utilities/NotificationNames.h"
#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/ActionBarView.h"
#include "Marbletab/Views/Overlay/CountDetailCard.h"
#include "Marbletab/Views/Overlay/DiskUsageEstimator.h"
#include "Marbletab/Views/Overlay/EmptyStateView.h"
#include "Marbletab/Views/Overlay/FilterSegment.h"
#include "Marbletab/Views/Overlay/FooterCounters.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Overlay/OverlayController.h"
#include "Marbletab/Views/Overlay/OverlayDragRegion.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlayRoom.h"
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/PanelModalController.h"
#include "Marbletab/Views/Overlay/PanelToastPill.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"
#include "Marbletab/Views/Overlay/TagCompleterView.h"
#include "Marbletab/Views/Sheets/AddTagSheet.h"
#include "Marbletab/Views/Library/GroupManagementPresenter.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Sheets/EditItemSheet.h"
#include "Marbletab/Views/Sheets/SplitIntoQueuePopover.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Modifier = chordwell::Modifier;

TOVAN_LOGGING_CATEGORY(lcContentView, "ContentView")

namespace {

// A text writer's answer as a write's.
ClipboardManager::WriteResult writtenOrRefused(bool written)
{
    return written ? ClipboardManager::WriteResult::written : ClipboardManager::WriteResult::refused;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

// Runs an entry of the shell when it is there.
template <typename... Parameters, typename... Arguments>
void callIfSet(const std::function<void(Parameters...)>& entry, Arguments&&... arguments)
{
    if (entry)
        entry(std::forward<Arguments>(arguments)...);
}

QString saveToastMessage(bool saved, int count)
{
    if (count <= 0)
        return {};
    const QString place = saved ? QStringLiteral("Saved") : QStringLiteral("History");
    if (count == 1)
        return QStringLiteral("Moved to ") + place;
    return QString::number(count) + QStringLiteral(" items moved to ") + place;
}

} // namespace

ContentView::Dependencies ContentView::Dependencies::live()
{
    // The application shell's entries (shortcut engine, windows, updates, restart, quit) are
    // filled in by the shell that builds the overlay; until then they stay empty.
    Dependencies d;
    d.engineAction = [](const chordwell::KeyEventValue&) -> std::optional<TovanShortcutAction> { return std::nullopt; };
    d.shortcut = [](TovanShortcutAction action) {
        return chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action);
    };
    d.presentFeedback = [](const QString& message, bool isFailure) {
        PasteFeedbackPresenter::shared().show(message, isFailure);
    };
    d.isCommandHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    d.isPasteQueueActive = [] { return PasteQueueManager::shared().isActive(); };
    d.recordPaste = [] { AnalyticsManager::shared().recordPaste(); };
    d.applyAppearance = &AppearanceManager::apply;
    return d;
}

qint64 ContentView::Dependencies::liveUptimeMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ContentView::Dependencies::liveDoubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool ContentView::Dependencies::liveOptionHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

ContentView::ContentView(OverlayController& overlay, ClipboardViewModel* viewModel, platform::UserDefaults& defaults,
                         Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , overlay_(overlay)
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
                                          [&overlay](bool presented, bool refit) {
                                              overlay.setOverlayModalPresented(presented, refit);
                                          },
                                          d_.isCommandHeld},
                                      this))
    , toastTimer_(new QTimer(this))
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
    buildFooter();
    column->addWidget(footer_);

    completerView_ = new TagCompleterView(this);
    completerView_->hide();
    floating_ = new PanelFloatingLayer(*modal_, this);
    // The strip and the completer follow the header; the completer follows the field's focus.
    header_->installEventFilter(this);
    searchField_->installEventFilter(this);
    toastTimer_->setSingleShot(true);
    connect(toastTimer_, &QTimer::timeout, this, [this] {
        panelToast_.reset();
        refreshToast();
    });

    bindKeyboard();
    observe();
    // A view model of its own lists for this view alone, which is built hidden.
    if (ownViewModel_)
        ownViewModel_->setListsShown(false);
    refreshAll();
}

ContentView::~ContentView()
{
    keyboard_->remove();
    // Closed while this view can still hear the view model's flag go down.
    delete snippetsSheet_.data();
}

// --- Building -------------------------------------------------------------------------------------

void ContentView::buildHeader()
{
    header_ = new QWidget(this);
    auto* layout = new QVBoxLayout(header_);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // The strip lies over the header's top margin, outside the layout.
    dragRegion_ = new OverlayDragRegion(
        [this](QWidget* source, const QMouseEvent& press) { overlay_.beginOverlayDrag(source, press); }, header_);

    surfaces_ = new SurfaceSwitchView(header_);
    layout->addWidget(surfaces_);
    connect(surfaces_, &SurfaceSwitchView::historyRequested, this, [this] { viewModel_->setReservoir(nullptr); });
    connect(surfaces_, &SurfaceSwitchView::groupRequested, this,
            [this](const std::shared_ptr<ClipboardCollection>& group) { viewModel_->setReservoir(group); });
    connect(surfaces_, &SurfaceSwitchView::smartListRequested, this,
            [this](const std::shared_ptr<SmartList>& list) { viewModel_->setSmartList(list); });
    connect(surfaces_, &SurfaceSwitchView::groupPickerRequested, modal_, &PanelModalController::openGroupsPicker);
    connect(surfaces_, &SurfaceSwitchView::listPickerRequested, modal_, &PanelModalController::openListsPicker);

    searchButton_ = new QToolButton(header_);
    searchButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    searchButton_->setObjectName(QStringLiteral("overlay.revealSearch"));
    searchButton_->setText(QStringLiteral("Search clips…"));
    searchButton_->setToolTip(
        QStringLiteral("Search your clips. You can also start typing, press /, or use the search shortcut."));
    searchButton_->setFixedHeight(32);
    searchButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchButton_->setFocusPolicy(Qt::NoFocus);
    connect(searchButton_, &QToolButton::clicked, this, &ContentView::revealSearch);
    layout->addWidget(searchButton_);

    searchRow_ = new QWidget(header_);
    searchRow_->setObjectName(QStringLiteral("searchRow"));
    auto* row = new QHBoxLayout(searchRow_);
    row->setContentsMargins(8, 8, 8, 8);
    auto* glass = new QLabel(searchRow_);
    glass->setObjectName(QStringLiteral("magnifier"));
    row->addWidget(glass);
    searchField_ = new QLineEdit(searchRow_);
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(QStringLiteral("Search everywhere (Press / to focus)"));
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    connect(searchField_, &QLineEdit::textEdited, this, &ContentView::applySearchQuery);
    row->addWidget(searchField_, 1);
    clearButton_ = new QToolButton(searchRow_);
    clearButton_->setAutoRaise(true);
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setAccessibleName(QStringLiteral("Clear search"));
    clearButton_->setToolTip(clearButton_->accessibleName());
    clearButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(clearButton_, &QToolButton::clicked, this, [this] { applySearchQuery(QString()); });
    row->addWidget(clearButton_);
    layout->addWidget(searchRow_);

    filterBar_ = new QWidget(header_);
    auto* filters = new QHBoxLayout(filterBar_);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(6);
    filters->addStretch();
    for (OverlayFilter filter : allOverlayFilters) {
        auto* segment = new FilterSegment(filter, filterBar_);
        connect(segment, &FilterSegment::filterRequested, this, &ContentView::selectFilter);
        filters->addWidget(segment);
        segments_.push_back(segment);
    }
    filters->addStretch();
    layout->addWidget(filterBar_);
}

void ContentView::buildFooter()
{
    footer_ = new FooterView(this);
    actionBar_ = new ActionBarView;
    footer_->setActionBar(actionBar_);
    connect(footer_, &FooterView::chromeMenuRequested, this, &ContentView::showChromeMenu);
    connect(footer_, &FooterView::countHoverChanged, this, &ContentView::setCountCardShown);
    connect(actionBar_, &ActionBarView::moreRequested, this, &ContentView::showChromeMenu);
    connect(actionBar_, &ActionBarView::triggered, this, [this](ActionBarModel::Control control) {
        using C = ActionBarModel::Control;
        switch (control) {
        case C::keepOpen: toggleKeepOpen(); break;
        case C::singleClick: toggleSingleClick(); break;
        case C::sort: toggleSortMode(); break;
        case C::snippets: handleFooterToggle(FooterToggle::snippets); break;
        case C::privacy: handleFooterToggle(FooterToggle::privacy); break;
        case C::settings: callIfSet(d_.openSettings); break;
        case C::more: break;
        }
    });
}

void ContentView::bindKeyboard()
{
    KeyboardNavigationModifier::Callbacks c;
    c.onUpArrow = [this](Flags flags) { moveSelection(true, flags & Modifier::shift); };
    c.onDownArrow = [this](Flags flags) { moveSelection(false, flags & Modifier::shift); };
    c.onHome = [this] { jumpSelection(true); };
    c.onEnd = [this] { jumpSelection(false); };
    c.onEnter = [this](Flags flags) { handleOverlayEnter(flags); };
    c.onSlash = [this] { revealSearch(); };
    c.onEscape = [this] { overlay_.closeOverlay(); };
    c.onSpace = [this] {
        const OverlaySelection::Rows rows = displayRows();
        if (rows.count() == 0)
            return;
        QList<ItemPtr> items;
        items.reserve(rows.count());
        for (int i = 0; i < rows.count(); ++i)
            items.push_back(rows.at(i));
        overlay_.showQuickLook(selection_.selectedIndex, items);
    };
    c.onSelectFilter = [this](OverlayFilter filter) { selectFilter(filter); };
    c.onDelete = [this] { deleteSelectedItems(); };
    c.onUndo = [this] { undoDelete(); };
    c.onSettings = [this] { callIfSet(d_.openSettings); };
    c.onHelp = [this] { callIfSet(d_.openHelp); };
    c.onAddTag = [this] { openAddTagSheet(selectedItem()); };
    c.onAddToQueue = [this] { addToQueue(); };
    c.onToggleSaved = [this] {
        const ItemList targets = actionTargets();
        ItemPtr reference = selectedItem();
        if (!reference && !targets.empty())
            reference = targets.front();
        if (reference)
            applySaved(targets, !viewModel_->isSaved(*reference));
    };
    c.onCopyItem = [this] { copySelected(); };
    c.onSelectAll = [this] { toggleSelectAll(); };
    c.onPasteRow = [this](int row) { pasteRow(row); };
    c.onToggleClickPaste = [this] { toggleSingleClick(); };
    c.onToggleKeepOpen = [this] { toggleKeepOpen(); };
    c.onFooterToggle = [this](FooterToggle toggle) { handleFooterToggle(toggle); };
    c.onSelectSurface = [this](int surface) { selectSurface(surface); };
    c.onCycleSurface = [this](bool forward) { cycleSurface(forward); };
    c.onToggleChrome = [this] { toggleAllChrome(); };
    c.onTypeAhead = [this](const QString& text) { typeAhead(text); };
    c.isSearchHidden = [this] { return settings_.isSearchHidden(); };
    c.engineAction = [this](const chordwell::KeyEventValue& event) {
        return d_.engineAction ? d_.engineAction(event) : std::nullopt;
    };
    c.isTagCompleterOpen = [this] { return isTagCompleterOpen(); };
    c.onCompleterMove = [this](bool down) { moveCompleter(down); };
    c.onCompleterAccept = [this] { acceptSelectedCompletion(); };
    c.onCompleterDismiss = [this] { dismissCompleter(); };
    c.onCommandHeldChanged = [this](bool held) { setBadgesArmed(held); };
    c.isPanelModalOpen = [this] { return panelModalIsOpen(); };
    c.onPanelModalDismiss = [this] { modal_->dismiss(); };
    keyboard_ = std::make_unique<KeyboardNavigationModifier>(std::move(c));
}

void ContentView::observe()
{
    NotificationCenter& center = NotificationCenter::shared();
    center.observe(marbletabOverlayDidShow, this, [this](const QVariantMap& info) { handleOverlayDidShow(info); });
    center.observe(marbletabQuickLookDidChangeIndex, this, [this](const QVariantMap& info) {
        bool ok = false;
        const int index = info.value(NotificationKey::index).toInt(&ok);
        if (!ok || !displayRows().contains(index))
            return;
        selection_.selectedIndex = index;
        selectionDidMove(index);
    });
    center.observe(marbletabOverlayResizeBegan, this, [this](const QVariantMap&) { list_->setLiveResizing(true); });
    center.observe(marbletabOverlayResizeEnded, this, [this](const QVariantMap&) { list_->setLiveResizing(false); });

    connect(viewModel_, &ClipboardViewModel::filteredItemsChanged, this, &ContentView::filteredItemsDidChange);
    connect(viewModel_, &ClipboardViewModel::privacyModeChanged, this, [this] { refreshFooter(); });
    connect(viewModel_, &ClipboardViewModel::notificationUndelivered, this,
            [this](const QString& text) { showNotice(text); });
    connect(viewModel_, &ClipboardViewModel::surfaceChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::collectionsChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::smartListsChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::activeFilterChanged, this, [this] { refreshChrome(); });
    connect(viewModel_, &ClipboardViewModel::sortModeChanged, this, [this] { refreshFooter(); });
    connect(viewModel_, &ClipboardViewModel::editingItemChanged, this, [this] {
        const ItemPtr item = viewModel_->editingItem();
        if (!item)
            return;
        EditItemSheet::Dependencies d = EditItemSheet::Dependencies::live();
        d.applyFilters = [this] { viewModel_->applyFilters(); };
        EditItemSheet* sheet = EditItemSheet::present(item, window(), std::move(d));
        connect(sheet, &QObject::destroyed, this, [this] { viewModel_->setEditingItem(nullptr); });
    });
    floating_->setSplitCardFactory([this](const ItemPtr& item, std::function<void()> dismiss) -> QWidget* {
        SplitIntoQueuePopover::Dependencies d = SplitIntoQueuePopover::Dependencies::live();
        d.closeOverlay = [this] { overlay_.closeOverlay(); };
        auto* card = new SplitIntoQueuePopover(item, std::move(d));
        connect(card, &SplitIntoQueuePopover::dismissed, this, [dismiss] { dismiss(); });
        return card;
    });
    connect(floating_, &PanelFloatingLayer::groupChosen, this, [this](const std::shared_ptr<ClipboardCollection>& group) {
        viewModel_->setReservoir(group);
        modal_->commitGroupsPicker();
    });
    connect(floating_, &PanelFloatingLayer::smartListChosen, this, [this](const std::shared_ptr<SmartList>& list) {
        viewModel_->setSmartList(list);
        modal_->commitListsPicker();
    });
    connect(floating_, &PanelFloatingLayer::groupManagementRequested, this, [this] { presentGroupManagement({}); });
    connect(floating_, &PanelFloatingLayer::smartListManagementRequested, this,
            &ContentView::presentSmartListManagement);
    connect(viewModel_, &ClipboardViewModel::showSnippetsChanged, this, [this] {
        if (!viewModel_->showSnippets()) {
            if (snippetsSheet_)
                snippetsSheet_->close();
            return;
        }
        if (snippetsSheet_ || !d_.presentSnippets)
            return;
        snippetsSheet_ = d_.presentSnippets(window());
        if (!snippetsSheet_) {
            viewModel_->setShowSnippets(false);
            return;
        }
        connect(snippetsSheet_, &QObject::destroyed, this, [this] { viewModel_->setShowSnippets(false); });
    });
    connect(modal_, &PanelModalController::closed, this, [this](bool armed) {
        badgesArmed_ = armed;
        refreshRowContext();
    });
    connect(list_, &OverlayListView::rowTapped, this, &ContentView::handleRowTap);
    connect(list_, &OverlayListView::rowRightPressed, this, &ContentView::selectForContextMenu);
    connect(list_, &OverlayListView::contextMenuRequested, this,
            [this](int, const ItemPtr& item, const QPoint& globalPos) { itemContextMenu(item)->popup(globalPos); });
    connect(completerView_, &TagCompleterView::rowHovered, this, &ContentView::hoverCompletion);
    connect(completerView_, &TagCompleterView::rowClicked, this, [this](int row) {
        if (row >= 0 && row < completer_.entries().size())
            acceptCompletion(completer_.entries()[row]);
    });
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

void ContentView::handleOverlayDidShow(const QVariantMap& info)
{
    ++showing_;
    if (!window()->findChild<QDialog*>() && ClearHistoryPicker::takeMigrationPrompt(settings_.defaults()))
        QTimer::singleShot(0, this, [this] { presentClearHistory(true); });
    modal_->dismiss();

    // The resets below run the filters once, and not at all when the list they would produce is
    // the one already shown (the overlay reopened on an unchanged History).
    {
        const ClipboardViewModel::UpdateBatch batch(*viewModel_);
        const QVariant app = info.value(NotificationKey::frontmostApp);
        const QVariant icon = info.value(NotificationKey::frontmostIcon);
        viewModel_->captureFrontmostContext(
            app.typeId() == QMetaType::QString ? std::optional<QString>(app.toString()) : std::nullopt,
            icon.typeId() == QMetaType::QIcon ? std::optional<QIcon>(icon.value<QIcon>()) : std::nullopt);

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

        overlayReversed_ = info.value(NotificationKey::reversed).typeId() == QMetaType::Bool &&
                           info.value(NotificationKey::reversed).toBool();
        selection_.clearMultiSelection();
        searchTransientlyRevealed_ = false;
        filterTransientlyRevealed_ = false;
        completer_.queryChanged();
        // The query is cleared before the list is filtered and the first row chosen, so every
        // showing starts on the newest item of the whole list.
        searchText_.clear();
        searchField_->clear();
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
    if (searchField_->text() != query)
        searchField_->setText(query);
    // The list the query leaves starts on its first row, whichever item was selected before.
    selectFirstRow_ = true;
    viewModel_->search(query);
    completer_.queryChanged();
    clearButton_->setVisible(!query.isEmpty());
    refreshCompleter();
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
    if (watched == searchField_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshCompleter();
    else if (watched == header_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeFloatingChildren();
    return QWidget::eventFilter(watched, event);
}

void ContentView::placeFloatingChildren()
{
    dragRegion_->setGeometry(12, 4, std::max(header_->width() - 24, 0), OverlayDragRegion::kHeight);
    dragRegion_->raise();
    // The completer's card: inset 12 at the sides, 4 below the header's divider.
    const QMargins shadow = TagCompleterView::kShadowMargins;
    const int top = headerDivider_->geometry().bottom() + 1 + 4;
    completerView_->setGeometry(12 - shadow.left(), top - shadow.top(), width() - 24 + shadow.left() + shadow.right(),
                                completerView_->sizeHint().height());
    completerView_->raise();
    floating_->setGeometry(rect());
    floating_->raise();
}

void ContentView::contextMenuEvent(QContextMenuEvent* event)
{
    if (header_->geometry().contains(event->pos()))
        showChromeMenu(event->globalPos());
}

// --- Refreshing -----------------------------------------------------------------------------------

void ContentView::refreshAll()
{
    refreshChrome();
    refreshList();
    refreshFooter();
}

void ContentView::refreshChrome()
{
    const Theme& theme = ThemedContainer::theme(this);
    surfaces_->setVisible(settings_.isChromeVisible(OverlaySettings::Chrome::tabs));
    surfaces_->setModel(SurfaceSwitcherModel::make(SurfaceSwitcherModel::Inputs::from(*viewModel_, settings_.defaults())));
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
    searchRow_->setVisible(search);
    searchButton_->setVisible(!search);
    const QColor secondary = secondaryTextColor(palette());
    searchRow_->setStyleSheet(QStringLiteral("#searchRow { background: %1; border-radius: 6px; }")
                                  .arg(theme.control.resolved().name(QColor::HexArgb)));
    searchRow_->findChild<QLabel*>(QStringLiteral("magnifier"))
        ->setPixmap(SymbolImage::tinted(QStringLiteral("magnifyingglass"), QSize(14, 14), secondary));
    clearButton_->setIcon(SymbolImage::tintedIcon(QStringLiteral("xmark.circle.fill"), QSize(14, 14), secondary));
    clearButton_->setVisible(!searchText_.isEmpty());
    searchButton_->setIcon(SymbolImage::tintedIcon(QStringLiteral("magnifyingglass"), QSize(14, 14), secondary));
    searchButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }")
                                     .arg(theme.control.resolved().name(QColor::HexArgb)));
    filterBar_->setVisible(filterBarIsVisible());
    for (FilterSegment* segment : segments_)
        segment->setActive(segment->filter() == viewModel_->activeFilter());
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

void ContentView::refreshFooter()
{
    if (!footer_->isVisible() && isVisible())
        return;
    footer_->setModel(FooterModel::make(*viewModel_, FooterCounters(QDateTime::currentDateTimeUtc(), Calendar::current())));
    ActionBarModel::Inputs in;
    in.keepOverlayOpen = settings_.keepOverlayOpen();
    in.singleClickToPaste = settings_.singleClickToPaste();
    in.sortMode = viewModel_->sortMode();
    in.isPrivacyMode = viewModel_->isPrivacyMode();
    in.keepOpenShortcut = shortcutText(TovanShortcutAction::toggleKeepOpen);
    in.clickPasteShortcut = shortcutText(TovanShortcutAction::toggleClickPaste);
    in.snippetsShortcut = shortcutText(TovanShortcutAction::toggleSnippets);
    in.canShowSnippets = bool(d_.presentSnippets);
    in.canOpenSettings = bool(d_.openSettings);
    actionBar_->setModel(ActionBarModel::make(in));
}

void ContentView::refreshToast()
{
    delete toastWidget_;
    if (panelToast_) {
        toastWidget_ = new PanelToastPill(*panelToast_);
        floating_->setToast(toastWidget_);
    } else {
        floating_->setToast(nullptr);
    }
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
    refreshFooter();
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
    if (focused && searchRow_->isVisible()) {
        searchField_->setFocus(Qt::OtherFocusReason);
        searchField_->setCursorPosition(searchField_->text().size());
    } else if (!focused && searchField_->hasFocus()) {
        searchField_->clearFocus();
        setFocus(Qt::OtherFocusReason);
    }
    refreshCompleter();
}

bool ContentView::searchFieldFocused() const
{
    // The window's focus widget, so a field focused while the panel is not active still counts.
    return !searchField_->isHidden() && !searchRow_->isHidden() && window()->focusWidget() == searchField_;
}

// --- Keyboard commands ----------------------------------------------------------------------------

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
        targets = selectionItems(viewModel_->filteredItems());
    else if (ItemPtr item = selectedItem())
        targets.push_back(item);
    if (targets.empty())
        return;
    viewModel_->deleteItems(targets);
    selection_.multiSelection.clear();
    refreshRowContext();
}

void ContentView::toggleSortMode()
{
    viewModel_->setSortMode(viewModel_->sortMode() == SortMode::recency ? SortMode::mru : SortMode::recency);
}

void ContentView::selectSurface(int surface)
{
    switch (surface) {
    case 1: viewModel_->setReservoir(nullptr); break;
    case 2: {
        ClipboardViewModel::CollectionPtr target =
            settings_.savedOpensLastGroup() ? viewModel_->lastUsedReservoir() : nullptr;
        if (!target)
            target = viewModel_->savedGroup();
        if (target)
            viewModel_->setReservoir(target);
        break;
    }
    case 3: {
        ClipboardViewModel::SmartListPtr target =
            settings_.listsOpensLastList() ? viewModel_->lastOpenedSmartList() : nullptr;
        if (!target)
            target = viewModel_->currentAppList();
        if (target)
            viewModel_->setSmartList(target);
        break;
    }
    default: break;
    }
}

void ContentView::cycleSurface(bool forward)
{
    const int current = viewModel_->selectedSmartList() ? 3 : viewModel_->selectedCollection() ? 2 : 1;
    selectSurface(forward ? current % 3 + 1 : (current + 1) % 3 + 1);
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

void ContentView::handleFooterToggle(FooterToggle toggle)
{
    switch (toggle) {
    case FooterToggle::privacy: {
        ClipboardManager& manager = viewModel_->clipboardManager();
        manager.setPrivacyMode(!manager.isPrivacyMode());
        viewModel_->showNotification(manager.isPrivacyMode() ? QStringLiteral("Privacy Mode Enabled")
                                                             : QStringLiteral("Privacy Mode Disabled"));
        break;
    }
    case FooterToggle::sort: toggleSortMode(); break;
    case FooterToggle::snippets:
        if (d_.presentSnippets)
            viewModel_->setShowSnippets(!viewModel_->showSnippets());
        break;
    case FooterToggle::pasteQueue:
        overlay_.showPasteQueueHUD();
        overlay_.engagePasteQueueKeyboard();
        break;
    }
}

void ContentView::toggleKeepOpen()
{
    settings_.setKeepOverlayOpen(!settings_.keepOverlayOpen());
    NotificationCenter::shared().post(marbletabKeepOpenChanged);
}

void ContentView::toggleSingleClick()
{
    settings_.setSingleClickToPaste(!settings_.singleClickToPaste());
}

void ContentView::pasteRow(int number)
{
    const ItemList& filtered = viewModel_->filteredItems();
    if (number >= 1 && number <= int(filtered.size()))
        commitSingleItem(filtered[size_t(number - 1)]);
}

void ContentView::addToQueue()
{
    const ItemList targets = actionTargets();
    if (targets.empty())
        return;
    // The overlay stays up: the next rows are queued from it too, and no key meant for it may
    // land in the application behind.
    PasteQueueManager::shared().enqueue(QList<ItemPtr>(targets.begin(), targets.end()));
}

void ContentView::copySelected()
{
    if (ItemPtr item = selectedItem())
        copyAndToast(item);
}

void ContentView::setBadgesArmed(bool held)
{
    if (panelModalIsOpen() || badgesArmed_ == held)
        return;
    badgesArmed_ = held;
    refreshRowContext();
}

// --- Commits --------------------------------------------------------------------------------------

ContentView::ItemList ContentView::selectionItems(const ItemList& from) const
{
    ItemList result;
    QSet<QUuid> taken;
    for (const ItemPtr& item : from) {
        const QUuid id = item->id();
        if (selection_.multiSelection.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            result.push_back(item);
        }
    }
    return result;
}

ContentView::ItemList ContentView::actionTargets() const
{
    if (!selection_.multiSelection.isEmpty())
        return selectionItems(viewModel_->filteredItems());
    if (ItemPtr item = selectedItem())
        return {item};
    return {};
}

void ContentView::writeItem(const ItemPtr& item, std::function<void(ClipboardManager::WriteResult)> done)
{
    QPointer<ContentView> self(this);
    const quint64 showing = showing_;
    viewModel_->clipboardManager().write(item, [self, showing, item, done = std::move(done)](ClipboardManager::WriteResult result) {
        if (!self || self->showing_ != showing || result == ClipboardManager::WriteResult::superseded)
            return;
        if (result == ClipboardManager::WriteResult::written)
            self->viewModel_->clipboardManager().recordUse({item});
        done(result);
    });
}

PastePreparation ContentView::singlePreparation(const ItemPtr& item, ClipboardManager::WriteResult written,
                                                bool shouldPaste) const
{
    if (written == ClipboardManager::WriteResult::written)
        return {1, 1, shouldPaste, std::nullopt};
    return {0, 1, shouldPaste, ClipboardViewModel::unwritableItemDetail(*item, written)};
}

void ContentView::handleOverlayEnter(Flags flags)
{
    const bool option = flags & Modifier::alt;
    const bool shift = flags & Modifier::shift;
    if (selection_.multiSelection.size() >= 2) {
        const ItemList items = selectionItems(viewModel_->filteredItems());
        if (items.size() < 2)
            return;
        ItemPtr anchor;
        for (const ItemPtr& item : items)
            if (selection_.anchor && item->id() == *selection_.anchor) {
                anchor = item;
                break;
            }
        QPointer<ContentView> self(this);
        const quint64 showing = showing_;
        viewModel_->commitBatch(
            items, anchor, option,
            shift ? ClipboardViewModel::BatchPasteOrder::reversed : ClipboardViewModel::BatchPasteOrder::chronological,
            [self, showing](PastePreparation preparation) {
                if (!self || self->showing_ != showing)
                    return;
                preparation.shouldPaste = preparation.shouldPaste && self->settings_.autoPasteOnEnter();
                self->completeOverlayCommit(preparation);
            });
        return;
    }
    ItemPtr item;
    if (selection_.multiSelection.size() == 1) {
        const QUuid id = *selection_.multiSelection.cbegin();
        for (const ItemPtr& candidate : viewModel_->filteredItems())
            if (candidate->id() == id) {
                item = candidate;
                break;
            }
    } else {
        item = selectedItem();
    }
    if (!item)
        return;
    const bool plainText = option && shift && ClipboardViewModel::isTextLike(*item);
    const bool shouldPaste = settings_.autoPasteOnEnter() && (!option || plainText);
    if (plainText) {
        completeOverlayCommit(singlePreparation(item, writtenOrRefused(viewModel_->writePlainText(item)), shouldPaste));
        return;
    }
    writeItem(item, [this, item, shouldPaste](ClipboardManager::WriteResult written) {
        completeOverlayCommit(singlePreparation(item, written, shouldPaste));
    });
}

void ContentView::commitSingleItem(const ItemPtr& item)
{
    const bool shouldPaste = settings_.autoPasteOnEnter();
    writeItem(item, [this, item, shouldPaste](ClipboardManager::WriteResult written) {
        completeOverlayCommit(singlePreparation(item, written, shouldPaste));
    });
}

void ContentView::completeOverlayCommit(const PastePreparation& preparation)
{
    using Outcome = AutoPasteService::Outcome;
    if (preparation.preparedCount <= 0) {
        if (!settings_.keepOverlayOpen())
            overlay_.closeOverlay();
        if (const std::optional<QString> text =
                ClipboardViewModel::pasteOutcomeMessage(Outcome::noWritableContent(), preparation))
            d_.presentFeedback(*text, true);
        return;
    }
    auto present = d_.presentFeedback;
    auto recordPaste = d_.recordPaste;
    overlay_.performOverlayPaste(preparation.shouldPaste, [present, recordPaste, preparation](Outcome outcome) {
        if (outcome.kind == Outcome::Kind::posted && recordPaste)
            recordPaste();
        const std::optional<QString> text = ClipboardViewModel::pasteOutcomeMessage(outcome, preparation);
        if (!text)
            return;
        const bool failure = outcome.kind == Outcome::Kind::refused || outcome.kind == Outcome::Kind::noWritableContent;
        present(*text, failure);
    });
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
        QTimer::singleShot(0, this, [this, item] { quietCopy(item); });
}

void ContentView::quietCopy(const ItemPtr& item)
{
    // Only the use of a commit is recorded: the write itself, not writeItem().
    QPointer<ContentView> self(this);
    viewModel_->clipboardManager().write(item, [self, item](ClipboardManager::WriteResult result) {
        if (self && ClipboardManager::isRefusal(result))
            self->reportUnwritten(item, result);
    });
}

void ContentView::reportUnwritten(const ItemPtr& item, ClipboardManager::WriteResult refusal)
{
    if (const std::optional<QString> text = ClipboardViewModel::pasteOutcomeMessage(
            AutoPasteService::Outcome::noWritableContent(), singlePreparation(item, refusal, false)))
        d_.presentFeedback(*text, true);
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
    const ItemList targets = ItemContextMenuModel::contextTargets(item, selection_.multiSelection,
                                                                  viewModel_->filteredItems());
    ItemContextMenuModel::Inputs inputs =
        ItemContextMenuModel::Inputs::from(*item, int(targets.size()), *viewModel_,
                                           viewModel_->clipboardManager().canUndoDelete(), d_.shortcut);
    inputs.canManageGroups = bool(d_.showGroupManagement);
    inputs.canEditPresets = bool(d_.openPresetSettings);

    ItemContextMenu::Actions a = ItemContextMenu::Actions::forViewModel(*viewModel_, PasteQueueManager::shared());
    a.copyAndToast = [this](const ItemPtr& target) { copyAndToast(target); };
    a.applySaved = [this](const ItemList& items, bool saved) { applySaved(items, saved); };
    a.singlePreparation = [this](const ItemPtr& target, bool copied, bool shouldPaste) {
        return singlePreparation(target, writtenOrRefused(copied), shouldPaste);
    };
    a.completeOverlayCommit = [this](const PastePreparation& preparation) { completeOverlayCommit(preparation); };
    a.openPresetSettings = d_.openPresetSettings;
    if (d_.showGroupManagement)
        a.presentGroupManagement = [this](const ItemList& items) { presentGroupManagement(items); };
    a.openSplitCard = [this](const ItemPtr& target) { modal_->openSplitCard(target); };
    a.openAddTagSheet = [this](const ItemPtr& target) { openAddTagSheet(target); };
    a.undoDelete = [this] { undoDelete(); };
    a.autoPasteOnEnter = [this] { return settings_.autoPasteOnEnter(); };
    a.optionHeld = d_.isOptionHeld;

    auto* menu = new ItemContextMenu(ItemContextMenuModel::build(inputs), item, targets, std::move(a), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

QStringList ContentView::addTagCandidates(const ItemPtr& item) const
{
    return ItemContextMenuModel::addTagCandidates(viewModel_->tagsByFrequency(), item->tags());
}

void ContentView::applySaved(const ItemList& items, bool saved)
{
    const QString text = saveToastMessage(saved, viewModel_->setSaved(items, saved));
    if (!text.isEmpty())
        showPanelToast(text);
}

void ContentView::undoDelete()
{
    const int restored = viewModel_->clipboardManager().undoLastDelete();
    if (restored <= 0)
        return;
    viewModel_->applyFilters();
    viewModel_->showNotification(restored == 1 ? QStringLiteral("Restored item")
                                               : QStringLiteral("Restored %1 items").arg(restored));
}

// --- Tags -----------------------------------------------------------------------------------------

QStringList ContentView::tagCompletions() const
{
    return TagCompleter::completions(searchText_, searchFieldFocused(),
                                     [this]() -> const QStringList& { return viewModel_->allTags(); });
}

void ContentView::refreshCompleter()
{
    completer_.setEntries(tagCompletions());
    const bool open = completer_.isOpen();
    if (open) {
        completerView_->setEntries(completer_.entries(), completer_.selection());
        placeFloatingChildren();
    }
    completerView_->setVisible(open);
}

void ContentView::moveCompleter(bool down)
{
    completer_.move(down);
    refreshCompleter();
}

void ContentView::hoverCompletion(int index)
{
    completer_.hover(index);
    refreshCompleter();
}

void ContentView::acceptCompletion(const QString& tag)
{
    searchTransientlyRevealed_ = true;
    applySearchQuery(ClipboardViewModel::applyCompletion(searchText_, tag));
    refreshChrome();
}

void ContentView::acceptSelectedCompletion()
{
    if (const std::optional<QString> tag = completer_.highlighted())
        acceptCompletion(*tag);
}

void ContentView::dismissCompleter()
{
    completer_.dismiss();
    refreshCompleter();
}

void ContentView::openAddTagSheet(const ItemPtr& item)
{
    if (!item || !ItemContextMenuModel::isInStore(*item))
        return;
    delete addTagSheet_;
    AddTagSheet::Dependencies d;
    d.allTags = [this] { return viewModel_->allTags(); };
    d.addTag = [this](const ItemPtr& target, const QString& tag) { viewModel_->addTag(target, tag); };
    addTagSheet_ = AddTagSheet::present(item, std::move(d), window());
}

AddTagSheet* ContentView::addTagSheet() const
{
    return addTagSheet_;
}

// --- Toasts ---------------------------------------------------------------------------------------

void ContentView::copyAndToast(const ItemPtr& item)
{
    writeItem(item, [this, item](ClipboardManager::WriteResult written) {
        if (written == ClipboardManager::WriteResult::written)
            showPanelToast(QStringLiteral("Copied to clipboard"));
        else
            reportUnwritten(item, written);
    });
}

void ContentView::showNotice(const QString& text, bool failed)
{
    if (isVisible() && !failed)
        showPanelToast(text);
    else
        d_.presentFeedback(text, failed);
}

void ContentView::setCountCardShown(bool shown)
{
    if (shown) {
        const FooterCounters counters(QDateTime::currentDateTimeUtc(), Calendar::current());
        floating_->countCard()->setModel(
            CountDetailModel::make(CountDetailModel::Inputs::from(*viewModel_, counters, DiskUsageEstimator())));
    }
    floating_->setCountCardShown(shown);
}

int ContentView::toastMilliseconds(const QString& text)
{
    return std::max(kToastMilliseconds, int(text.size()) * kToastMillisecondsPerCharacter);
}

void ContentView::showPanelToast(const QString& text)
{
    panelToast_ = text;
    refreshToast();
    toastTimer_->start(toastMilliseconds(text));
}

// --- Height ---------------------------------------------------------------------------------------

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
    NotificationCenter::shared().post(marbletabFitContentHeight, {{NotificationKey::height, fit->height},
                                                                  {NotificationKey::minimumHeight, fit->minimumHeight}});
}

// --- Menu -----------------------------------------------------------------------------------------

MoreMenuModel ContentView::moreMenu() const
{
    MoreMenuModel::Inputs in;
    in.singleClickToPaste = settings_.singleClickToPaste();
    in.allowQuit = settings_.allowQuit();
    in.isPasteQueueActive = d_.isPasteQueueActive();
    in.shortcutText = [this](TovanShortcutAction action) { return shortcutText(action); };
    in.helpShortcut = lanternpage::LanternpageCommands::shortcut().toString(QKeySequence::NativeText);
    MoreMenuModel model = MoreMenuModel::make(in);
    for (MoreMenuModel::Entry& entry : model.entries)
        entry.enabled = entry.enabled && canPerform(entry.command);
    return model;
}

bool ContentView::canPerform(MoreMenuModel::Command command) const
{
    using C = MoreMenuModel::Command;
    switch (command) {
    case C::help: return bool(d_.openHelp);
    case C::settings: return bool(d_.openSettings);
    case C::welcome: return bool(d_.showWelcome);
    case C::checkForUpdates: return bool(d_.checkForUpdates);
    case C::analytics: return bool(d_.showAnalytics);
    case C::restart: return bool(d_.restart);
    case C::quit: return bool(d_.quit);
    case C::none:
    case C::toggleSingleClick:
    case C::pasteQueue:
    case C::exportHistory:
    case C::clearHistory: return true;
    }
    return true;
}

QString ContentView::shortcutText(TovanShortcutAction action) const
{
    return d_.shortcut(action).resolvedDisplayName();
}

void ContentView::perform(const MoreMenuModel::Entry& entry)
{
    using C = MoreMenuModel::Command;
    switch (entry.command) {
    case C::none: break;
    case C::toggleSingleClick: toggleSingleClick(); break;
    case C::pasteQueue: overlay_.showPasteQueueHUD(); break;
    case C::help: callIfSet(d_.openHelp); break;
    case C::settings: callIfSet(d_.openSettings); break;
    case C::welcome: callIfSet(d_.showWelcome); break;
    case C::checkForUpdates: callIfSet(d_.checkForUpdates, window()); break;
    case C::exportHistory:
        if (entry.format) {
            const ClipboardViewModel::ExportNotice notice = viewModel_->exportHistory(*entry.format, false, false);
            showNotice(notice.text, notice.failed);
        }
        break;
    case C::analytics: callIfSet(d_.showAnalytics); break;
    case C::clearHistory: presentClearHistory(false); break;
    case C::restart: callIfSet(d_.restart); break;
    case C::quit: callIfSet(d_.quit); break;
    }
}

void ContentView::addEntries(QMenu* menu, const std::vector<MoreMenuModel::Entry>& entries)
{
    menu->setToolTipsVisible(true);
    for (const MoreMenuModel::Entry& entry : entries) {
        if (entry.isSeparator) {
            menu->addSeparator();
            continue;
        }
        if (!entry.submenu.empty()) {
            addEntries(menu->addMenu(entry.title), entry.submenu);
            continue;
        }
        QAction* action = menu->addAction(entry.title, this, [this, entry] { perform(entry); });
        action->setEnabled(entry.enabled);
        if (entry.destructive)
            DestructiveMenu::markDestructive(action);
        action->setToolTip(entry.toolTip);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(*entry.checked);
        }
        if (!entry.shortcut.isEmpty())
            action->setText(entry.title + u'\t' + entry.shortcut);
    }
}

void ContentView::showChromeMenu(const QPoint& globalPos)
{
    auto* menu = new DestructiveMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addEntries(menu, moreMenu().entries);
    menu->popup(globalPos);
}

// --- Sheets ---------------------------------------------------------------------------------------

void ContentView::presentClearHistory(bool migration)
{
    ClearHistoryPicker::Dependencies d = ClearHistoryPicker::Dependencies::live();
    d.showToast = [this](const QString& text) { showPanelToast(text); };
    d.refitOverlay = [this] { overlay_.refitAfterHistorySheet(); };
    d.unpinnedItems = [this] {
        ItemList unpinned;
        for (const ItemPtr& item : viewModel_->items())
            if (!item->isPinned())
                unpinned.push_back(item);
        return unpinned;
    };
    d.missingFileItemIDs = [this](std::function<void(QList<QUuid>)> completion) {
        viewModel_->clipboardManager().missingFileItemIDs(std::move(completion));
    };
    d.clearHistory = [this](const QSet<QUuid>& ids) { return viewModel_->clearHistory(ids); };
    ClearHistoryPicker::present(window(), migration, std::move(d));
}

void ContentView::presentGroupManagement(const ItemList& adding)
{
    if (!d_.showGroupManagement)
        return;
    GroupManagementPresenter(GroupManagementPresenter::Dependencies::forViewModel(*viewModel_, d_.showGroupManagement))
        .present(adding);
}

void ContentView::presentSmartListManagement()
{
    if (d_.presentSmartListManagement)
        d_.presentSmartListManagement(window());
}
