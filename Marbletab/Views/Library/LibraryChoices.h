#pragma once

#include <QColor>
#include <QStringList>

// The icons and colours offered for groups and smart lists, stored by name, and the colour a
// stored name is drawn in.
namespace LibraryChoices {

// "folder", "bookmark.fill", … "cart.fill": twelve symbol names in the order offered.
const QStringList& iconChoices();
// "blue", "orange", "green", "red", "purple", "pink", "teal", "yellow", "gray".
const QStringList& colorChoices();
// One of the nine names, compared exactly; any other name is drawn in `accent`.
QColor color(const QString& name, const QColor& accent);

inline QString defaultGroupIcon() { return QStringLiteral("folder"); }
inline QString defaultSmartListIcon() { return QStringLiteral("line.3.horizontal.decrease.circle"); }
inline QString defaultColor() { return QStringLiteral("blue"); }

} // namespace LibraryChoices
