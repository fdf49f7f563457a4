#pragma once

#include <QString>
#include <QStringList>

// The "excludedApps" setting: application names separated by commas or line breaks, as typed.
namespace ExcludedApps {

// The names it lists, trimmed and lower-cased; empty pieces dropped.
QStringList names(const QString& setting);
// Whether it lists the application: the whole name, ignoring case and surrounding spaces.
bool lists(const QString& setting, const QString& appName);
// The setting with the application appended after ", "; unchanged when already listed.
QString adding(const QString& setting, const QString& appName);

} // namespace ExcludedApps
