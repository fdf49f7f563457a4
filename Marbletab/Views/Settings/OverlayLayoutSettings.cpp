/*
 * Maps the minimal-panel state and the height presets onto stored settings, reading them afresh on
 * each call so that no cached copy can go stale.
 */
#include "Marbletab/Views/Settings/OverlayLayoutSettings.h"

#include "Marbletab/Utilities/SettingsKeys.h"

namespace {

// Any other stored value, such as the 0 written below, leaves the decision to the four bar
// switches.
constexpr qint64 chromeHidden = 1;
constexpr qint64 chromeShown = 2;

} // namespace

OverlayLayoutSettings::OverlayLayoutSettings(platform::UserDefaults& settings, std::function<void()> applyHeight)
    : settings_(settings)
    , applyHeight_(std::move(applyHeight))
{
}

bool OverlayLayoutSettings::minimalPanel() const
{
    const qint64 override = SettingsKeys::chromeOverride.read(settings_);
    if (override == chromeHidden)
        return true;
    if (override == chromeShown)
        return false;
    // A single visible bar is enough to make this false.
    return !SettingsKeys::showOverlayTabs.read(settings_) && !SettingsKeys::showOverlayFilterBar.read(settings_) &&
           !SettingsKeys::showOverlayToolbar.read(settings_) && !SettingsKeys::showOverlaySearch.read(settings_);
}

void OverlayLayoutSettings::setMinimalPanel(bool on)
{
    for (const auto& key : {SettingsKeys::showOverlayTabs, SettingsKeys::showOverlayFilterBar,
                            SettingsKeys::showOverlayToolbar, SettingsKeys::showOverlaySearch})
        key.write(settings_, !on);
    // A leftover 1 or 2 would outrank the switches just written.
    SettingsKeys::chromeOverride.write(settings_, 0);
}

void OverlayLayoutSettings::barSwitched()
{
    SettingsKeys::chromeOverride.write(settings_, 0);
}

OverlayHeightPreset OverlayLayoutSettings::heightPreset() const
{
    return overlayHeightPreset::from(SettingsKeys::overlayHeightVertical.read(settings_));
}

void OverlayLayoutSettings::setHeightPreset(OverlayHeightPreset preset)
{
    // `custom` has no height of its own, so the stored one stays.
    const std::optional<double> height = overlayHeightPreset::height(preset);
    if (!height)
        return;
    SettingsKeys::overlayHeightVertical.write(settings_, *height);
    // The callback is optional and runs after the write, so it can read the new height.
    if (applyHeight_)
        applyHeight_();
}
