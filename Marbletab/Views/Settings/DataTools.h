#pragma once

#include "Marbletab/Models/ClipboardExport.h"

#include <QString>

#include <functional>
#include <optional>

// What the data tools do and what their result banner says: importing an export file into the
// history and library, and exporting them to a file that can be imported again. Main thread only.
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
        // Reads and decodes an export file (a regular file within the size limit), or says why not.
        std::function<std::pair<std::optional<ClipboardExport>, QString>(const QString& path)> readExport;
        // Merges every item, snippet and group; true when all of it was saved.
        std::function<bool(const ClipboardExport&)> merge;
        std::function<void()> reloadHistory;
        // Writes the history with snippets and groups as JSON where exports go, or says why not.
        std::function<std::pair<std::optional<Written>, QString>()> writeExport;
        // While demo mode shows its data, the list is not the user's history: no export.
        std::function<bool()> isDemoActive;
        static Dependencies live();
    };

    explicit DataTools(Dependencies dependencies);

    Banner importFile(const QString& path);
    Banner exportHistory();

    static QString importedMessage(qsizetype items);
    static QString exportedMessage(const Written& written);

private:
    Dependencies d_;
};
