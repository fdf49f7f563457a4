/*
 * Collects the numbers behind the count card and turns them into titled rows. Inputs::from takes a
 * snapshot of the view model, and make() works from that snapshot alone, so it needs no live view
 * model. Disk sizes stay raw bytes in the model; the card formats them through formattedBytes.
 */
#include "Marbletab/Views/Overlay/CountDetailModel.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"

#include <QLocale>

CountDetailModel::Inputs CountDetailModel::Inputs::from(const ClipboardViewModel& viewModel,
                                                        const FooterCounters& counters,
                                                        const DiskUsageEstimator& estimator)
{
    Inputs inputs;
    const auto& surface = viewModel.surfaceItems();
    inputs.surfaceName = viewModel.surfaceName();
    inputs.groupSelected = viewModel.selectedCollection() != nullptr;
    inputs.todayCount = counters.todayItemCount(viewModel.lists().copiedAt());
    inputs.surfaceCount = int(surface.size());
    inputs.pinnedCount = FooterCounters::pinnedItemCount(viewModel.items());
    inputs.filteredCount = int(viewModel.filteredItems().size());
    inputs.types = counters.typeBreakdown(surface);
    // The estimate needs all items, not just the surface: it subtracts their text from the size of
    // the whole store, and text left out would be counted as images.
    inputs.disk = estimator.estimate(viewModel.items());
    return inputs;
}

CountDetailModel CountDetailModel::make(const Inputs& inputs)
{
    CountDetailModel model;
    model.title = inputs.surfaceName;
    const auto number = [](int n) { return QString::number(n); };
    model.rows.push_back({QStringLiteral("Shown today"), number(inputs.todayCount)});
    if (inputs.groupSelected) {
        model.rows.push_back({QStringLiteral("In ") + inputs.surfaceName, number(inputs.surfaceCount)});
    } else {
        model.rows.push_back({QStringLiteral("In history"), number(inputs.surfaceCount)});
        if (inputs.pinnedCount > 0)
            model.rows.push_back({QStringLiteral("Saved (all groups)"), number(inputs.pinnedCount)});
    }
    // With 120 items on the surface and 30 left by the filter the row appears; with equal counts
    // it would only repeat the row above.
    if (inputs.filteredCount != inputs.surfaceCount)
        model.rows.push_back({QStringLiteral("Showing (filtered)"), number(inputs.filteredCount)});
    // breakdownFilters fixes the order of the rows, which a QHash can't, and a type missing from
    // the hash still gets a row.
    for (OverlayFilter filter : breakdownFilters)
        model.typeRows.push_back({filter, inputs.types.value(filter)});
    model.disk = inputs.disk;
    return model;
}

// With one decimal, 1500000 bytes read as 1.5 MB in an English locale.
QString CountDetailModel::formattedBytes(qint64 bytes)
{
    // Decimal units, as file sizes are shown on the desktop.
    return QLocale().formattedDataSize(qMax<qint64>(0, bytes), 1, QLocale::DataSizeSIFormat);
}
