/*
 * Exports the history and puts the results of exports and imports into words. exportHistory()
 * reaches the outside through the two injected functions and returns a banner for refusal, failure
 * and success alike, so the caller has one result to show. The import side is static and works
 * from the Outcome or Progress passed in, with no state kept between calls.
 */
#include "Marbletab/Views/Settings/DataTools.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/SharedDemoMode.h"

DataTools::Dependencies DataTools::Dependencies::live()
{
    Dependencies d;
    d.writeExport = []() -> std::pair<std::optional<Written>, QString> {
        const ClipboardManager::ItemList& history = ClipboardManager::shared().items();
        // Copied into the container type the export takes; its size is also the count the banner
        // reports.
        const ExportImportManager::Items items(history.begin(), history.end());
        const auto result = ExportImportManager::shared().exportClipboardHistory(items, ExportFormat::json, true, false);
        if (!result.value)
            return {std::nullopt, result.error};
        return {Written{*result.value, qsizetype(items.size())}, QString()};
    };
    d.isDemoActive = [] { return sharedDemoMode().isActive(); };
    return d;
}

DataTools::DataTools(Dependencies dependencies)
    : d_(std::move(dependencies))
{
}

DataTools::Banner DataTools::exportHistory()
{
    // isDemoActive may be left empty, which means no demo check; writeExport is called unchecked
    // and must be set.
    if (d_.isDemoActive && d_.isDemoActive())
        return {QStringLiteral("Export isn’t available in demo mode. Stop Demo Mode to export your history."), false};
    const auto [written, error] = d_.writeExport();
    if (!written)
        return {QStringLiteral("Export failed: ") + error, false};
    return {exportedMessage(*written), true};
}

DataTools::Banner DataTools::importBanner(const HistoryImport::Outcome& outcome)
{
    using Kind = HistoryImport::Outcome::Kind;
    // Tested before kind, so an unsaved import gets this warning whether it finished, failed or
    // was cancelled.
    if (!outcome.saved) {
        return {QStringLiteral("Import is in memory but not fully saved. Keep Tovan open and use Retry in the save "
                               "alert; don’t import the file again."),
                false};
    }
    switch (outcome.kind) {
    case Kind::failed:
        return {QStringLiteral("Import failed: ") + outcome.error, false};
    case Kind::cancelled:
        // What came in before the cancel is still reported: 3 imported and 1 skipped end in
        // "Imported 3 items; 1 was already in the history."
        return {QStringLiteral("Import cancelled. ") + importedMessage(outcome.imported, outcome.skipped), false};
    case Kind::finished:
        break;
    }
    return {importedMessage(outcome.imported, outcome.skipped), true};
}

QString DataTools::progressText(const HistoryImport::Progress& progress)
{
    using Phase = HistoryImport::Phase;
    if (progress.cancelling)
        return QStringLiteral("Cancelling…");
    switch (progress.phase) {
    case Phase::idle:
        return {};
    case Phase::reading:
        return QStringLiteral("Reading the file…");
    case Phase::importing:
        // The noun follows the total, not the position: "Importing 1 of 20 items…".
        return QStringLiteral("Importing %1 of %2 %3…")
            .arg(progress.processedItems)
            .arg(progress.items)
            .arg(progress.items == 1 ? QStringLiteral("item") : QStringLiteral("items"));
    case Phase::waitingToSave:
        return QStringLiteral("Waiting until the history can be saved…");
    }
    return {};
}

QString DataTools::importedMessage(qsizetype imported, qsizetype skipped)
{
    // Zero takes the plural: 0 imported and 2 skipped give "Imported 0 items; 2 were already in
    // the history."
    QString text = QStringLiteral("Imported ") + QString::number(imported) +
                   (imported == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    if (skipped > 0) {
        text += QStringLiteral("; ") + QString::number(skipped) +
                (skipped == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) + QStringLiteral(" already in the history");
    }
    return text + QLatin1Char('.');
}

QString DataTools::exportedMessage(const Written& written)
{
    // Joined with + instead of arg(), so a %1 inside the path is left alone.
    return QStringLiteral("Exported ") + QString::number(written.items) +
           (written.items == 1 ? QStringLiteral(" item to ") : QStringLiteral(" items to ")) + written.path;
}
