#include "Marbletab/Views/TextStyle.h"

#include <QApplication>

namespace {

// Point sizes of the styles relative to a 13-point body.
qreal relativeSize(TextStyle style)
{
    switch (style) {
    case TextStyle::headline:
    case TextStyle::body: return 13.0 / 13.0;
    case TextStyle::callout: return 12.0 / 13.0;
    case TextStyle::subheadline: return 11.0 / 13.0;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2: return 10.0 / 13.0;
    }
    return 1.0;
}

} // namespace

QFont textStyleFont(TextStyle style, bool semibold)
{
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // Keep the small styles readable on desktops with a small default font.
    font.setPointSizeF(qMax(7.0, base * relativeSize(style)));
    if (semibold || style == TextStyle::headline)
        font.setWeight(QFont::DemiBold);
    return font;
}
