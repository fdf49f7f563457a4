/*
 * Keeps one query in step with the header's field, the view model's search and the tag completer.
 * Typing, clearing, completing and toggling a tag all go through apply(), while resetForShowing()
 * sets the same state directly. Where the field is revealed, revealed_ is set before revealed() is
 * emitted, so a listener that asks isVisible() gets the new answer.
 */
#include "Marbletab/Views/Overlay/OverlaySearch.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/ViewModels/TagTokens.h"
#include "Marbletab/Views/Overlay/OverlayHeader.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"

#include <QWidget>

OverlaySearch::OverlaySearch(OverlayHeader& header, ClipboardViewModel& viewModel, const OverlaySettings& settings,
                             QWidget& host)
    : header_(header)
    , viewModel_(viewModel)
    , settings_(settings)
    , host_(host)
{
    connect(&header_, &OverlayHeader::queryEdited, this, &OverlaySearch::apply);
    connect(&header_, &OverlayHeader::clearRequested, this, [this] { apply(QString()); });
    connect(&header_, &OverlayHeader::searchRevealRequested, this, &OverlaySearch::reveal);
    tags_ = std::make_unique<OverlayTagCompletion>(query_, header_, viewModel_, host_);
    connect(tags_.get(), &OverlayTagCompletion::completionAccepted, this, &OverlaySearch::acceptCompletion);
}

// Defined where OverlayTagCompletion is a complete type, which unique_ptr needs to delete it.
OverlaySearch::~OverlaySearch() = default;

bool OverlaySearch::isVisible() const
{
    return revealed_ || settings_.isChromeVisible(OverlaySettings::Chrome::search);
}

void OverlaySearch::apply(const QString& query)
{
    // Since query_ is set before the header is told, an edit signal coming back with the same text
    // would end here instead of searching again.
    if (query == query_)
        return;
    query_ = query;
    header_.setQuery(query);
    Q_EMIT queryChanged();
    viewModel_.search(query);
    tags_->queryChanged();
    tags_->refreshCompleter();
}

void OverlaySearch::reveal()
{
    revealed_ = true;
    Q_EMIT revealed();
    setFocused(true);
}

void OverlaySearch::typeAhead(const QString& text)
{
    revealed_ = true;
    apply(query_ + text);
    // Emitted after apply(), so a header redrawn now already shows the longer query.
    Q_EMIT revealed();
    setFocused(true);
}

void OverlaySearch::acceptCompletion(const QString& tag)
{
    revealed_ = true;
    apply(TagTokens::applyCompletion(query_, tag));
    Q_EMIT revealed();
}

void OverlaySearch::toggleTag(const QString& tag)
{
    revealed_ = true;
    apply(TagTokens::toggle(tag, query_));
    Q_EMIT revealed();
}

void OverlaySearch::setFocused(bool focused)
{
    if (focused)
        header_.focusSearch();
    else if (header_.releaseSearchFocus())
        host_.setFocus(Qt::OtherFocusReason);
    tags_->refreshCompleter();
}

void OverlaySearch::resetForShowing()
{
    revealed_ = false;
    tags_->queryChanged();
    // Cleared before the list is filtered and the first row chosen, so every showing starts on
    // the newest item of the whole list.
    query_.clear();
    header_.setQuery(QString());
    // Searches even when the query was already empty, a case in which apply() would return early.
    // No queryChanged() is emitted on this path.
    viewModel_.search(QString());
}
