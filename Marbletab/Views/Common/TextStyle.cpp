/*
 * Derives the fonts of the named styles from the application's font and picks the two text colours
 * out of a palette. A small table gives each style a size and a weight, and textStyleFont() scales
 * the size to the real body size. Nothing is cached, so a changed application font shows in fonts
 * asked for afterwards.
 */
#include "Marbletab/Views/Common/TextStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// Size in the 13-pixel body scale, and whether the style is emphasised.
struct StyleMetrics {
    qreal size;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::title2: return {17, QFont::Normal};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::headline: return {13, QFont::DemiBold};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::subheadline: return {11, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
    case TextStyle::caption2: return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

} // namespace

QFont textStyleFont(TextStyle style, bool monospaced)
{
    // QFontInfo below gives a pixel size even when this font is set in points, where
    // QFont::pixelSize() is -1.
    const QFont base = QGuiApplication::font();
    // Never smaller than the classic 13-pixel body, so captions stay legible on small defaults.
    const qreal body = std::max<qreal>(13, QFontInfo(base).pixelSize());
    const StyleMetrics m = metrics(style);
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : base;
    // With a body of 16, title3 gives 16 * 15 / 13 = 18.46 and so 18 pixels, and caption 12.3 and
    // so 12.
    font.setPixelSize(int(std::lround(body * m.size / 13)));
    font.setWeight(m.weight);
    return font;
}

QColor primaryTextColor(const QPalette& palette)
{
    // The Active group is named so that the colour stays the same when the window is inactive.
    return palette.color(QPalette::Active, QPalette::Text);
}

QColor secondaryTextColor(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::PlaceholderText);
}

qreal symbolSize(const QFont& font)
{
    // Needs a font sized in pixels, as textStyleFont() returns; one set in points would give -1 +
    // 3 = 2.
    return font.pixelSize() + 3;
}
