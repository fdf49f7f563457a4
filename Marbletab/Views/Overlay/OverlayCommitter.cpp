/*
 * Takes a commit from the chosen items to the user's feedback. commitSelection() and commitItem()
 * pick the items and the paste flag, a write puts them on the clipboard, and complete() turns the
 * resulting preparation into a paste or a failure message. Since a write may finish late, write()
 * and the batch path remember the value of showing_ at the start and drop the result if
 * beginShowing() has raised it since. Calls that go through write() also get its recording of the
 * use, which quietCopy() avoids by writing directly.
 */
#include "Marbletab/Views/Overlay/OverlayCommitter.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"

#include <QPointer>

namespace Modifier = chordwell::Modifier;

OverlayCommitter::OverlayCommitter(ClipboardViewModel& viewModel, const OverlaySettings& settings,
                                   OverlayWindowPort& window, Dependencies dependencies, QObject* parent)
    : QObject(parent), viewModel_(viewModel), settings_(settings), window_(window), d_(std::move(dependencies))
{
}

OverlayCommitter::WriteResult OverlayCommitter::writtenOrRefused(bool written)
{
    // A bool carries no reason, so false becomes the general refusal.
    return written ? WriteResult::written : WriteResult::refused;
}

PastePreparation OverlayCommitter::singlePreparation(const ItemPtr& item, WriteResult written, bool shouldPaste)
{
    // A success counts 1 of 1 prepared and needs no detail. Otherwise the count is 0, which
    // complete() takes as a failure, and the item is dereferenced for the detail, so it must not
    // be null.
    if (written == WriteResult::written)
        return {1, 1, shouldPaste, std::nullopt};
    return {0, 1, shouldPaste, PasteWriter::unwritableItemDetail(*item, written)};
}

void OverlayCommitter::write(const ItemPtr& item, std::function<void(WriteResult)> done)
{
    QPointer<OverlayCommitter> self(this);
    const quint64 showing = showing_;
    viewModel_.clipboardManager().write(item, [self, showing, item, done = std::move(done)](WriteResult result) {
        // If a write starts while showing_ is 4 and the overlay is shown again, the counter is 5
        // when the result comes: no use is recorded and done is never called. A caller must not
        // rely on done for cleanup.
        if (!self || self->showing_ != showing || result == WriteResult::superseded)
            return;
        // The use is recorded before done runs, and only for a real write; a refusal still reaches
        // done so that the caller can report it.
        if (result == WriteResult::written)
            self->viewModel_.clipboardManager().recordUse({item});
        done(result);
    });
}

void OverlayCommitter::quietCopy(const ItemPtr& item)
{
    // Only the use of a commit is recorded: the write itself, not write().
    QPointer<OverlayCommitter> self(this);
    // There is no check of showing_ here, so a refusal is reported even if the overlay was shown
    // again in the meantime.
    viewModel_.clipboardManager().write(item, [self, item](WriteResult result) {
        if (self && ClipboardWriter::isRefusal(result))
            self->reportUnwritten(item, result);
    });
}

void OverlayCommitter::reportUnwritten(const ItemPtr& item, WriteResult refusal)
{
    // A preparation with nothing prepared is made up here so that the wording comes from the same
    // function complete() uses; when that returns no text, no toast is shown.
    if (const std::optional<QString> text = ClipboardViewModel::pasteOutcomeMessage(
            AutoPasteService::Outcome::noWritableContent(), singlePreparation(item, refusal, false)))
        d_.presentFeedback(*text, true);
}

void OverlayCommitter::commitSelection(const OverlaySelection& selection, const ItemPtr& selected,
                                       chordwell::ModifierFlags flags)
{
    const bool option = flags & Modifier::alt;
    const bool shift = flags & Modifier::shift;
    if (selection.multiSelection.size() >= 2) {
        const OverlaySelection::ItemList items = selection.selectedItems(viewModel_.filteredItems());
        // Marked items are looked up among the filtered ones, and fewer than two found ends the
        // commit. Three marked with one found commits nothing; it does not fall back to a single
        // paste.
        if (items.size() < 2)
            return;
        ItemPtr anchor;
        // The anchor stays null when the selection has none or when it is not among the items
        // found.
        for (const ItemPtr& item : items)
            if (selection.anchor && item->id() == *selection.anchor) {
                anchor = item;
                break;
            }
        QPointer<OverlayCommitter> self(this);
        const quint64 showing = showing_;
        viewModel_.commitBatch(
            items, anchor, option,
            shift ? ClipboardViewModel::BatchPasteOrder::reversed : ClipboardViewModel::BatchPasteOrder::chronological,
            [self, showing](PastePreparation preparation) {
                if (!self || self->showing_ != showing)
                    return;
                // The setting can only turn a batch's paste off, never on, and it is read when the
                // batch is ready, whereas a single item reads it before its write.
                preparation.shouldPaste = preparation.shouldPaste && self->settings_.autoPasteOnEnter();
                self->complete(preparation);
            });
        return;
    }
    ItemPtr item;
    // One marked item takes precedence over the cursor's item. If its id is no longer among the
    // filtered items, item stays null and nothing is committed, even with a valid cursor.
    if (selection.multiSelection.size() == 1) {
        const QUuid id = *selection.multiSelection.cbegin();
        for (const ItemPtr& candidate : viewModel_.filteredItems())
            if (candidate->id() == id) {
                item = candidate;
                break;
            }
    } else {
        item = selected;
    }
    if (!item)
        return;
    const bool plainText = option && shift && ClipboardViewModel::isTextLike(*item);
    // With auto-paste on, no modifier or Shift alone pastes, Alt only copies, and Alt+Shift pastes
    // a text-like item as plain text. Alt+Shift on another kind of item counts as Alt, so it is
    // copied.
    const bool shouldPaste = settings_.autoPasteOnEnter() && (!option || plainText);
    if (plainText) {
        // The plain-text write answers at once with a bool, so it completes here without a
        // callback or a check of the showing.
        complete(singlePreparation(item, writtenOrRefused(viewModel_.writePlainText(item)), shouldPaste));
        return;
    }
    // Capturing this without a guard is enough because write() calls back only while the committer
    // still exists.
    write(item, [this, item, shouldPaste](WriteResult written) {
        complete(singlePreparation(item, written, shouldPaste));
    });
}

void OverlayCommitter::commitItem(const ItemPtr& item)
{
    const bool shouldPaste = settings_.autoPasteOnEnter();
    write(item, [this, item, shouldPaste](WriteResult written) {
        complete(singlePreparation(item, written, shouldPaste));
    });
}

void OverlayCommitter::complete(const PastePreparation& preparation)
{
    using Outcome = AutoPasteService::Outcome;
    // With nothing on the clipboard there is nothing to paste, so the window is not asked to. A
    // batch that was prepared only in part has a count above 0 and goes on to the paste below.
    if (preparation.preparedCount <= 0) {
        if (!settings_.keepOverlayOpen())
            window_.closeOverlay();
        if (const std::optional<QString> text =
                ClipboardViewModel::pasteOutcomeMessage(Outcome::noWritableContent(), preparation))
            d_.presentFeedback(*text, true);
        return;
    }
    // The callback holds copies of the hooks and the preparation and does not capture this, so it
    // can still report after the committer is gone.
    window_.performOverlayPaste(preparation.shouldPaste,
                                [present = d_.presentFeedback, recordPaste = d_.recordPaste, preparation](Outcome outcome) {
                                    // Only a posted paste counts for the statistics; an outcome
                                    // that merely copied does not.
                                    if (outcome.kind == Outcome::Kind::posted && recordPaste)
                                        recordPaste();
                                    const std::optional<QString> text =
                                        ClipboardViewModel::pasteOutcomeMessage(outcome, preparation);
                                    if (!text)
                                        return;
                                    const bool failure = outcome.kind == Outcome::Kind::refused ||
                                                         outcome.kind == Outcome::Kind::noWritableContent;
                                    present(*text, failure);
                                });
}
