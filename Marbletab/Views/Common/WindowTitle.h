#pragma once

#include <QString>

// Every window names the product once, as the desktop's other windows do: "Settings — Tovan". A
// title that names it already ("Welcome to Tovan", "Tovan Help") stays as it is. Titles are
// shown as set: no application display name is set for Qt to append a second time.
inline QString productWindowTitle(const QString& title)
{
    static const QString product = QStringLiteral("Tovan");
    return title.contains(product) ? title : title + QStringLiteral(" \u2014 ") + product;
}
