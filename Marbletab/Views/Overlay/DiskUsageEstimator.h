#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/ViewModels/OverlayFilter.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

// The count card's estimate of the store's size on disk, split by type: the text types count the
// UTF-8 size of their items' text (scaled from its head for a long text, which stays in the store); images take the rest of the store (its overhead and every
// item's attached data), and only while at least one image item exists.
struct DiskUsage {
    qint64 total = 0;
    QHash<OverlayFilter, qint64> byType;

    qint64 bytes(OverlayFilter filter) const { return byType.value(filter, 0); }
    friend bool operator==(const DiskUsage&, const DiskUsage&) = default;
};

class DiskUsageEstimator {
public:
    struct Dependencies {
        // Bytes of the store file and the files beside it that share its name; 0 when its
        // folder can't be listed.
        std::function<qint64()> storeBytes;

        static Dependencies live();
    };

    explicit DiskUsageEstimator(Dependencies dependencies = Dependencies::live());

    DiskUsage estimate(const std::vector<std::shared_ptr<ClipboardItem>>& items) const;
    static DiskUsage estimate(const std::vector<std::shared_ptr<ClipboardItem>>& items, qint64 storeBytes);

private:
    Dependencies d_;
};
