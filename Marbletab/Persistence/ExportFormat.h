#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// The file formats of a history export. Only JSON can be read back.
enum class ExportFormat { json, csv, txt, html, markdown };

inline constexpr std::array<ExportFormat, 5> allExportFormats{ExportFormat::json, ExportFormat::csv,
                                                              ExportFormat::txt, ExportFormat::html,
                                                              ExportFormat::markdown};
// The order of the export menu: JSON, CSV, Markdown, HTML, TXT.
inline constexpr std::array<ExportFormat, 5> exportMenuOrder{ExportFormat::json, ExportFormat::csv,
                                                             ExportFormat::markdown, ExportFormat::html,
                                                             ExportFormat::txt};

QString toString(ExportFormat format);
template <>
std::optional<ExportFormat> fromString<ExportFormat>(QStringView text);
// "JSON", "CSV", "TXT", "HTML", "Markdown".
QString title(ExportFormat format);
// "json", "csv", "txt", "html", "md".
QString fileExtension(ExportFormat format);
