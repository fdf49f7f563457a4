#pragma once

#include <QString>

namespace platform::sql {

// A table or column name as SQL text: in double quotes, its own double quotes doubled, so any name
// is read as a name.
inline QString quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace platform::sql
