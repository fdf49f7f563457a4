/*
 * Splits the store's size among the content types shown on the count card. Text is added up item
 * by item, and what remains of the total goes to images. The member overload reads the store's
 * size through the injected callback and passes it to the static one, which depends on its
 * arguments alone.
 */
#include "Marbletab/Views/Overlay/DiskUsageEstimator.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"

DiskUsageEstimator::Dependencies DiskUsageEstimator::Dependencies::live()
{
    return {[] { return StorageManager::shared().getStorageSize(); }};
}

DiskUsageEstimator::DiskUsageEstimator(Dependencies dependencies)
    : d_(std::move(dependencies))
{
}

DiskUsage DiskUsageEstimator::estimate(const std::vector<std::shared_ptr<ClipboardItem>>& items) const
{
    return estimate(items, d_.storeBytes ? d_.storeBytes() : 0);
}

DiskUsage DiskUsageEstimator::estimate(const std::vector<std::shared_ptr<ClipboardItem>>& items, qint64 storeBytes)
{
    DiskUsage usage;
    usage.total = storeBytes;
    // Every type gets an entry, because a QHash with a zero entry and one without it compare as
    // unequal.
    for (OverlayFilter filter : breakdownFilters)
        usage.byType.insert(filter, 0);
    bool hasImage = false;
    for (const auto& item : items) {
        const ContentType type = item->contentType();
        if (type == ContentType::image) {
            hasImage = true;
            continue; // an image's text is never counted
        }
        usage.byType[breakdownFilter(type)] += item->estimatedContentUTF8Size();
    }
    qint64 accounted = 0;
    for (OverlayFilter filter : breakdownFilters) {
        if (filter != OverlayFilter::images)
            accounted += usage.byType.value(filter);
    }
    const qint64 rest = usage.total - accounted;
    // With 1000 bytes in total and 400 of text, images get 600. If the text estimates add up to
    // 1200, the rest is -200 and images get 0. Without an image item the rest is assigned to no
    // type, so the types may add up to less than the total.
    usage.byType[OverlayFilter::images] = hasImage && rest > 0 ? rest : 0;
    return usage;
}
