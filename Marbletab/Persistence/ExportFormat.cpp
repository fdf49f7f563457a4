/*
 * Gives each export format its text name, its display title and its file extension. Parsing
 * inverts toString() by trying the formats listed in allExportFormats, so a format missing from
 * that array could be written but not read back. The match is case sensitive: "csv" is found,
 * "CSV" gives nothing.
 */
#include "Marbletab/Persistence/ExportFormat.h"

QString toString(ExportFormat format)
{
    switch (format) {
    case ExportFormat::json: return QStringLiteral("json");
    case ExportFormat::csv: return QStringLiteral("csv");
    case ExportFormat::txt: return QStringLiteral("txt");
    case ExportFormat::html: return QStringLiteral("html");
    case ExportFormat::markdown: return QStringLiteral("markdown");
    }
    return {};
}

template <>
std::optional<ExportFormat> fromString<ExportFormat>(QStringView text)
{
    for (ExportFormat format : allExportFormats) {
        if (text == toString(format))
            return format;
    }
    return std::nullopt;
}

QString title(ExportFormat format)
{
    switch (format) {
    case ExportFormat::json: return QStringLiteral("JSON");
    case ExportFormat::csv: return QStringLiteral("CSV");
    case ExportFormat::txt: return QStringLiteral("TXT");
    case ExportFormat::html: return QStringLiteral("HTML");
    case ExportFormat::markdown: return QStringLiteral("Markdown");
    }
    return {};
}

QString fileExtension(ExportFormat format)
{
    // Markdown is the one format whose extension differs from its name.
    return format == ExportFormat::markdown ? QStringLiteral("md") : toString(format);
}
