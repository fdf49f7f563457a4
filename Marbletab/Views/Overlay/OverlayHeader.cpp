/*
 * Builds the header's widgets once and afterwards only shows, hides, restyles and fills them. The
 * constructor stacks the switcher, the search button, the search row and the filter bar in one
 * column and passes the children's signals on as the header's own. Requests go out that way, and
 * new state comes back through render() and setQuery(). The drag strip is not in the layout:
 * resizeEvent() places it and keeps it on top.
 */
#include "Marbletab/Views/Overlay/OverlayHeader.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/FilterSegment.h"
#include "Marbletab/Views/Overlay/OverlayDragRegion.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// `window` is captured by reference in the drag callback, so it must outlive the header.
OverlayHeader::OverlayHeader(OverlayWindowPort& window, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // The strip lies over the top margin, outside the layout.
    dragRegion_ = new OverlayDragRegion(
        [&window](QWidget* source, const QMouseEvent& press) { window.beginOverlayDrag(source, press); }, this);

    surfaces_ = new SurfaceSwitchView(this);
    layout->addWidget(surfaces_);

    searchButton_ = new QToolButton(this);
    searchButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    searchButton_->setObjectName(QStringLiteral("overlay.revealSearch"));
    searchButton_->setText(QStringLiteral("Search clips…"));
    searchButton_->setToolTip(
        QStringLiteral("Search your clips. You can also start typing, press /, or use the search shortcut."));
    searchButton_->setFixedHeight(32);
    searchButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchButton_->setFocusPolicy(Qt::NoFocus);
    connect(searchButton_, &QToolButton::clicked, this, &OverlayHeader::searchRevealRequested);
    layout->addWidget(searchButton_);

    searchRow_ = new QWidget(this);
    // The style sheet in render() selects the row by this name, so the background and rounded
    // corners stay off the field and the button inside.
    searchRow_->setObjectName(QStringLiteral("searchRow"));
    auto* row = new QHBoxLayout(searchRow_);
    row->setContentsMargins(8, 8, 8, 8);
    auto* glass = new QLabel(searchRow_);
    // render() looks the label up by this name, so the two strings must stay the same.
    glass->setObjectName(QStringLiteral("magnifier"));
    row->addWidget(glass);
    searchField_ = new QLineEdit(searchRow_);
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(QStringLiteral("Search everywhere (Press / to focus)"));
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // textEdited fires for the user's typing but not for setText(), so setQuery() does not send
    // the query back out.
    connect(searchField_, &QLineEdit::textEdited, this, &OverlayHeader::queryEdited);
    row->addWidget(searchField_, 1);
    clearButton_ = new QToolButton(searchRow_);
    clearButton_->setAutoRaise(true);
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setAccessibleName(QStringLiteral("Clear search"));
    clearButton_->setToolTip(clearButton_->accessibleName());
    clearButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(clearButton_, &QToolButton::clicked, this, &OverlayHeader::clearRequested);
    // The button keeps its room while there is no query: the first key typed neither moves the
    // field nor changes the row's height (which would lay out and repaint the whole panel).
    QSizePolicy clearPolicy = clearButton_->sizePolicy();
    clearPolicy.setRetainSizeWhenHidden(true);
    clearButton_->setSizePolicy(clearPolicy);
    row->addWidget(clearButton_);
    layout->addWidget(searchRow_);

    filterBar_ = new QWidget(this);
    auto* filters = new QHBoxLayout(filterBar_);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(6);
    // Equal stretches before and after the segments keep them centred.
    filters->addStretch();
    for (OverlayFilter filter : allOverlayFilters) {
        auto* segment = new FilterSegment(filter, filterBar_);
        connect(segment, &FilterSegment::filterRequested, this, &OverlayHeader::filterRequested);
        filters->addWidget(segment);
        segments_.push_back(segment);
    }
    filters->addStretch();
    layout->addWidget(filterBar_);
}

void OverlayHeader::render(const Chrome& chrome)
{
    const Theme& theme = ThemedContainer::theme(this);
    surfaces_->setVisible(chrome.tabsVisible);
    surfaces_->setModel(chrome.surfaces);
    searchRow_->setVisible(chrome.searchVisible);
    searchButton_->setVisible(!chrome.searchVisible);
    // The search row and its symbols are drawn in the theme's colours; restyled only when they
    // change, as a style sheet re-polishes its widgets.
    const QColor secondary = secondaryTextColor(palette());
    // HexArgb keeps the alpha, so a translucent control colour stays translucent in the style
    // sheet, and a change of alpha alone counts as a new look.
    const QString control = theme.control.resolved().name(QColor::HexArgb);
    // The pixel ratio is part of the key, so the next render() after a move to a screen of another
    // scale draws the symbols again.
    const QString look = control + secondary.name(QColor::HexArgb) + QString::number(devicePixelRatioF());
    if (look != look_) {
        look_ = look;
        searchRow_->setStyleSheet(QStringLiteral("#searchRow { background: %1; border-radius: 6px; }").arg(control));
        searchRow_->findChild<QLabel*>(QStringLiteral("magnifier"))
            ->setPixmap(SymbolImage::tinted(QStringLiteral("magnifyingglass"), QSize(14, 14), secondary));
        clearButton_->setIcon(SymbolImage::tintedIcon(QStringLiteral("xmark.circle.fill"), QSize(14, 14), secondary));
        searchButton_->setIcon(SymbolImage::tintedIcon(QStringLiteral("magnifyingglass"), QSize(14, 14), secondary));
        searchButton_->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }").arg(control));
    }
    clearButton_->setVisible(chrome.hasQuery);
    filterBar_->setVisible(chrome.filterBarVisible);
    for (FilterSegment* segment : segments_)
        segment->setActive(segment->filter() == chrome.activeFilter);
}

void OverlayHeader::setQuery(const QString& query)
{
    // While the user types, the field already holds the query; setting it again would throw the
    // cursor to the end in the middle of an edit.
    if (searchField_->text() != query)
        searchField_->setText(query);
    clearButton_->setVisible(!query.isEmpty());
}

void OverlayHeader::focusSearch()
{
    // isVisible() is also false while a parent is hidden, so a call made before the overlay or the
    // row is shown does nothing.
    if (!searchRow_->isVisible())
        return;
    searchField_->setFocus(Qt::OtherFocusReason);
    searchField_->setCursorPosition(searchField_->text().size());
}

bool OverlayHeader::releaseSearchFocus()
{
    if (!searchField_->hasFocus())
        return false;
    searchField_->clearFocus();
    return true;
}

bool OverlayHeader::isSearchFocused() const
{
    // hasFocus() would be false in an inactive window, so the window's focus widget is compared
    // instead; isHidden() looks only at each widget's own hiding, not at its parents'.
    return !searchField_->isHidden() && !searchRow_->isHidden() && window()->focusWidget() == searchField_;
}

void OverlayHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps 12 pixels free at each side: a width of 400 gives a strip of 376, and one of 20 gives
    // 0 rather than −4.
    dragRegion_->setGeometry(12, 4, std::max(width() - 24, 0), OverlayDragRegion::kHeight);
    // The strip was created before its siblings and so starts beneath them; raised, it gets the
    // presses where they overlap.
    dragRegion_->raise();
}
