#pragma once

#include "Marbletab/Services/HistoryImport.h"
#include "Marbletab/Views/Settings/DataTools.h"

#include <QWidget>

#include <functional>
#include <optional>

class AnalyticsManager;
class LinkPreviewManager;
class QLabel;
class QProgressBar;
class QPushButton;
class ResultBanner;
class SettingsRouter;

// The maintenance tools of the General tab, shown while "Data & maintenance…" is open: import
// and export of the history, the link-preview cache, and the usage statistics' totals with their
// reset. The result banner lives as long as the section is on screen. An import belongs to the
// long-lived HistoryImport: the section shows its progress with a Cancel button, and a section
// built again while it runs, or after it ended unseen, picks it up.
class DataToolsSection : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        DataTools::Dependencies tools;
        // Lets the user pick one existing JSON file without blocking: `chosen` runs with its path
        // once picked, never when the choice is cancelled. It must not rely on the section, which
        // may be gone by then.
        std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)> chooseImportFile;
        HistoryImport* importer = nullptr;
        LinkPreviewManager* linkPreviews = nullptr;
        // The "Analytics" section shows only with statistics.
        AnalyticsManager* analytics = nullptr;
        static Dependencies live();
    };

    DataToolsSection(Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    // "Import History…": the file chooser, then the import with its progress and banner.
    void presentImportPanel();
    // "Export History…": the export and its banner.
    void exportHistory();
    void clearLinkPreviewCache();

    QPushButton* importButton() const { return import_; }
    // Shown while an import runs.
    QWidget* importProgressRow() const { return progressRow_; }
    QLabel* importProgressCaption() const { return progressCaption_; }
    QProgressBar* importProgressBar() const { return progressBar_; }
    QPushButton* cancelImportButton() const { return cancelImport_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* clearCacheButton() const { return clearCache_; }
    QLabel* cacheCaption() const { return cacheCaption_; }
    QLabel* totalsCaption() const { return totals_; }
    QLabel* searchesCaption() const { return searches_; }
    QPushButton* resetStatisticsButton() const { return resetStatistics_; }
    ResultBanner* banner() const { return banner_; }

private:
    void refreshImportProgress();
    void presentImportOutcome(const HistoryImport::Outcome& outcome);
    void refreshCacheCaption();
    void refreshStatistics();

    Dependencies d_;
    DataTools tools_;
    QPushButton* import_;
    QWidget* progressRow_;
    QLabel* progressCaption_;
    QProgressBar* progressBar_;
    QPushButton* cancelImport_;
    QPushButton* export_;
    QPushButton* clearCache_;
    QLabel* cacheCaption_;
    QLabel* totals_ = nullptr;
    QLabel* searches_ = nullptr;
    QPushButton* resetStatistics_ = nullptr;
    ResultBanner* banner_;
};
