#pragma once

#include "Marbletab/Views/Settings/DataTools.h"

#include <QWidget>

#include <functional>
#include <optional>

class AnalyticsManager;
class LinkPreviewManager;
class QLabel;
class QPushButton;
class ResultBanner;
class SettingsRouter;

// The maintenance tools of the General tab, shown while "Data & maintenance…" is open: import
// and export of the history, the link-preview cache, and the usage statistics' totals with their
// reset. The result banner lives as long as the
// section is on screen.
class DataToolsSection : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        DataTools::Dependencies tools;
        // The export file the user picks, if any: one existing JSON file.
        std::function<std::optional<QString>(QWidget* parent)> chooseImportFile;
        LinkPreviewManager* linkPreviews = nullptr;
        // The "Analytics" section shows only with statistics.
        AnalyticsManager* analytics = nullptr;
        static Dependencies live();
    };

    DataToolsSection(Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    // "Import History…": the file chooser, then the import and its banner.
    void presentImportPanel();
    // "Export History…": the export and its banner.
    void exportHistory();
    void clearLinkPreviewCache();

    QPushButton* importButton() const { return import_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* clearCacheButton() const { return clearCache_; }
    QLabel* cacheCaption() const { return cacheCaption_; }
    QLabel* totalsCaption() const { return totals_; }
    QLabel* searchesCaption() const { return searches_; }
    QPushButton* resetStatisticsButton() const { return resetStatistics_; }
    ResultBanner* banner() const { return banner_; }

private:
    void refreshCacheCaption();
    void refreshStatistics();

    Dependencies d_;
    DataTools tools_;
    QPushButton* import_;
    QPushButton* export_;
    QPushButton* clearCache_;
    QLabel* cacheCaption_;
    QLabel* totals_ = nullptr;
    QLabel* searches_ = nullptr;
    QPushButton* resetStatistics_ = nullptr;
    ResultBanner* banner_;
};
