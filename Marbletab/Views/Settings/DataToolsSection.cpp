/*
 * Builds the maintenance tools and connects their buttons to the history importer, the export, the
 * link-preview cache and the statistics. Imports run in the long-lived importer: a click opens a
 * chooser whose callback starts it, progressChanged redraws the progress row, and finished fills
 * the banner. The constructor also takes an outcome left from earlier and draws the state of a
 * running import, so a rebuilt section joins in midway. Export runs to its end within the click.
 * Importer, previews and statistics may each be null; the matching tools then do nothing or are
 * not built.
 */
#include "Marbletab/Views/Settings/DataToolsSection.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Settings/ResultBanner.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"

#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The file name's completer shows its list again when a folder's listing arrives while the name
// field still has the focus, which can be just after the dialog was accepted. A list shown then
// outlives the dialog and, being a popup, holds the keyboard and pointer: the hot key and every
// key after it went to it. The name is completed inside the field instead.
void completeNamesInline(QFileDialog* dialog)
{
    // Reaches the completers that exist at this moment, so it is called once the dialog is set up
    // and before it opens.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        completer->setCompletionMode(QCompleter::InlineCompletion);
}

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
    d.chooseImportFile = [](QWidget* parent, std::function<void(const QString&)> chosen) {
        // Not run in a loop of its own: the window can rebuild, or drop, this section meanwhile.
        auto* dialog = new QFileDialog(parent, QStringLiteral("Choose a JSON export from Tovan."),
                                       ExportImportManager::shared().outputDirectory(),
                                       QStringLiteral("JSON export (*.json)"));
        // open() returns at once, so the dialog has to free itself when it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
        // fileSelected comes with an accepted choice, so a cancelled dialog leaves chosen
        // uncalled. The connection ends with the dialog, not with the section.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, std::move(chosen));
        completeNamesInline(dialog);
        dialog->open();
    };
    d.importer = &HistoryImport::shared();
    d.linkPreviews = &LinkPreviewManager::shared();
    d.analytics = &AnalyticsManager::shared();
    return d;
}

// tools_ is built from d_.tools, as the parameter has been moved from by then; this holds while d_
// is declared before tools_.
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
    progressRow_ = new QWidget(exchange->card());
    auto* progressLayout = new QVBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressCaption_ = new QLabel(progressRow_);
    progressLayout->addWidget(progressCaption_);
    auto* barRow = new QHBoxLayout;
    progressBar_ = new QProgressBar(progressRow_);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(QStringLiteral("Import progress"));
    barRow->addWidget(progressBar_, 1);
    cancelImport_ = new QPushButton(QStringLiteral("Cancel"), progressRow_);
    barRow->addWidget(cancelImport_);
    progressLayout->addLayout(barRow);
    exchange->addRow(progressRow_);
    export_ = new QPushButton(QStringLiteral("Export History…"));
    exchange->addRow(leading(export_, exchange->card()));
    SettingsHighlight::attach(export_, QStringLiteral("advanced.exportHistory"), router);
    exchange->addCaption(QStringLiteral("Save the history with its snippets and groups as a JSON file that Import "
                                        "History can read back."));
    // Created before the importer is asked for an outcome below, since presentImportOutcome()
    // writes to it at once.
    banner_ = new ResultBanner(exchange->card());
    exchange->addRow(banner_);
    layout->addWidget(exchange);

    auto* previews = new SettingsSection(QStringLiteral("Link Previews"), this);
    clearCache_ = new QPushButton(QStringLiteral("Clear Link Preview Cache"));
    previews->addRow(leading(clearCache_, previews->card()));
    SettingsHighlight::attach(clearCache_, QStringLiteral("advanced.clearLinkCache"), router);
    cacheCaption_ = previews->addCaption(QString());
    layout->addWidget(previews);

    // Connected even without an importer: refreshImportProgress() disables the button in that case
    // and presentImportPanel() returns early.
    connect(import_, &QPushButton::clicked, this, &DataToolsSection::presentImportPanel);
    if (d_.importer) {
        connect(cancelImport_, &QPushButton::clicked, d_.importer, &HistoryImport::cancel);
        connect(d_.importer, &HistoryImport::progressChanged, this, &DataToolsSection::refreshImportProgress);
        connect(d_.importer, &HistoryImport::finished, this, &DataToolsSection::presentImportOutcome);
        // An import that ended while no section was on screen.
        if (const std::optional<HistoryImport::Outcome> outcome = d_.importer->takeOutcome())
            presentImportOutcome(*outcome);
    }
    // Sets the first state: the row hidden when idle, or filled in if an import is already under
    // way.
    refreshImportProgress();
    connect(export_, &QPushButton::clicked, this, &DataToolsSection::exportHistory);
    connect(clearCache_, &QPushButton::clicked, this, &DataToolsSection::clearLinkPreviewCache);
    if (d_.linkPreviews)
        connect(d_.linkPreviews, &LinkPreviewManager::cacheChanged, this, &DataToolsSection::refreshCacheCaption);
    refreshCacheCaption();

    // Without statistics the two captions and the reset button stay null, so their accessors
    // return null and refreshStatistics() is not called.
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
    if (!d_.importer || d_.importer->isRunning())
        return;
    // The import outlives this section; the chooser reaches only the importer.
    d_.chooseImportFile(window(), [importer = QPointer<HistoryImport>(d_.importer)](const QString& path) {
        // The importer may have been destroyed while the dialog was open; the QPointer is null
        // then and the choice is dropped.
        if (importer && !path.isEmpty())
            importer->start(path);
    });
}

void DataToolsSection::refreshImportProgress()
{
    const bool running = d_.importer && d_.importer->isRunning();
    import_->setEnabled(d_.importer && !running);
    progressRow_->setVisible(running);
    // The hidden row keeps its last caption and value; they are rewritten when the next run shows
    // it.
    if (!running)
        return;
    const HistoryImport::Progress& progress = d_.importer->progress();
    progressCaption_->setText(DataTools::progressText(progress));
    if (progress.phase == HistoryImport::Phase::reading) {
        progressBar_->setRange(0, 0);  // busy: the size of the work is not known yet
    } else {
        // Scaled to the bar's int range.
        const qsizetype total = std::max<qsizetype>(1, progress.records);
        // Set again here because the reading phase leaves the bar at 0 to 0, its busy state.
        progressBar_->setRange(0, 1000);
        // Multiplied before dividing, or integer division would give 0 until the last record: 250
        // of 2,000 records give 125. With 0 records the total of 1 keeps the division defined. The
        // bar follows records while the caption counts items.
        progressBar_->setValue(int(progress.processedRecords * 1000 / total));
    }
    // One request is enough; the button comes back with the next progress that is not cancelling.
    cancelImport_->setEnabled(!progress.cancelling);
}

void DataToolsSection::presentImportOutcome(const HistoryImport::Outcome& outcome)
{
    // The banner holds its own text, so outcome is not read after takeOutcome(). Taking it keeps a
    // section built later from showing the same result again.
    const DataTools::Banner banner = DataTools::importBanner(outcome);
    banner_->present(banner.text, banner.succeeded);
    d_.importer->takeOutcome(); // told
}

void DataToolsSection::exportHistory()
{
    // The export blocks the event loop, so the cursor is the sign of work. Override cursors stack,
    // so this one needs its restore; refusals and failures come back as a banner and reach it too.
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

// Needs d_.analytics: the constructor calls and connects it only when that is set.
void DataToolsSection::refreshStatistics()
{
    const ClipboardStatistics& statistics = d_.analytics->statistics();
    totals_->setText(QStringLiteral("Total Clipboards: ") + QString::number(statistics.totalClipboards));
    searches_->setText(QStringLiteral("Searches: ") + QString::number(statistics.searchCount));
}

void DataToolsSection::refreshCacheCaption()
{
    // No manager counts as an empty cache, giving "Cached 0 link previews".
    const qsizetype count = d_.linkPreviews ? qsizetype(d_.linkPreviews->cache().size()) : 0;
    cacheCaption_->setText(QStringLiteral("Cached ") + QString::number(count) + QStringLiteral(" link previews"));
}
