#pragma once

#include "Marbletab/Views/Overlay/DiskUsageEstimator.h"
#include "Marbletab/Views/Overlay/FooterCounters.h"

#include <QString>

#include <vector>

class ClipboardViewModel;

// What the count detail card says: the surface's name, its count rows, the per-type table and
// the disk estimate. Built when the card is about to show, never while painting.
struct CountDetailModel {
    struct Row {
        QString label;
        QString value;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct TypeRow {
        OverlayFilter filter = OverlayFilter::text;
        FooterCounters::TypeCount counts;
        friend bool operator==(const TypeRow&, const TypeRow&) = default;
    };
    struct Inputs {
        QString surfaceName;
        bool groupSelected = false;
        int todayCount = 0;
        int surfaceCount = 0;
        int pinnedCount = 0;
        int filteredCount = 0;
        QHash<OverlayFilter, FooterCounters::TypeCount> types;
        DiskUsage disk;

        static Inputs from(const ClipboardViewModel& viewModel, const FooterCounters& counters,
                           const DiskUsageEstimator& estimator);
    };

    QString title;
    std::vector<Row> rows;
    std::vector<TypeRow> typeRows;
    DiskUsage disk;

    static CountDetailModel make(const Inputs& inputs);
    // A byte count as the card shows it (negative counts show as 0).
    static QString formattedBytes(qint64 bytes);
};
