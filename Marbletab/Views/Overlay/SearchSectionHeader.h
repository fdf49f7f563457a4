#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// The header above one section of an everywhere search: the section's symbol, its title on one
// line (cut at the tail) and its item count, pushed to the leading edge; caption, semibold, in
// the theme's secondary text colour (the count fainter). It scrolls away with its rows.
struct SearchSectionHeader {
    QString icon;
    QString title;
    int count = 0;

    static int height();
    void paint(QPainter& painter, const QRect& rect, const Theme& theme) const;

    static QFont font();
};
