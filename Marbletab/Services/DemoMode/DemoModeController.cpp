/*
 * Swaps the real item list for an invented one and back. Enabling saves the real list before
 * installing the demo set; captures offered meanwhile are held aside, and disabling restores the
 * saved list, then hands them over. The active flag guards each step, so a second enable cannot
 * overwrite the saved list with demo items.
 */
#include "Marbletab/Services/DemoMode/DemoModeController.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcDemoMode, "DemoMode")

namespace {

bool isTextKind(const ClipboardItem& item)
{
    const ContentType type = item.contentType();
    return type != ContentType::image && type != ContentType::file;
}

} // namespace

DemoModeController::DemoModeController(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
}

void DemoModeController::enable(DemoScenario scenario)
{
    if (isActive_)
        return;
    cachedRealItems_ = d_.items();
    capturedDuringDemo_.clear();
    isActive_ = true;
    Q_EMIT activeChanged(true);
    const std::vector<ItemPtr> demo = build(scenario);
    d_.setItems(ItemList(demo.begin(), demo.end()));
    qCInfo(lcDemoMode, "demo mode on: %s, %d items", qUtf8Printable(toString(scenario)), int(demo.size()));
}

void DemoModeController::disable()
{
    if (!isActive_)
        return;
    isActive_ = false;
    Q_EMIT activeChanged(false);
    ItemList real = cachedRealItems_.value_or(ItemList());
    // An item deleted since activation (Clear History, a delete from another window) stays gone.
    std::erase_if(real, [](const ItemPtr& item) { return item->isDeleted(); });
    d_.setItems(std::move(real));
    cachedRealItems_.reset();
    // The member is emptied before the hand-over, so it holds nothing while the callback runs. The
    // real list is already set by then, so captures join it and not the demo items.
    const std::vector<ItemPtr> captures = std::exchange(capturedDuringDemo_, {});
    d_.ingestBufferedCaptures(captures);
    d_.syncChangeCount();
    qCInfo(lcDemoMode, "demo mode off: %d held-back captures listed", int(captures.size()));
}

// False means the item was not held: demo mode is off, or its text repeats the last one held.
bool DemoModeController::bufferCapture(const ItemPtr& item)
{
    if (!isActive_)
        return false;
    // Only texts repeat: two different pictures of one size share their text and are both kept.
    if (!capturedDuringDemo_.empty()) {
        // Only the newest held capture is compared, so texts A, A, B, A are kept as A, B, A.
        // Normalizing makes an accented letter equal to its letter plus combining mark.
        const ClipboardItem& last = *capturedDuringDemo_.back();
        if (isTextKind(last) && isTextKind(*item)
            && last.content().normalized(QString::NormalizationForm_C)
                   == item->content().normalized(QString::NormalizationForm_C))
            return false;
    }
    capturedDuringDemo_.push_back(item);
    qCInfo(lcDemoMode, "capture stored, listed when demo mode ends: %d waiting", int(capturedDuringDemo_.size()));
    return true;
}

std::vector<DemoModeController::ItemPtr> DemoModeController::build(DemoScenario scenario) const
{
    switch (scenario) {
    case DemoScenario::showcase:
    case DemoScenario::lightAndDark: return d_.factory.showcase();
    case DemoScenario::minimal: return d_.factory.minimalSet();
    case DemoScenario::heavyHistory: return d_.factory.heavyHistory();
    }
    return {};
}
