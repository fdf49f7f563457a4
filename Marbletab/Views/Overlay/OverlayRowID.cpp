/*
 * Builds a row's text id, so one item listed in two sections gives two different texts.
 */
#include "Marbletab/Views/Overlay/OverlayRowID.h"

#include "Platform/ObjectStore/FieldValue.h"

QString OverlayRowID::toString() const
{
    const QString item = platform::uuidText(itemID);
    if (!isSectioned())
        return item;
    return sectionID + QLatin1Char('#') + item;
}
