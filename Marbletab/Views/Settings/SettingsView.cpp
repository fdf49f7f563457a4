/*
 * Combines a searchable sidebar with a scroll area that shows the selected tab's pane. The router
 * holds the selected tab and the pending highlight: sidebar choices go into it, and its signals
 * come back here to swap the pane, mark the tab's row and scroll to a control. The search text
 * runs through SettingsSidebarModel, whose result is kept in sidebarModel_ and decides how the
 * list's rows are read. List signals are blocked while code changes the list, so that only the
 * user's choices reach the router.
 */
#include "Marbletab/Views/Settings/SettingsView.h"

#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsSearchResultRow.h"
#include "Platform/IconTheme.h"
#include "Platform/LineEditClearButton.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row carries one of these roles or neither: a tab's number, or an index into
// sidebarModel_.hits. Handlers tell rows apart by whether the value is valid.
constexpr int kTabRole = Qt::UserRole + 1;
constexpr int kHitRole = Qt::UserRole + 2;

} // namespace

// The animation is created from scroll_'s scroll bar, so scroll_ must be declared before
// scrollAnimation_.
SettingsView::SettingsView(SettingsPanes::Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , d_(std::move(dependencies))
    , router_(router)
    , search_(new QLineEdit(this))
    , list_(new QListWidget(this))
    , scroll_(new QScrollArea(this))
    , scrollAnimation_(new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidebar());

    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setMinimumSize(detailMinimumWidth, detailMinimumHeight);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
    scrollAnimation_->setDuration(250);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);

    auto* find = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });

    // Connected before the first showSelectedTab() below, which relies on this signal to be called
    // again when it has to switch to another tab.
    connect(&router_, &SettingsRouter::selectedTabChanged, this, [this] {
        showSelectedTab();
        selectTabRow();
    });
    connect(&router_, &SettingsRouter::highlightRequestChanged, this, &SettingsView::scheduleScroll);
    // The router's present state was set before the connections existed, so it is applied by hand
    // once.
    showSelectedTab();
    refreshSidebar();
}

void SettingsView::fitDetailInto(int height)
{
    // Can only lower the minimum: a height above detailMinimumHeight gives the usual minimum back.
    scroll_->setMinimumHeight(std::min(detailMinimumHeight, height));
}

QWidget* SettingsView::buildSidebar()
{
    auto* column = new QWidget(this);
    column->setFixedWidth(sidebarWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(8);
    search_->setPlaceholderText(QStringLiteral("Search Settings"));
    platform::enableNamedClearButton(*search_, QStringLiteral("Clear search"));
    search_->setAccessibleName(QStringLiteral("Search Settings"));
    // Lets eventFilter() see the Down key before the line edit does.
    search_->installEventFilter(this);
    layout->addWidget(search_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setIconSize(QSize(18, 18));
    list_->setFont(textStyleFont(TextStyle::body));
    layout->addWidget(list_, 1);

    connect(search_, &QLineEdit::textChanged, this, &SettingsView::refreshSidebar);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // Return opens the first hit; while tabs or the "no results" line are listed it does
        // nothing.
        if (sidebarModel_.mode == SettingsSidebarModel::Mode::hits)
            chooseHit(0);
    });
    // The item is null when the list has no current row. Hit rows carry no tab, so moving through
    // them with the arrow keys leaves the shown tab alone; only choosing one opens it.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        const QVariant tab = item ? item->data(kTabRole) : QVariant();
        if (tab.isValid())
            router_.setSelectedTab(static_cast<SettingsTab>(tab.toInt()));
    });
    // Nothing may leave the tab list without a selected tab.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        // Put off to the next turn of the event loop, so the selection isn't changed from within
        // the list's own selection handling. With hits listed, selectTabRow() returns without
        // doing anything.
        if (list_->selectedItems().isEmpty())
            QTimer::singleShot(0, this, &SettingsView::selectTabRow);
    });
    const auto choose = [this](QListWidgetItem* item) {
        if (item && item->data(kHitRole).isValid())
            chooseHit(list_->row(item));
    };
    // A click serves the mouse, activation the keyboard. In the hits listing the row number equals
    // the hit's index, as refreshSidebar() adds one row per hit in order.
    connect(list_, &QListWidget::itemClicked, this, choose);
    connect(list_, &QListWidget::itemActivated, this, choose);
    return column;
}

void SettingsView::refreshSidebar()
{
    sidebarModel_ = SettingsSidebarModel::make(search_->text(), SettingsPanes::offeredTabs(),
                                               [this](const SettingsIndexEntry& e) { return SettingsPanes::reaches(e, d_); });
    // Clearing and refilling changes the current item, which would otherwise reach the router as a
    // choice of tab. Blocking the list's signals does not stop it from redrawing.
    const QSignalBlocker blocker(list_);
    list_->clear();
    switch (sidebarModel_.mode) {
    case SettingsSidebarModel::Mode::tabs:
        for (SettingsTab tab : sidebarModel_.tabs) {
            auto* item = new QListWidgetItem(platform::IconTheme::icon(settingsTabSymbol(tab)), settingsTabTitle(tab), list_);
            item->setData(kTabRole, int(tab));
            item->setSizeHint(QSize(0, 30));
        }
        selectTabRow();
        break;
    case SettingsSidebarModel::Mode::hits:
        for (qsizetype i = 0; i < sidebarModel_.hits.size(); ++i) {
            auto* item = new QListWidgetItem(list_);
            item->setData(kHitRole, int(i));
            // The row is drawn by its widget; assistive technologies read the setting's title.
            item->setData(Qt::AccessibleTextRole, sidebarModel_.hits[i].title);
            // Made in the list, so it measures itself in the list's font.
            auto* row = new SettingsSearchResultRow(sidebarModel_.hits[i], search_->text(), list_->viewport());
            // Long titles wrap in the sidebar's fixed width.
            const int width = list_->isVisible() ? list_->viewport()->width() : sidebarWidth - 20;
            // Before the list is shown its viewport has no settled width, so the column's width
            // less its two side margins of 10 stands in. The height has to be set here because the
            // item doesn't ask the widget for it.
            item->setSizeHint(QSize(width, row->heightForWidth(width)));
            // The list takes ownership of the row widget, so clear() on the next refresh disposes
            // of it.
            list_->setItemWidget(item, row);
        }
        break;
    case SettingsSidebarModel::Mode::noResults: {
        auto* item = new QListWidgetItem(sidebarModel_.noResultsText, list_);
        // Without flags the line can be neither selected nor activated.
        item->setFlags(Qt::NoItemFlags);
        item->setFont(textStyleFont(TextStyle::callout));
        item->setForeground(palette().color(QPalette::PlaceholderText));
        break;
    }
    }
}

void SettingsView::selectTabRow()
{
    if (sidebarModel_.mode != SettingsSidebarModel::Mode::tabs)
        return;
    // Marking the row must not go back to the router as a new choice. When refreshSidebar() is the
    // caller the signals are already blocked, and this blocker restores that state when it ends.
    const QSignalBlocker blocker(list_);
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(kTabRole).toInt() == int(router_.selectedTab())) {
            list_->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

void SettingsView::chooseHit(int row)
{
    if (sidebarModel_.mode != SettingsSidebarModel::Mode::hits || row < 0 || row >= sidebarModel_.hits.size())
        return;
    // The query and the hits stay, so the next hit is one click away.
    SettingsIndexEntry hit = sidebarModel_.hits[row];
    // Replaced before both uses, so that the router's request and the lookup below aim at the same
    // control.
    hit.id = SettingsPanes::landing(hit, d_);
    // Has to come before the lookup: if it changes the selected tab, showSelectedTab() replaces
    // pane_, and the control is to be found in the new pane.
    router_.openResult(hit);
    // A control already on screen takes the keyboard at once, so a key typed right after the
    // choice reaches it; one that the link has just made gets it with the scroll.
    if (QWidget* control = anchoredControl(hit.id); control && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
}

void SettingsView::showSelectedTab()
{
    // Setting another tab makes the router's signal call this method again, and that call builds
    // the page, hence the return. The list of offered tabs must not be empty, as front() needs an
    // element.
    if (!SettingsPanes::offers(router_.selectedTab())) {
        // A tab this window has no view for (yet) shows the first tab.
        router_.setSelectedTab(SettingsPanes::offeredTabs().front());
        return;
    }
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    pane_ = SettingsPanes::make(router_.selectedTab(), d_, router_);
    layout->addWidget(pane_);
    // An animation still running would go on moving the scroll bar over the new page.
    scrollAnimation_->stop();
    // setWidget() deletes the old page together with its pane; pane_ already points to the new one
    // by now.
    scroll_->setWidget(page); // the previous tab's view goes
    // Must follow setWidget(), which turns background filling on for the widget it is given.
    page->setAutoFillBackground(false); // the window's own surface shows through
    // Serves a highlight that was requested along with the tab change.
    scheduleScroll();
}

QWidget* SettingsView::anchoredControl(const QString& id) const
{
    if (!pane_)
        return nullptr;
    // Returns the first match. Visibility is judged relative to the pane, so controls hidden
    // within it are passed over, yet the search also works before the window is shown.
    for (QWidget* child : pane_->findChildren<QWidget*>()) {
        if (SettingsHighlight::anchor(child) == id && child->isVisibleTo(pane_))
            return child;
    }
    return nullptr;
}

void SettingsView::scheduleScroll()
{
    // One turn of the event loop first, so the tab and group a deep link opened are laid out; a
    // newer request makes an older one stop.
    const quint64 generation = ++scrollGeneration_;
    QTimer::singleShot(0, this, [this, generation] {
        // Two calls in one turn capture, say, 1 and 2; when the timers fire the counter is 2, so
        // just the second one scrolls.
        if (generation == scrollGeneration_)
            scrollToPendingAnchor();
    });
}

void SettingsView::scrollToPendingAnchor()
{
    // Often there is nothing pending, since every change of tab schedules a scroll.
    if (!router_.pendingHighlight())
        return;
    QWidget* control = anchoredControl(*router_.pendingHighlight());
    if (!control || !scroll_->widget())
        return;
    // Brings the page's layout up to date, as the position read next would otherwise be that of an
    // older arrangement.
    scroll_->widget()->layout()->activate();
    const QRect area(control->mapTo(scroll_->widget(), QPoint(0, 0)), control->size());
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Centres the control where the range allows: a centre at 700 in a viewport 400 high asks for
    // 500, which becomes 450 if the bar ends there.
    const int target = std::clamp(area.center().y() - scroll_->viewport()->height() / 2, bar->minimum(), bar->maximum());
    // Restarts from the bar's present value, so a scroll that is interrupted goes on from where it
    // stands without a jump.
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(bar->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
    if (control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // Down from the search field goes on into the sidebar's list.
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && list_->count() > 0) {
        list_->setFocus(Qt::TabFocusReason);
        // Hits start without a current row, so the first is chosen here; in the tab list the
        // selected tab's row stays current.
        if (sidebarModel_.mode == SettingsSidebarModel::Mode::hits)
            list_->setCurrentRow(0);
        // The key is used up here and doesn't reach the line edit.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    // Painted from back to front: the surface everywhere, the tint over the sidebar, then the
    // hairline in the sidebar's last pixel column.
    painter.fillRect(rect(), theme.solidSurface.resolved());
    // The sidebar on the control colour, with a hairline at its edge.
    const QRect sidebar(0, 0, sidebarWidth, height());
    QColor tint = theme.control.resolved();
    // Scales the colour's own alpha instead of replacing it: an opaque colour ends at 0.6, one at
    // 0.5 ends at 0.3, and the surface shows through.
    tint.setAlphaF(tint.alphaF() * 0.6f);
    painter.fillRect(sidebar, tint);
    painter.fillRect(QRect(sidebarWidth - 1, 0, 1, height()), theme.hairline.resolved());
}
