/*
 * Builds the version line of the About tab from two values that compile-time macros may supply.
 */
#include "Marbletab/Views/Settings/AboutInfo.h"

QString AboutInfo::versionText() const
{
    const QString version = shortVersion.value_or(QStringLiteral("1.0"));
    const QString number = build.value_or(QString());
    if (number.isEmpty())
        return QStringLiteral("Version ") + version;
    return QStringLiteral("Version ") + version + QStringLiteral(" (") + number + u')';
}

AboutInfo AboutInfo::current()
{
    // A field whose macro is not defined stays empty, and versionText() then uses its fallback.
    AboutInfo info;
#ifdef TOVAN_VERSION
    info.shortVersion = QStringLiteral(TOVAN_VERSION);
#endif
#ifdef TOVAN_BUILD
    info.build = QStringLiteral(TOVAN_BUILD);
#endif
    return info;
}
