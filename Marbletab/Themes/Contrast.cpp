/*
 * Measures contrast from relative luminance and moves colours until they reach a minimum. ratio()
 * flattens translucent colours with over() before comparing, atLeast() steps an ink towards black
 * or white until ratio() is satisfied, and legible() applies that role by role to a palette.
 */
#include "Marbletab/Themes/Contrast.h"

#include <algorithm>
#include <cmath>

namespace contrast {

namespace {

// Undoes the sRGB encoding of a 0–1 component, as luminance adds up linear light: 0.5 becomes
// about 0.21.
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
    // A translucent background is laid on white first, so the result depends on the order of the
    // arguments when either is translucent.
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
    // Near luminance 0.18 black and white contrast equally, as the square root of 1.05 × 0.05,
    // less 0.05, is about 0.179. Above it black has more room, below it white.
    const QColor target = luminance(back) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 50; ++step) {
        const QColor moved = mixed(start, target, step / 50.0);
        if (ratio(moved, back) >= minimum)
            return moved;
    }
    // Step 50 was already the target, so this is the case where even black or white misses the
    // minimum; the caller gets the best there is.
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

QPalette legible(QPalette palette)
{
    using P = QPalette;
    struct Minimum {
        P::ColorRole ink;
        std::initializer_list<P::ColorRole> backgrounds;
        double ratio;
    };
    static const Minimum minimums[] = {
        {P::WindowText, {P::Window}, text},
        {P::Text, {P::Base}, text},
        {P::ButtonText, {P::Button}, text},
        {P::ToolTipText, {P::ToolTipBase}, text},
        {P::PlaceholderText, {P::Window, P::Base}, text},
        {P::Link, {P::Window, P::Base}, text},
        {P::Dark, {P::Window, P::Base}, control},
        {P::Highlight, {P::Window}, control},
    };
    // Disabled controls are exempt: they may read faintly.
    for (const P::ColorGroup group : {P::Active, P::Inactive}) {
        // Reads the palette as changed so far, so a role with two backgrounds is tested against
        // the second after any move made for the first.
        const auto color = [&](P::ColorRole role) { return palette.color(group, role); };
        for (const Minimum& minimum : minimums)
            for (const P::ColorRole background : minimum.backgrounds)
                palette.setColor(group, minimum.ink, atLeast(color(minimum.ink), color(background), minimum.ratio));
        const QColor ink = color(P::HighlightedText);
        // Tries to move the highlight away from its text first. If that costs it 3:1 against the
        // window, the highlight stays and the text colour moves instead.
        const QColor deeper = atLeast(color(P::Highlight), ink, text);
        if (ratio(deeper, color(P::Window)) >= control)
            palette.setColor(group, P::Highlight, deeper);
        else
            palette.setColor(group, P::HighlightedText, atLeast(ink, color(P::Highlight), text));
    }
    return palette;
}

} // namespace contrast
