// Committing a selection to the clipboard, the single-item writers, and the paste outcome texts.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Chordwell/ModifierFlags.h"
#include "Marbletab/Services/ClipboardManager.h"

#include <QPointer>

#include <algorithm>

namespace {

using Outcome = AutoPasteService::Outcome;
using Refusal = AutoPasteService::Refusal;

const QString nothingCopiedNeedsContent = QStringLiteral("Nothing copied — select an item with content, then retry");

// The paste chord as people read it on this desktop.
QString pasteChord()
{
    return chordwell::shortcutText(chordwell::Modifier::ctrl, QStringLiteral("V"));
}

// Gives no text for cancelled, noWritableContent, staleSource and sourceVolumeOffline.
// pasteOutcomeMessage dereferences the result without a check, so it has to return early for
// exactly these cases. A new kind or refusal that gets no text here needs an early return there as
// well.
std::optional<QString> headline(const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::posted: return QStringLiteral("Paste sent");
    case Outcome::Kind::copied: return QStringLiteral("Copied — press %1").arg(pasteChord());
    case Outcome::Kind::refused:
        switch (outcome.refusal) {
        case Refusal::axNotTrusted:
            return QStringLiteral("Copied — press %1. Turn on accessibility in your desktop's settings for automatic paste")
                .arg(pasteChord());
        case Refusal::secureInputEnabled:
            return QStringLiteral("Copied — automatic paste blocked by secure input. Leave the secure field, then retry");
        case Refusal::wouldPasteIntoSelf:
        case Refusal::noFrontmostApp:
            return QStringLiteral("Copied — click into your target and press %1, or summon Tovan there").arg(pasteChord());
        case Refusal::frontmostIsSensitiveSystemApp:
            return QStringLiteral("Copied — automatic paste blocked here. Choose another target, then retry");
        case Refusal::targetChanged:
            return QStringLiteral("Copied — focus changed. Click into your target and press %1, or summon Tovan again")
                .arg(pasteChord());
        case Refusal::eventCreationFailed:
            return QStringLiteral("Copied — could not send paste. Click into your target and press %1").arg(pasteChord());
        case Refusal::staleSource:
        case Refusal::sourceVolumeOffline:
            break;
        }
        break;
    case Outcome::Kind::noWritableContent:
    case Outcome::Kind::cancelled:
        break;
    }
    return std::nullopt;
}

} // namespace

// Defined by exclusion, so a content type added later counts as text and goes down the merged-text
// path of commitBatch.
bool ClipboardViewModel::isTextLike(const ClipboardItem& item)
{
    const ContentType type = item.contentType();
    return type != ContentType::image && type != ContentType::file;
}

// A refusal with a specific cause gets its own text. The results without one (written, superseded,
// refused) leave the switch, and the item's type decides instead.
QString ClipboardViewModel::unwritableItemDetail(const ClipboardItem& item, ClipboardManager::WriteResult refusal)
{
    using W = ClipboardManager::WriteResult;
    const QString restore = QStringLiteral(". Restore the source or reconnect its drive, then retry");
    switch (refusal) {
    case W::volumeOffline: return QStringLiteral("Drive not connected — can’t paste") + restore;
    case W::sourceMissing: return QStringLiteral("Original moved or deleted — can’t paste") + restore;
    case W::notRegularFile: return QStringLiteral("Not a regular file (a device, a pipe or a folder) — can’t paste");
    case W::readTooSlow:
        return QStringLiteral("Its file did not answer in time — can’t paste. Retry once its drive responds");
    case W::written:
    case W::superseded:
    case W::refused: break;
    }
    // Texts and stored image bytes have no source to restore: the item itself is unusable.
    if (isTextLike(item) || (item.contentType() == ContentType::image && item.hasImageData()))
        return nothingCopiedNeedsContent;
    // What remains is a file item, or an image without stored bytes; both depend on a source on
    // disk.
    return QStringLiteral("Original moved or deleted — can’t paste") + restore;
}

// Picks one of three paths: merged text, a list of file URLs, or a single item for a mixed
// selection. The text and file paths call done before returning. The mixed path calls it from the
// write's callback, and not at all when that write is superseded or the view model is gone, so a
// caller can't count on an answer.
void ClipboardViewModel::commitBatch(const ItemList& items, const ItemPtr& anchor, bool optionHeld,
                                     BatchPasteOrder order, std::function<void(const PastePreparation&)> done)
{
    ItemList sorted = items;
    // Oldest first. The sort is stable, so items with equal timestamps keep the order they came
    // in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ItemPtr& a, const ItemPtr& b) { return a->timestamp() < b->timestamp(); });
    const int selected = int(sorted.size());
    // Fewer than two items are no batch: nothing is written, and done gets a prepared count of 0.
    if (selected < 2) {
        done({0, selected, !optionHeld, std::nullopt});
        return;
    }

    // Only this copy is reversed. Items stamped 1, 2, 3 are written as 3, 2, 1 in reversed order,
    // while sorted stays chronological because the mixed path takes its last element as the
    // newest.
    ItemList written = sorted;
    if (order == BatchPasteOrder::reversed)
        std::reverse(written.begin(), written.end());

    // The poll passes over the clipboard until this turn's writes are done.
    ClipboardManager& manager = *d_.clipboardManager;
    manager.isBatchPasting = true;
    // Queued, so the reset runs from the event loop after this function has returned. That covers
    // each early return below without a reset of its own.
    QMetaObject::invokeMethod(
        this, [this] { d_.clipboardManager->isBatchPasting = false; }, Qt::QueuedConnection);

    // The two tests are opposites for a single item, and at least two items are present here, so
    // both can't be true. One text and one image make both false, which leads to the mixed path.
    const bool allText = std::all_of(sorted.begin(), sorted.end(), [](const ItemPtr& item) { return isTextLike(*item); });
    const bool allImagesAndFiles = std::all_of(sorted.begin(), sorted.end(), [](const ItemPtr& item) {
        const ContentType type = item->contentType();
        return type == ContentType::image || type == ContentType::file;
    });

    if (allText) {
        // Holds just the texts that have content, in written order, so that the merge, the
        // recorded use and the count agree.
        ItemList texts;
        for (const auto& item : written)
            if (!item->content().isEmpty())
                texts.push_back(item);
        // A clipboard that refused the write is no copy and no use.
        if (texts.empty() || !manager.writeMergedText(texts, d_.textSeparator())) {
            done({0, selected, !optionHeld, std::nullopt});
            return;
        }
        manager.recordUse(texts);
        const int count = int(texts.size());
        // With three texts selected and one of them empty, count is 2 and selected is 3, so the
        // detail says that empty items were skipped.
        done({count, selected, !optionHeld,
              count < selected ? std::optional<QString>(QStringLiteral("Empty items skipped")) : std::nullopt});
        return;
    }

    if (allImagesAndFiles) {
        if (optionHeld) {
            done({0, selected, false,
                  QStringLiteral("Nothing copied — copy one image or file at a time, or use Return to paste the batch")});
            return;
        }
        // Both lists grow together, so use is recorded only for items whose URL went to the
        // clipboard.
        QList<QUrl> urls;
        ItemList offered;
        for (const auto& item : written) {
            if (const auto url = d_.temporaryFileURL(*item)) {
                urls.append(*url);
                offered.push_back(item);
            }
        }
        // Handled apart from a failed write because the cause is known here: no item gave a URL,
        // so the detail can point to the sources.
        if (offered.empty()) {
            done({0, selected, true,
                  QStringLiteral("Nothing copied — restore the source files or reconnect their drive, then retry")});
            return;
        }
        if (!manager.writeFileURLs(urls)) {
            done({0, selected, true, std::nullopt});
            return;
        }
        manager.recordUse(offered);
        const int count = int(offered.size());
        done({count, selected, true,
              count < selected ? std::optional<QString>(QStringLiteral("Unavailable items skipped")) : std::nullopt});
        return;
    }

    // A mixed selection pastes one item: the anchor, else the newest.
    const ItemPtr chosen = anchor ? anchor : sorted.back();
    // The callback may run after the view model is destroyed. The QPointer is null by then, and
    // the callback returns without touching it.
    QPointer<ClipboardViewModel> self(this);
    manager.write(chosen, [self, chosen, selected, optionHeld, done = std::move(done)](ClipboardManager::WriteResult result) {
        if (!self || result == ClipboardManager::WriteResult::superseded)
            return;
        if (ClipboardManager::isRefusal(result)) {
            done({0, selected, !optionHeld, unwritableItemDetail(*chosen, result)});
            return;
        }
        self->d_.clipboardManager->recordUse({chosen});
        // Three selected items give 1 of 3, so the message shows the shortfall along with this
        // detail.
        done({1, selected, !optionHeld, QStringLiteral("Mixed selection — only the selected anchor is used")});
    });
}

// The emptiness test is on the preset's result, not on the item's content, so a preset that leaves
// nothing of a non-empty text also returns false. Use is recorded only after a successful write.
bool ClipboardViewModel::writeFormatted(const ItemPtr& item, const FormatPreset& preset)
{
    const QString formatted = preset.apply(item->content());
    if (formatted.isEmpty() || !d_.clipboardManager->writeOutgoingText(formatted))
        return false;
    d_.clipboardManager->recordUse({item});
    return true;
}

// Empty content returns false before the clipboard is touched. As in writeFormatted, a refused
// write records no use.
bool ClipboardViewModel::writePlainText(const ItemPtr& item)
{
    const QString content = item->content();
    if (content.isEmpty() || !d_.clipboardManager->writeOutgoingText(content))
        return false;
    d_.clipboardManager->recordUse({item});
    return true;
}

// Works on bare text with no item behind it, so no use is recorded. The selected count of 1 keeps
// the "items prepared" part out of the message. The caller's detail appears only on success.
void ClipboardViewModel::copyTextWithFeedback(const QString& text, const QString& detail)
{
    const bool copied = !text.isEmpty() && d_.clipboardManager->writeOutgoingText(text);
    if (copied)
        reportPasteOutcome(Outcome::copied(), {1, 1, false, detail});
    else
        reportPasteOutcome(Outcome::noWritableContent(),
                           {0, 1, false, QStringLiteral("Nothing copied — choose an item or transform with usable text")});
}

// Gives no message only for a cancelled paste. Outcomes where nothing was copied return a complete
// sentence of their own; the rest are built from a headline, a count and a detail.
std::optional<QString> ClipboardViewModel::pasteOutcomeMessage(const AutoPasteService::Outcome& outcome,
                                                               const PastePreparation& preparation)
{
    switch (outcome.kind) {
    case Outcome::Kind::cancelled:
        return std::nullopt;
    case Outcome::Kind::noWritableContent:
        return preparation.detail.value_or(QStringLiteral("Nothing copied — select an available item, then retry"));
    case Outcome::Kind::refused:
        // The other refusals happen with the item already copied, so they go on to a headline that
        // starts with "Copied".
        if (outcome.refusal == Refusal::staleSource || outcome.refusal == Refusal::sourceVolumeOffline)
            return QStringLiteral("Nothing copied — restore the source or reconnect its drive, then retry");
        break;
    case Outcome::Kind::copied:
    case Outcome::Kind::posted:
        break;
    }
    // The dereference relies on the returns above having removed each case for which headline
    // gives nothing.
    QStringList parts{*headline(outcome)};
    // A posted batch of three with one empty text reads "Paste sent · 2 of 3 items prepared ·
    // Empty items skipped". A single item gets no count.
    if (preparation.selectedCount >= 2) {
        if (preparation.preparedCount == preparation.selectedCount)
            parts.append(QString::number(preparation.selectedCount) + QStringLiteral(" items prepared"));
        else
            parts.append(QString::number(preparation.preparedCount) + QStringLiteral(" of ")
                         + QString::number(preparation.selectedCount) + QStringLiteral(" items prepared"));
    }
    if (preparation.detail)
        parts.append(*preparation.detail);
    return parts.join(QStringLiteral(" · "));
}

// quietCopy silences only the copied outcome; refusals and missing content are still shown. A
// presenter that is passed in replaces the default one for this call.
void ClipboardViewModel::reportPasteOutcome(const AutoPasteService::Outcome& outcome,
                                            const PastePreparation& preparation, bool quietCopy,
                                            const Presenter& present)
{
    if (quietCopy && outcome.kind == Outcome::Kind::copied)
        return;
    const auto message = pasteOutcomeMessage(outcome, preparation);
    if (!message)
        return;
    // A refusal counts as a failure even when its text starts with "Copied", because the automatic
    // paste did not happen.
    const bool isFailure = outcome.kind == Outcome::Kind::refused || outcome.kind == Outcome::Kind::noWritableContent;
    (present ? present : d_.presentFeedback)(*message, isFailure);
}
