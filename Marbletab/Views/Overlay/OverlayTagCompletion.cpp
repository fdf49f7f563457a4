/*
 * Joins the search field's focus, the completer's state and the card that lists the tags. Focus
 * changes, key moves, hovering and dismissal all end in refreshCompleter, which recomputes the
 * entries and hands them to the view. An accepted tag only goes out as a signal. A changed query
 * resets the completer but redraws nothing, so a refresh has to follow it.
 */
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/OverlayHeader.h"
#include "Marbletab/Views/Overlay/TagCompleterView.h"

#include <QEvent>
#include <QLineEdit>

OverlayTagCompletion::OverlayTagCompletion(const QString& query, OverlayHeader& header, ClipboardViewModel& viewModel,
                                           QWidget& host)
    : query_(query)
    , header_(header)
    , viewModel_(viewModel)
    , host_(host)
    , view_(new TagCompleterView(&host))
{
    view_->hide();
    // The completer follows the field's focus.
    header_.searchField()->installEventFilter(this);
    connect(view_, &TagCompleterView::rowHovered, this, &OverlayTagCompletion::hoverCompletion);
    connect(view_, &TagCompleterView::rowClicked, this, [this](int row) {
        // The row is checked against the entries as they are at the click; one outside them, such
        // as -1, emits nothing.
        if (row >= 0 && row < completer_.entries().size())
            Q_EMIT completionAccepted(completer_.entries()[row]);
    });
}

QStringList OverlayTagCompletion::tagCompletions() const
{
    // The tags go in as a callable, so they are read from the view model only when the completer
    // asks for them.
    return TagCompleter::completions(query_, header_.isSearchFocused(),
                                     [this]() -> const QStringList& { return viewModel_.allTags(); });
}

void OverlayTagCompletion::refreshCompleter()
{
    completer_.setEntries(tagCompletions());
    const bool open = completer_.isOpen();
    if (open) {
        // The view gets its entries before the host is asked to place it, because place() measures
        // the card by its size hint.
        view_->setEntries(completer_.entries(), completer_.selection());
        Q_EMIT placementNeeded();
    }
    view_->setVisible(open);
}

void OverlayTagCompletion::moveCompleter(bool down)
{
    completer_.move(down);
    refreshCompleter();
}

void OverlayTagCompletion::hoverCompletion(int index)
{
    completer_.hover(index);
    refreshCompleter();
}

void OverlayTagCompletion::acceptSelectedCompletion()
{
    if (const std::optional<QString> tag = completer_.highlighted())
        Q_EMIT completionAccepted(*tag);
}

void OverlayTagCompletion::dismissCompleter()
{
    completer_.dismiss();
    refreshCompleter();
}

void OverlayTagCompletion::place(int top)
{
    // The card: inset 12 at the sides.
    const QMargins shadow = TagCompleterView::kShadowMargins;
    // The widget is larger than the card by its shadow: with a host 400 wide and shadows of 10, it
    // starts at 2 and is 396 wide, so the card itself runs from 12 to 388.
    view_->setGeometry(12 - shadow.left(), top - shadow.top(), host_.width() - 24 + shadow.left() + shadow.right(),
                       view_->sizeHint().height());
    view_->raise();
}

bool OverlayTagCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_.searchField() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshCompleter();
    return QObject::eventFilter(watched, event);
}
