#pragma once

#include <QColor>

class FloatingPanel;
class OverlayPanel;
class Theme;

// The chrome of the shell's panels from the selected theme: the hairline border (tinted with
// the accent while the overlay stays open) and, for the overlay only, the glass backdrop, which
// needs a glass theme and a compositor to show it.
class OverlayChrome {
public:
    OverlayChrome() = delete;

    static QColor hairlineColor(const Theme& theme, bool keepOpenTint);
    // Nothing when the panel does not exist yet.
    static void pushHairlineBorder(FloatingPanel* panel, bool keepOpenTint, const Theme& theme);

    static bool wantsGlass(const Theme& theme, bool reduceTransparency);
    // The backdrop behind the overlay's content: glass when wanted, else an opaque fill.
    static void applyOverlayGlass(OverlayPanel* panel, const Theme& theme, bool reduceTransparency);
    // The fills of a panel without glass, and whether its corners can be translucent.
    static void applyBackdrop(FloatingPanel* panel, const Theme& theme, bool reduceTransparency);
};
