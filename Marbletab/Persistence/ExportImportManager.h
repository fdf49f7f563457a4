#pragma once

#include "Marbletab/Models/ClipboardExport.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardStatistics.h"
#include "Marbletab/Persistence/ExportFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ImportMerge;
class SnippetManager;
class StorageManager;

// Writes the history to a file (JSON, CSV, plain text, Markdown, HTML) in the user's documents
// folder, each file private (0600), reads a JSON export back, and starts merging one into the
// store. Main thread only, but for importClipboardHistory().
class ExportImportManager {
public:
    using Items = std::vector<std::shared_ptr<ClipboardItem>>;

    // The written file, or why there is none.
    template <class T>
    struct Result {
        std::optional<T> value;
        QString error;
        bool ok() const { return value.has_value(); }
    };

    struct Dependencies {
        std::function<StorageManager&()> historyStore;
        std::function<SnippetManager&()> libraryStore;
        // The usage statistics at this moment; nothing when no statistics are kept.
        std::function<std::optional<ClipboardStatistics>()> currentStatistics;
        static Dependencies live();
    };

    // Larger import files are refused before they are read.
    static constexpr qint64 defaultMaxImportBytes = 512LL * 1024 * 1024;

    explicit ExportImportManager(QString outputDirectory, Dependencies dependencies = Dependencies::live(),
                                 qint64 maxImportBytes = defaultMaxImportBytes);

    // Writes into the user's documents folder (platform::Paths::documentsDirectory()).
    static ExportImportManager& shared();

    const QString& outputDirectory() const { return outputDirectory_; }

    // "Tovan_Export_<seconds since 1970>", the seconds in their shortest exact decimal form with at
    // least one digit after the point. The flags reach only the JSON writer.
    Result<QString> exportClipboardHistory(const Items& items, ExportFormat format, bool includeSnippets = false,
                                           bool includeStats = false);
    // Writes `<outputDirectory>/<baseName>.<extension>` atomically, mode 0600, creating the
    // folder when it is missing.
    Result<QString> exportAs(ExportFormat format, const Items& items, const QString& baseName,
                             bool includeSnippets = false, bool includeStats = false);

    // Reads and decodes a JSON export; any failure yields nothing. No effect on the store. Safe
    // on any thread: a large file is read on a worker.
    Result<ClipboardExport> importClipboardHistory(const QString& path) const;
    // The merge of an export's items, snippets and groups into the history and library stores,
    // to be run a slice at a time.
    std::unique_ptr<ImportMerge> beginMerge(ClipboardExport data) const;

    static QString baseName(double secondsSince1970);
    // The text formats, as bytes. `now` is the "Exported" moment; dates use `locale`. A CSV text
    // cell that a spreadsheet would run as a formula (starting with =, +, -, @, a tab or a carriage
    // return) starts with an apostrophe.
    static QByteArray csvText(const Items& items);
    static QByteArray plainText(const Items& items, const QDateTime& now, const QLocale& locale);
    static QByteArray markdownText(const Items& items, const QDateTime& now, const QLocale& locale);
    static QByteArray htmlText(const Items& items, const QDateTime& now, const QLocale& locale);
    static QString dateText(const QDateTime& date, const QLocale& locale);

private:
    QByteArray jsonBytes(const Items& items, bool includeSnippets, bool includeStats) const;

    QString outputDirectory_;
    Dependencies dependencies_;
    qint64 maxImportBytes_;
};
