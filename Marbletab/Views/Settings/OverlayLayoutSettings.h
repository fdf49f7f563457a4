#pragma once

#include "Marbletab/Models/OverlayHeightPreset.h"

#include <functional>

namespace platform {
class UserDefaults;
}

// The decisions behind the Overlay tab's layout controls that stand for more than one key:
// "Minimal panel", derived from the four bar switches and the overlay's own chrome toggle, and the
// height presets over the stored height.
class OverlayLayoutSettings {
public:
    // `applyHeight` tells the open overlay to take the stored height at once.
    OverlayLayoutSettings(platform::UserDefaults& settings, std::function<void()> applyHeight);

    // On while the overlay's chrome toggle hides the bars, off while it shows them, and otherwise
    // on exactly when all four bars are switched off.
    bool minimalPanel() const;
    // Switches all four bars the other way and clears the chrome toggle's override.
    void setMinimalPanel(bool on);
    // One bar switched by hand: the override gives way to the switches again.
    void barSwitched();

    OverlayHeightPreset heightPreset() const;
    // Stores the preset's height and applies it; `custom` is never stored.
    void setHeightPreset(OverlayHeightPreset preset);

private:
    platform::UserDefaults& settings_;
    std::function<void()> applyHeight_;
};
