#include "Marbletab/Views/Settings/DataTools.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"

DataTools::Dependencies DataTools::Dependencies::live()
{
    Dependencies d;
    d.readExport = [](const QString& path) {
        auto result = ExportImportManager::shared().importClipboardHistory(path);
        return std::make_pair(std::move(result.value), result.error);
    };
    d.merge = [](const ClipboardExport& data) { return ExportImportManager::shared().mergeImportedData(data, true, true); };
    // A long history comes back a slice per turn of the event loop, so the window stays responsive.
    d.reloadHistory = [] { ClipboardManager::shared().loadItemsInSlices(); };
    d.writeExport = []() -> std::pair<std::optional<Written>, QString> {
        const ClipboardManager::ItemList& history = ClipboardManager::shared().items();
        const ExportImportManager::Items items(history.begin(), history.end());
        const auto result = ExportImportManager::shared().exportClipboardHistory(items, ExportFormat::json, true, false);
        if (!result.value)
            return {std::nullopt, result.error};
        return {Written{*result.value, qsizetype(items.size())}, QString()};
    };
    d.isDemoActive = [] { return DemoModeController::shared().isActive(); };
    return d;
}

DataTools::DataTools(Dependencies dependencies)
    : d_(std::move(dependencies))
{
}

DataTools::Banner DataTools::importFile(const QString& path)
{
    const auto [decoded, error] = d_.readExport(path);
    if (!decoded)
        return {QStringLiteral("Import failed: ") + error, false};
    const bool allSaved = d_.merge(*decoded);
    d_.reloadHistory();
    if (!allSaved) {
        return {QStringLiteral("Import is in memory but not fully saved. Keep Tovan open and use Retry in the save "
                               "alert; don’t import the file again."),
                false};
    }
    return {importedMessage(decoded->items().size()), true};
}

DataTools::Banner DataTools::exportHistory()
{
    if (d_.isDemoActive && d_.isDemoActive())
        return {QStringLiteral("Export isn’t available in demo mode. Stop Demo Mode to export your history."), false};
    const auto [written, error] = d_.writeExport();
    if (!written)
        return {QStringLiteral("Export failed: ") + error, false};
    return {exportedMessage(*written), true};
}

QString DataTools::importedMessage(qsizetype items)
{
    return QStringLiteral("Imported ") + QString::number(items) + (items == 1 ? QStringLiteral(" item.") : QStringLiteral(" items."));
}

QString DataTools::exportedMessage(const Written& written)
{
    return QStringLiteral("Exported ") + QString::number(written.items) +
           (written.items == 1 ? QStringLiteral(" item to ") : QStringLiteral(" items to ")) + written.path;
}
