/*
 * Converts panel densities to and from their stored names; panelDensityOrFull adds a fallback to
 * the reader, so its callers need not handle an unknown name.
 */
#include "Marbletab/Models/PanelDensity.h"

QString toString(PanelDensity density)
{
    switch (density) {
    case PanelDensity::full: return QStringLiteral("full");
    case PanelDensity::compact: return QStringLiteral("compact");
    case PanelDensity::list: return QStringLiteral("list");
    }
    return QStringLiteral("full");
}

template <>
std::optional<PanelDensity> fromString<PanelDensity>(QStringView text)
{
    return enumFromString(text, allPanelDensities);
}

PanelDensity panelDensityOrFull(QStringView stored)
{
    return fromString<PanelDensity>(stored).value_or(PanelDensity::full);
}
