#include "Marbletab/Models/ExcludedApps.h"

#include <QRegularExpression>

namespace ExcludedApps {

QStringList names(const QString& setting)
{
    // Commas and line breaks both separate names: the settings editor is multi-line.
    static const QRegularExpression separators(QStringLiteral("[,\\n\\r\\x{2028}\\x{2029}]"));
    QStringList result;
    for (const QString& piece : setting.split(separators, Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed().toLower();
        if (!name.isEmpty())
            result.push_back(name);
    }
    return result;
}

bool lists(const QString& setting, const QString& appName)
{
    return names(setting).contains(appName.trimmed().toLower());
}

QString adding(const QString& setting, const QString& appName)
{
    const QString name = appName.trimmed();
    if (name.isEmpty() || lists(setting, name))
        return setting;
    // Trailing separators and blanks would leave an empty entry between the two.
    QString kept = setting;
    while (!kept.isEmpty() && (kept.back().isSpace() || kept.back() == u','))
        kept.chop(1);
    return kept.isEmpty() ? name : kept + QStringLiteral(", ") + name;
}

} // namespace ExcludedApps
