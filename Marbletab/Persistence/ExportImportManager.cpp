/*
 * Turns a list of clipboard items into one export document on disk, and reads a JSON export back
 * for merging. exportClipboardHistory() names the file from the clock and hands over to
 * exportAs(), which builds the whole document in memory with the chosen format's writer before it
 * writes the file. In the other direction importClipboardHistory() checks, reads and decodes a
 * file without touching the stores, and beginMerge() then ties the decoded data to them. Expected
 * failures come back as a message in Result.
 */
#include "Marbletab/Persistence/ExportImportManager.h"

#include "Marbletab/Models/ModelConversion.h"
#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString typeName(const ClipboardItem& item)
{
    return toString(contentTypeOrText(item.contentTypeRaw()));
}

// The rest is lowered as well, so "richText" becomes "Richtext".
QString capitalised(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// A spreadsheet opening the file runs a cell that starts with one of these as a formula (a copied
// "=HYPERLINK(…)" would fetch and open addresses); a leading apostrophe keeps the cell text, and
// spreadsheets do not show it.
QString inertCell(const QString& text)
{
    // Only the first character counts: "=1+1" becomes "'=1+1", while "a=b" stays as it is. Callers
    // apply this before quoted(), so that the apostrophe ends up inside the cell's quotes.
    static constexpr QStringView formulaStarts = u"=+-@\t\r";
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

// Inside a quoted CSV cell a quote is written twice, so say "hi" becomes "say ""hi""". Commas and
// line breaks in the text then stay within the cell.
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString escapedHTML(QString text)
{
    // The ampersand has to go first. Replaced later, it would also hit the ampersands that the
    // other replacements insert, and the reader would see the entity instead of the character.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return text;
}

// A fence longer than any backtick run in the content, so no content line can close it.
QString codeFence(const QString& content)
{
    // Any other character resets the run. Content whose longest run is 4 backticks gets a fence of
    // 5; content without backticks gets 3, the shortest fence Markdown accepts.
    qsizetype longest = 0;
    qsizetype run = 0;
    for (QChar c : content) {
        run = c == QLatin1Char('`') ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return QString(std::max<qsizetype>(3, longest + 1), QLatin1Char('`'));
}

} // namespace

ExportImportManager::Dependencies ExportImportManager::Dependencies::live()
{
    // The stores are given as functions, so they are reached when an export or a merge asks for
    // them and not when the manager is built.
    return {
        .historyStore = []() -> StorageManager& { return StorageManager::shared(); },
        .libraryStore = []() -> SnippetManager& { return SnippetManager::shared(); },
        // The statistics manager saves its record after every change, so the stored one is current.
        // One that cannot be read is left out of the export.
        .currentStatistics = []() -> std::optional<ClipboardStatistics> {
            const auto bytes = SettingsKeys::clipboardStatistics.read(platform::UserDefaults::standard());
            auto decoded = ClipboardStatistics::decodeFromSettings(bytes);
            if (!decoded)
                return std::nullopt;
            return std::move(decoded).value();
        },
    };
}

ExportImportManager::ExportImportManager(QString outputDirectory, Dependencies dependencies, qint64 maxImportBytes)
    : outputDirectory_(std::move(outputDirectory))
    , dependencies_(std::move(dependencies))
    , maxImportBytes_(maxImportBytes)
{
}

ExportImportManager& ExportImportManager::shared()
{
    // Created on the first call and never deleted, so code that runs during exit can still use it.
    static ExportImportManager* instance = new ExportImportManager(platform::Paths::documentsDirectory());
    return *instance;
}

QString ExportImportManager::baseName(double secondsSince1970)
{
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // which fits well within 64 characters.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, secondsSince1970);
    std::string number(buffer, ec == std::errc() ? end : buffer);
    // A whole number gets a fraction, so 1712345678 becomes "1712345678.0" and 1712345678.25 stays
    // as it is. A form with an exponent is left alone, since digits appended there would alter the
    // number.
    if (number.find_first_of(".e") == std::string::npos)
        number += ".0";
    return QStringLiteral("Tovan_Export_") + QString::fromStdString(number);
}

ExportImportManager::Result<QString> ExportImportManager::exportClipboardHistory(const Items& items,
                                                                                 ExportFormat format,
                                                                                 bool includeSnippets,
                                                                                 bool includeStats)
{
    using namespace std::chrono;
    // Taken in whole microseconds and then divided, so the name has at most about six decimals:
    // 1712345678250000 gives 1712345678.25.
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return exportAs(format, items, baseName(static_cast<double>(micros) / 1e6), includeSnippets, includeStats);
}

ExportImportManager::Result<QString> ExportImportManager::exportAs(ExportFormat format, const Items& items,
                                                                   const QString& name, bool includeSnippets,
                                                                   bool includeStats)
{
    // The user's own folder: created when missing, its mode left as the user has it (the file
    // itself is private).
    if (outputDirectory_.isEmpty() || !QDir().mkpath(outputDirectory_))
        return {std::nullopt, QStringLiteral("The export folder %1 is not available.").arg(outputDirectory_)};
    const QString path = QDir(outputDirectory_).filePath(name + QLatin1Char('.') + fileExtension(format));
    // Read once, before any writer runs, so the document has a single export moment and one locale
    // for all its dates.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    QByteArray bytes;
    // An exception from a writer becomes an error message. Nothing has been written at this point,
    // so an existing file of the same name is left as it was.
    try {
        switch (format) {
        case ExportFormat::json: bytes = jsonBytes(items, includeSnippets, includeStats); break;
        case ExportFormat::csv: bytes = csvText(items); break;
        case ExportFormat::txt: bytes = plainText(items, now, locale); break;
        case ExportFormat::markdown: bytes = markdownText(items, now, locale); break;
        case ExportFormat::html: bytes = htmlText(items, now, locale); break;
        }
    } catch (const std::exception& error) {
        return {std::nullopt, QStringLiteral("Could not encode the export: %1").arg(QString::fromUtf8(error.what()))};
    }
    // The writer returns an error text on failure and nothing on success.
    if (const auto error = platform::AtomicFileWriter::write(path, bytes))
        return {std::nullopt, QStringLiteral("Could not write %1: %2").arg(path, *error)};
    return {path, {}};
}

// Copies the live objects into plain records and encodes those. Snippets and groups travel
// together under one flag.
QByteArray ExportImportManager::jsonBytes(const Items& items, bool includeSnippets, bool includeStats) const
{
    QList<ClipboardItemDTO> itemRecords;
    itemRecords.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items)
        itemRecords.push_back(toDTO(*item));
    QList<SnippetDTO> snippets;
    QList<ClipboardCollectionDTO> collections;
    // Without the flag the library is not even asked for, and both lists are encoded empty. A
    // manager built without a library function can still export its items.
    if (includeSnippets && dependencies_.libraryStore) {
        SnippetManager& library = dependencies_.libraryStore();
        for (const auto& snippet : library.snippets())
            snippets.push_back(toDTO(*snippet));
        for (const auto& collection : library.collections())
            collections.push_back(toDTO(*collection));
    }
    // Stays empty when statistics were not requested, when no function for them was given, or when
    // that function has none to return.
    std::optional<ClipboardStatistics> statistics;
    if (includeStats && dependencies_.currentStatistics)
        statistics = dependencies_.currentStatistics();
    return ClipboardExport(ClipboardExport::currentVersion, QDateTime::currentDateTimeUtc(), std::move(itemRecords),
                           std::move(snippets), std::move(collections), std::move(statistics))
        .encode();
}

QString ExportImportManager::dateText(const QDateTime& date, const QLocale& locale)
{
    // Uses the computer's time zone and the locale's short form, so the same item can read
    // differently on two machines. This text is meant for people; the CSV timestamps do not use
    // it.
    return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
}

QByteArray ExportImportManager::csvText(const Items& items)
{
    QString text = QStringLiteral("ID,Type,Content,Timestamp,Pinned,Tags\n");
    for (const auto& item : items) {
        // The order of the parts must match the header line above. Content and tags hold free
        // text, so those two cells are quoted; the id, timestamp and pinned flag have fixed forms
        // without commas or quotes. Converting to UTC first makes the ISO timestamp end in Z,
        // independent of the local zone. Tags share one cell, as in "work;home", so the formula
        // check looks at the start of the first tag only.
        text += item->id().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(',') + typeName(*item) +
                QLatin1Char(',') + quoted(inertCell(item->content())) + QLatin1Char(',') +
                item->timestamp().toUTC().toString(Qt::ISODate) + QLatin1Char(',') +
                (item->isPinned() ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(',') +
                quoted(inertCell(item->tags().join(QLatin1Char(';')))) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QByteArray ExportImportManager::plainText(const Items& items, const QDateTime& now, const QLocale& locale)
{
    QString text = QStringLiteral("Tovan Clipboard History\nExported: ") + dateText(now, locale) +
                   QStringLiteral("\nTotal Items: ") + QString::number(items.size()) + QLatin1Char('\n') +
                   QString(80, QLatin1Char('=')) + QStringLiteral("\n\n");
    int number = 0;
    for (const auto& item : items) {
        // The number is filled into its short literal before any item text is joined on. Calling
        // arg() on the whole text would replace a "%1" that a user had copied.
        text += QStringLiteral("[%1] ").arg(++number) + typeName(*item).toUpper() + QLatin1Char('\n');
        text += QStringLiteral("Date: ") + dateText(item->timestamp(), locale) + QLatin1Char('\n');
        // An item without tags has no such line, so entries differ in their number of lines.
        if (!item->tags().isEmpty())
            text += QStringLiteral("Tags: ") + item->tags().join(QStringLiteral(", ")) + QLatin1Char('\n');
        text += QLatin1Char('\n') + item->content() + QStringLiteral("\n\n") + QString(80, QLatin1Char('-')) +
                QStringLiteral("\n\n");
    }
    return text.toUtf8();
}

QByteArray ExportImportManager::markdownText(const Items& items, const QDateTime& now, const QLocale& locale)
{
    QString text = QStringLiteral("# Tovan Clipboard History\n\n**Exported:** ") + dateText(now, locale) +
                   QStringLiteral("\n**Total Items:** ") + QString::number(items.size()) +
                   QStringLiteral("\n\n---\n\n");
    int number = 0;
    for (const auto& item : items) {
        // Used twice: capitalised in the heading and unchanged in the Type line.
        const QString type = typeName(*item);
        text += QStringLiteral("## %1. ").arg(++number) + capitalised(type) + QStringLiteral("\n\n");
        text += QStringLiteral("- **Date:** ") + dateText(item->timestamp(), locale) + QLatin1Char('\n');
        text += QStringLiteral("- **Type:** `") + type + QStringLiteral("`\n");
        if (!item->tags().isEmpty()) {
            QStringList tags;
            for (const QString& tag : item->tags())
                tags.push_back(QLatin1Char('`') + tag + QLatin1Char('`'));
            text += QStringLiteral("- **Tags:** ") + tags.join(QStringLiteral(", ")) + QLatin1Char('\n');
        }
        if (item->isPinned())
            text += QStringLiteral("- **Pinned** 📌\n");
        text += QStringLiteral("\n### Content\n\n");
        // Tests the stored type itself. Only code is fenced; other content goes in as it is, so
        // Markdown in it takes effect.
        if (item->contentTypeRaw() == QStringLiteral("code")) {
            const QString fence = codeFence(item->content());
            // The line break before the closing fence is needed because a fence must start its own
            // line, and the content may not end with one.
            text += fence + QLatin1Char('\n') + item->content() + QLatin1Char('\n') + fence + QStringLiteral("\n\n");
        } else {
            text += item->content() + QStringLiteral("\n\n");
        }
        text += QStringLiteral("---\n\n");
    }
    return text.toUtf8();
}

QByteArray ExportImportManager::htmlText(const Items& items, const QDateTime& now, const QLocale& locale)
{
    // The fixed start of the page, built once and shared by later calls. It stops inside the
    // "Exported" paragraph, so the date must be the next thing appended. The styles are part of
    // the page, which therefore needs no second file beside it.
    static const QString head = QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "    <meta charset=\"UTF-8\">\n"
        "    <title>Tovan Export</title>\n"
        "    <style>\n"
        "        body { font-family: -apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif; margin: 40px; background: #f5f5f5; }\n"
        "        .container { max-width: 900px; margin: 0 auto; background: white; padding: 30px; border-radius: 8px; box-shadow: 0 2px 10px rgba(0,0,0,0.1); }\n"
        "        h1 { color: #333; border-bottom: 3px solid #007AFF; padding-bottom: 10px; }\n"
        "        .item { background: #f9f9f9; padding: 20px; margin: 20px 0; border-left: 4px solid #007AFF; border-radius: 4px; }\n"
        "        .item-header { display: flex; justify-content: space-between; margin-bottom: 10px; color: #666; font-size: 14px; }\n"
        "        .item-type { background: #007AFF; color: white; padding: 4px 12px; border-radius: 12px; font-size: 12px; font-weight: bold; }\n"
        "        .item-content { white-space: pre-wrap; font-family: 'SF Mono', Consolas, monospace; background: white; padding: 15px; border-radius: 4px; margin-top: 10px; }\n"
        "        .tags { margin-top: 10px; }\n"
        "        .tag { white-space: pre-wrap; display: inline-block; background: #e8e8e8; padding: 4px 10px; border-radius: 10px; font-size: 12px; margin-right: 5px; }\n"
        "        .pinned { color: #FF9500; font-weight: bold; }\n"
        "    </style>\n"
        "</head>\n"
        "<body>\n"
        "    <div class=\"container\">\n"
        "        <h1>📋 Tovan Clipboard History</h1>\n"
        "        <p><strong>Exported:</strong> ");
    QString text = head + dateText(now, locale) + QStringLiteral("</p>\n        <p><strong>Total Items:</strong> ") +
                   QString::number(items.size()) + QStringLiteral("</p>");
    int number = 0;
    for (const auto& item : items) {
        text += QStringLiteral("    <div class=\"item\">\n        <div class=\"item-header\">\n");
        text += QStringLiteral("            <span><strong>#%1</strong> - ").arg(++number) +
                dateText(item->timestamp(), locale) + QStringLiteral("</span>\n");
        text += QStringLiteral("            <span class=\"item-type\">") + typeName(*item).toUpper() +
                QStringLiteral("</span>\n");
        // Closes the header row only. The item's own element stays open for the pinned mark, the
        // tags and the content, and is closed after the content.
        text += QStringLiteral("        </div>");
        if (item->isPinned())
            text += QStringLiteral("<div class=\"pinned\">📌 Pinned</div>");
        if (!item->tags().isEmpty()) {
            text += QStringLiteral("<div class=\"tags\">");
            for (const QString& tag : item->tags())
                text += QStringLiteral("<span class=\"tag\">") + escapedHTML(tag) + QStringLiteral("</span>");
            text += QStringLiteral("</div>");
        }
        // The content touches its tags on both sides: the style keeps white space, so an indent or
        // line break added here would show up as part of the copied text. Content and tags are
        // escaped, or a copied angle bracket would be read as markup.
        text += QStringLiteral("<div class=\"item-content\">") + escapedHTML(item->content()) +
                QStringLiteral("</div></div>");
    }
    // Closes the container, body and html elements that the fixed start opened.
    text += QStringLiteral("    </div>\n</body>\n</html>");
    return text.toUtf8();
}

// The checks run from cheap to costly: open, file type, size, read, decode. The first one that
// fails ends the import with its own message. The close-on-exec flag keeps the descriptor from
// being inherited by a program started meanwhile.
ExportImportManager::Result<ClipboardExport> ExportImportManager::importClipboardHistory(const QString& path) const
{
    // Opened without waiting (a FIFO would wait for a writer) and checked on the open descriptor,
    // so the file read is the file checked: a device or a pipe could be read forever.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return {std::nullopt, QStringLiteral("Could not read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    struct stat info {};
    // A directory can be opened for reading as well, and is turned away here along with devices
    // and pipes.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return {std::nullopt, QStringLiteral("Could not read %1: it is not a regular file.").arg(path)};
    }
    QFile file;
    // From a successful open on, the QFile owns the descriptor and closes it on every later
    // return. Before that, each failing path has to close it by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {std::nullopt, QStringLiteral("Could not read %1: %2").arg(path, file.errorString())};
    }
    // Tested before readAll(), which would load the whole file into memory. A file of exactly the
    // limit is accepted; one byte more is refused.
    if (file.size() > maxImportBytes_) {
        return {std::nullopt, QStringLiteral("The file is too large to import (%1 bytes; at most %2 bytes).")
                                  .arg(file.size())
                                  .arg(maxImportBytes_)};
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own and may return only part of the data. Without
    // this test a read error would be reported as an invalid export.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("Could not read %1: %2").arg(path, file.errorString())};
    DecodeResult<ClipboardExport> decoded = ClipboardExport::decode(bytes);
    if (!decoded.ok())
        return {std::nullopt, QStringLiteral("The file is not a valid Tovan export: %1").arg(decoded.error().message())};
    return {std::move(decoded).value(), {}};
}

std::unique_ptr<ImportMerge> ExportImportManager::beginMerge(ClipboardExport data) const
{
    // Needs both store functions to be set, unlike jsonBytes(), which skips a missing library:
    // calling an empty std::function throws.
    return std::make_unique<ImportMerge>(std::move(data), dependencies_.historyStore(), dependencies_.libraryStore());
}
