/*
 * Derives a panel's border colour and backdrop fills from the theme and pushes them into the
 * panel, which repaints itself. The overlay's path applies the fills and the compositing state
 * first, then chooses between glass and opaque.
 */
#include "Marbletab/OverlayWindow/OverlayChrome.h"

#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/Themes/Theme.h"

QColor OverlayChrome::hairlineColor(const Theme& theme, bool keepOpenTint)
{
    if (!keepOpenTint)
        return theme.hairline.resolved();
    QColor tint = theme.accent.resolved();
    // Replaces the accent's own alpha rather than scaling it.
    tint.setAlphaF(0.3f);
    return tint;
}

void OverlayChrome::pushHairlineBorder(FloatingPanel* panel, bool keepOpenTint, const Theme& theme)
{
    if (panel)
        panel->setBorderColor(hairlineColor(theme, keepOpenTint));
}

bool OverlayChrome::wantsGlass(const Theme& theme, bool reduceTransparency)
{
    return theme.isGlass && !reduceTransparency;
}

void OverlayChrome::applyBackdrop(FloatingPanel* panel, const Theme& theme, bool reduceTransparency)
{
    if (!panel)
        return;
    // A glass theme's surface is translucent; without glass its solid variant stands in.
    panel->setBackdrop(theme.isGlass ? theme.solidSurface.resolved() : theme.surface.resolved(),
                       theme.surface.resolved());
    // Reduced transparency is taken as having no compositor, so the panel then cuts its corners
    // with a mask.
    panel->setCompositing(!reduceTransparency);
}

void OverlayChrome::applyOverlayGlass(OverlayPanel* panel, const Theme& theme, bool reduceTransparency)
{
    if (!panel)
        return;
    applyBackdrop(panel, theme, reduceTransparency);
    panel->setGlass(wantsGlass(theme, reduceTransparency));
}
