#include "Marbletab/Themes/Contrast.h"

#include <algorithm>
#include <cmath>

namespace contrast {

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

const QColor darkInk(0x1B, 0x1D, 0x22);

} // namespace

QColor over(const QColor& color, const QColor& background)
{
    const QColor base = background.toRgb();
    QColor opaque = mixed(base, color.toRgb(), color.alphaF());
    opaque.setAlpha(255);
    return opaque;
}

double ratio(const QColor& a, const QColor& b)
{
    const QColor back = over(b, Qt::white);
    const double la = luminance(over(a, back));
    const double lb = luminance(back);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor atLeast(const QColor& ink, const QColor& background, double minimum)
{
    if (ratio(ink, background) >= minimum)
        return ink;
    const QColor back = over(background, Qt::white);
    const QColor start = over(ink, back);
    const QColor target = luminance(back) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 50; ++step) {
        const QColor moved = mixed(start, target, step / 50.0);
        if (ratio(moved, back) >= minimum)
            return moved;
    }
    return target;
}

QColor readableInk(const QColor& background)
{
    return ratio(darkInk, background) >= ratio(Qt::white, background) ? darkInk : QColor(Qt::white);
}

QColor textFill(const QColor& accent)
{
    // A little past the minimum: the cores of thin glyphs blend with the fill.
    return atLeast(accent, readableInk(accent), text + 0.3);
}

} // namespace contrast
