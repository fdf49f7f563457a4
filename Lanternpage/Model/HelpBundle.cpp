/*
 * Finds files directly inside one folder and gives that folder as a URL. The constructor brings
 * the folder to a single form, on which path() and resourceURL() rely when they add their own
 * slash. path() checks the name before it touches the file system.
 */
#include "Lanternpage/Model/HelpBundle.h"

#include <QFileInfo>

namespace lanternpage {

HelpBundle::HelpBundle(QString folder)
    : folder_(std::move(folder))
{
    // "/a/help//" becomes "/a/help"; the size check keeps a lone "/" from turning empty.
    while (folder_.size() > 1 && folder_.endsWith(QLatin1Char('/')))
        folder_.chop(1);
}

QUrl HelpBundle::resourceURL() const
{
    // ":/help" gives "qrc:/help/". Without the closing slash a relative picture name would resolve
    // beside the folder, not inside it.
    if (folder_.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + folder_ + QLatin1Char('/'));
    return QUrl::fromLocalFile(folder_ + QLatin1Char('/'));
}

bool HelpBundle::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

std::optional<QString> HelpBundle::path(const QString& name, const QString& defaultExtension) const
{
    if (!isPlainFileName(name))
        return std::nullopt;
    // The extension is whatever follows the last dot; without one the default is added.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    // With the default "md", both "intro" and "intro." give "intro.md", while "a.b.txt" stays as
    // it is.
    const QString file = base + QLatin1Char('.') + (extension.isEmpty() ? defaultExtension : extension);
    const QString candidate = folder_ + QLatin1Char('/') + file;
    if (!QFileInfo(candidate).isFile())
        return std::nullopt;
    return candidate;
}

} // namespace lanternpage
