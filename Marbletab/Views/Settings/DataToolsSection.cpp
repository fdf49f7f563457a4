#include "Marbletab/Views/Settings/DataToolsSection.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Settings/ResultBanner.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The button at its natural width, at the left of its row.
QWidget* leading(QPushButton* button, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setParent(row);
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

} // namespace

DataToolsSection::Dependencies DataToolsSection::Dependencies::live()
{
    Dependencies d;
    d.tools = DataTools::Dependencies::live();
    d.chooseImportFile = [](QWidget* parent) -> std::optional<QString> {
        QFileDialog dialog(parent, QStringLiteral("Choose a JSON export from Tovan."),
                           ExportImportManager::shared().outputDirectory(), QStringLiteral("JSON export (*.json)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    };
    d.linkPreviews = &LinkPreviewManager::shared();
    d.analytics = &AnalyticsManager::shared();
    return d;
}

DataToolsSection::DataToolsSection(Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , d_(std::move(dependencies))
    , tools_(d_.tools)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* exchange = new SettingsSection(QStringLiteral("Import / Export"), this);
    import_ = new QPushButton(QStringLiteral("Import History…"));
    exchange->addRow(leading(import_, exchange->card()));
    SettingsHighlight::attach(import_, QStringLiteral("advanced.importHistory"), router);
    exchange->addCaption(QStringLiteral("Merge clipboard items from a JSON file exported from Tovan."));
    export_ = new QPushButton(QStringLiteral("Export History…"));
    exchange->addRow(leading(export_, exchange->card()));
    SettingsHighlight::attach(export_, QStringLiteral("advanced.exportHistory"), router);
    exchange->addCaption(QStringLiteral("Save the history with its snippets and groups as a JSON file that Import "
                                        "History can read back."));
    banner_ = new ResultBanner(exchange->card());
    exchange->addRow(banner_);
    layout->addWidget(exchange);

    auto* previews = new SettingsSection(QStringLiteral("Link Previews"), this);
    clearCache_ = new QPushButton(QStringLiteral("Clear Link Preview Cache"));
    previews->addRow(leading(clearCache_, previews->card()));
    SettingsHighlight::attach(clearCache_, QStringLiteral("advanced.clearLinkCache"), router);
    cacheCaption_ = previews->addCaption(QString());
    layout->addWidget(previews);

    connect(import_, &QPushButton::clicked, this, &DataToolsSection::presentImportPanel);
    connect(export_, &QPushButton::clicked, this, &DataToolsSection::exportHistory);
    connect(clearCache_, &QPushButton::clicked, this, &DataToolsSection::clearLinkPreviewCache);
    if (d_.linkPreviews)
        connect(d_.linkPreviews, &LinkPreviewManager::cacheChanged, this, &DataToolsSection::refreshCacheCaption);
    refreshCacheCaption();

    if (d_.analytics) {
        auto* analytics = new SettingsSection(QStringLiteral("Analytics"), this);
        totals_ = analytics->addCaption(QString());
        searches_ = analytics->addCaption(QString());
        for (QLabel* line : {totals_, searches_})
            line->setForegroundRole(QPalette::WindowText);
        resetStatistics_ = new QPushButton(QStringLiteral("Reset Statistics"));
        analytics->addRow(leading(resetStatistics_, analytics->card()));
        SettingsHighlight::attach(resetStatistics_, QStringLiteral("advanced.resetStatistics"), router);
        layout->addWidget(analytics);
        // At once, without a confirmation.
        connect(resetStatistics_, &QPushButton::clicked, d_.analytics, &AnalyticsManager::resetAllStatistics);
        connect(d_.analytics, &AnalyticsManager::statisticsChanged, this, &DataToolsSection::refreshStatistics);
        refreshStatistics();
    }
}

void DataToolsSection::presentImportPanel()
{
    const std::optional<QString> path = d_.chooseImportFile(window());
    if (!path || path->isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const DataTools::Banner result = tools_.importFile(*path);
    QApplication::restoreOverrideCursor();
    banner_->present(result.text, result.succeeded);
}

void DataToolsSection::exportHistory()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const DataTools::Banner result = tools_.exportHistory();
    QApplication::restoreOverrideCursor();
    banner_->present(result.text, result.succeeded);
}

void DataToolsSection::clearLinkPreviewCache()
{
    if (d_.linkPreviews)
        d_.linkPreviews->clearCache();
    refreshCacheCaption();
}

void DataToolsSection::refreshStatistics()
{
    const ClipboardStatistics& statistics = d_.analytics->statistics();
    totals_->setText(QStringLiteral("Total Clipboards: ") + QString::number(statistics.totalClipboards));
    searches_->setText(QStringLiteral("Searches: ") + QString::number(statistics.searchCount));
}

void DataToolsSection::refreshCacheCaption()
{
    const qsizetype count = d_.linkPreviews ? qsizetype(d_.linkPreviews->cache().size()) : 0;
    cacheCaption_->setText(QStringLiteral("Cached ") + QString::number(count) + QStringLiteral(" link previews"));
}
