#pragma once

#include "Marbletab/Services/HistoryImport.h"

#include <QString>

#include <functional>
#include <optional>

// What the data tools do and what they say: exporting the history to a file that can be imported
// again, and the words for an import's progress and its result banner. Main thread only.
class DataTools {
public:
    // A finished import or export: the banner's text and whether it went well.
    struct Banner {
        QString text;
        bool succeeded = false;
        friend bool operator==(const Banner&, const Banner&) = default;
    };
    // A written export: where, and how many history items it holds.
    struct Written {
        QString path;
        qsizetype items = 0;
    };

    struct Dependencies {
        // Writes the history with snippets and groups as JSON where exports go, or says why not.
        std::function<std::pair<std::optional<Written>, QString>()> writeExport;
        // While demo mode shows its data, the list is not the user's history: no export.
        std::function<bool()> isDemoActive;
        static Dependencies live();
    };

    explicit DataTools(Dependencies dependencies);

    Banner exportHistory();

    static Banner importBanner(const HistoryImport::Outcome& outcome);
    // The line over the progress bar while an import runs.
    static QString progressText(const HistoryImport::Progress& progress);
    static QString importedMessage(qsizetype imported, qsizetype skipped = 0);
    static QString exportedMessage(const Written& written);

private:
    Dependencies d_;
};
