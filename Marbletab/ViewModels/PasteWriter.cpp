/*
 * Writes the overlay's selection or a single text through the clipboard manager, records the use
 * of the items written, and passes the result's wording to the toast. A batch is sorted by time
 * and then takes one of three routes by content type: merged text, a file list, or one item for a
 * mixed selection. The text route answers before it returns, the other two from the write's
 * callback. Use is recorded only after a successful write, so a refused one leaves it untouched.
 */
#include "Marbletab/ViewModels/PasteWriter.h"

#include "Marbletab/ViewModels/PasteOutcomeText.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

using Outcome = AutoPasteService::Outcome;

const QString nothingCopiedNeedsContent = QStringLiteral("Nothing copied — select an item with content, then retry");

} // namespace

PasteWriter::PasteWriter(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
}

bool PasteWriter::isTextLike(const ClipboardItem& item)
{
    // Defined by exclusion: a content type added later counts as text here, and would be merged
    // with texts in a batch, unless it is named in this test.
    const ContentType type = item.contentType();
    return type != ContentType::image && type != ContentType::file;
}

QString PasteWriter::unwritableItemDetail(const ClipboardItem& item, ClipboardManager::WriteResult refusal)
{
    using W = ClipboardManager::WriteResult;
    const QString restore = QStringLiteral(". Restore the source or reconnect its drive, then retry");
    switch (refusal) {
    case W::volumeOffline: return QStringLiteral("Drive not connected — can’t paste") + restore;
    case W::sourceMissing: return QStringLiteral("Original moved or deleted — can’t paste") + restore;
    case W::notRegularFile: return QStringLiteral("Not a regular file (a device, a pipe or a folder) — can’t paste");
    case W::readTooSlow:
        return QStringLiteral("Its file did not answer in time — can’t paste. Retry once its drive responds");
    // These results carry no reason of their own, so the item's kind picks the wording below: a
    // refused text asks for an item with content, a refused file for its source.
    case W::written:
    case W::superseded:
    case W::refused: break;
    }
    // Texts and stored image bytes have no source to restore: the item itself is unusable.
    if (isTextLike(item) || (item.contentType() == ContentType::image && item.hasImageData()))
        return nothingCopiedNeedsContent;
    return QStringLiteral("Original moved or deleted — can’t paste") + restore;
}

void PasteWriter::commitBatch(const ItemList& items, const ItemPtr& anchor, bool altHeld, BatchPasteOrder order,
                              std::function<void(const PastePreparation&)> done)
{
    // The sort is stable, so items with equal timestamps keep the order they were passed in.
    ItemList sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ItemPtr& a, const ItemPtr& b) { return a->timestamp() < b->timestamp(); });
    const int selected = int(sorted.size());
    if (selected < 2) {
        done({0, selected, !altHeld, std::nullopt});
        return;
    }

    // Only this copy is reversed. `sorted` stays oldest first, because the mixed route takes its
    // last element as the newest.
    ItemList written = sorted;
    if (order == BatchPasteOrder::reversed)
        std::reverse(written.begin(), written.end());

    // The poll passes over the clipboard until this turn's writes are done.
    ClipboardManager& manager = *d_.clipboardManager;
    manager.isBatchPasting = true;
    // Clearing the flag through the event queue covers all the returns below at once: it drops
    // only after control is back in the event loop.
    QMetaObject::invokeMethod(
        this, [this] { d_.clipboardManager->isBatchPasting = false; }, Qt::QueuedConnection);

    const bool allText = std::all_of(sorted.begin(), sorted.end(), [](const ItemPtr& item) { return isTextLike(*item); });
    const bool allImagesAndFiles = std::all_of(sorted.begin(), sorted.end(), [](const ItemPtr& item) {
        const ContentType type = item->contentType();
        return type == ContentType::image || type == ContentType::file;
    });

    if (allText) {
        // Empty texts are left out of the merge, the recorded use and the count: 3 selected with
        // one empty gives 2 prepared and the remark about skipped items.
        ItemList texts;
        for (const auto& item : written)
            if (!item->content().isEmpty())
                texts.push_back(item);
        // A clipboard that refused the write is no copy and no use.
        if (texts.empty() || !manager.writeMergedText(texts, d_.textSeparator())) {
            done({0, selected, !altHeld, std::nullopt});
            return;
        }
        manager.recordUse(texts);
        const int count = int(texts.size());
        done({count, selected, !altHeld,
              count < selected ? std::optional<QString>(QStringLiteral("Empty items skipped")) : std::nullopt});
        return;
    }

    if (allImagesAndFiles) {
        // On the other routes alt only turns off the automatic paste; here it stops the write as
        // well. Past this point alt is known to be up, which is why the callback passes true for
        // the paste.
        if (altHeld) {
            done({0, selected, false,
                  QStringLiteral("Nothing copied — copy one image or file at a time, or use Return to paste the batch")});
            return;
        }
        // The callback may run after this object is destroyed; the guarded pointer is null by
        // then, and the result is dropped.
        QPointer<PasteWriter> self(this);
        manager.writer().writeFiles(written, [self, selected, done = std::move(done)](
                                                     ClipboardManager::WriteResult result, ItemList offered) {
            using W = ClipboardManager::WriteResult;
            // Both cases end without calling `done`, so a caller must not depend on it being
            // called. After a newer write, this result no longer describes the clipboard.
            if (!self || result == W::superseded)
                return;
            // Tested before the empty list, so that a slow drive is reported as slow and not as
            // missing source files.
            if (result == W::readTooSlow) {
                done({0, selected, true,
                      QStringLiteral("Nothing copied — their files did not answer in time. Retry once their drive responds")});
                return;
            }
            if (offered.empty()) {
                done({0, selected, true,
                      QStringLiteral("Nothing copied — restore the source files or reconnect their drive, then retry")});
                return;
            }
            // Files were offered but the write did not succeed. Without a detail, PasteOutcomeText
            // uses its general sentence when the outcome is one with no writable content.
            if (result != W::written) {
                done({0, selected, true, std::nullopt});
                return;
            }
            // Use and count follow the items offered, not the selection: 4 selected with 3 offered
            // gives 3 prepared and the remark about skipped items.
            self->d_.clipboardManager->recordUse(offered);
            const int count = int(offered.size());
            done({count, selected, true,
                  count < selected ? std::optional<QString>(QStringLiteral("Unavailable items skipped")) : std::nullopt});
        });
        return;
    }

    // A mixed selection pastes one item: the anchor, else the newest.
    const ItemPtr chosen = anchor ? anchor : sorted.back();
    QPointer<PasteWriter> self(this);
    // The callback shares ownership of `chosen`, so the item is still there to word a refusal even
    // if the selection has been let go meanwhile.
    manager.write(chosen, [self, chosen, selected, altHeld, done = std::move(done)](ClipboardManager::WriteResult result) {
        if (!self || result == ClipboardManager::WriteResult::superseded)
            return;
        if (ClipboardWriter::isRefusal(result)) {
            done({0, selected, !altHeld, unwritableItemDetail(*chosen, result)});
            return;
        }
        self->d_.clipboardManager->recordUse({chosen});
        done({1, selected, !altHeld, QStringLiteral("Mixed selection — only the selected anchor is used")});
    });
}

bool PasteWriter::writeFormatted(const ItemPtr& item, const FormatPreset& preset)
{
    // The preset can turn a text with content into an empty one, so the result is what gets
    // tested. False means that nothing was written and no use was recorded.
    const QString formatted = preset.apply(item->content());
    if (formatted.isEmpty() || !d_.clipboardManager->writeOutgoingText(formatted))
        return false;
    d_.clipboardManager->recordUse({item});
    return true;
}

bool PasteWriter::writePlainText(const ItemPtr& item)
{
    const QString content = item->content();
    if (content.isEmpty() || !d_.clipboardManager->writeOutgoingText(content))
        return false;
    d_.clipboardManager->recordUse({item});
    return true;
}

void PasteWriter::copyTextWithFeedback(const QString& text, const QString& detail)
{
    // An empty text is not handed to the clipboard and is reported like a refused write. The
    // selected count of 1 in both reports keeps the item count out of the toast, which shows it
    // from 2 up.
    const bool copied = !text.isEmpty() && d_.clipboardManager->writeOutgoingText(text);
    if (copied)
        reportPasteOutcome(Outcome::copied(), {1, 1, false, detail});
    else
        reportPasteOutcome(Outcome::noWritableContent(),
                           {0, 1, false, QStringLiteral("Nothing copied — choose an item or transform with usable text")});
}

void PasteWriter::reportPasteOutcome(const AutoPasteService::Outcome& outcome, const PastePreparation& preparation,
                                     bool quietCopy, const Presenter& present)
{
    // Quiet applies to a plain copy alone: a sent paste and a refusal are still shown.
    if (quietCopy && outcome.kind == Outcome::Kind::copied)
        return;
    const auto message = PasteOutcomeText::message(outcome, preparation);
    if (!message)
        return;
    // A refusal counts as a failure even where its text begins with "Copied", because the
    // automatic paste did not take place.
    const bool isFailure = outcome.kind == Outcome::Kind::refused || outcome.kind == Outcome::Kind::noWritableContent;
    (present ? present : d_.presentFeedback)(*message, isFailure);
}
