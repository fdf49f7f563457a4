#pragma once

// The collapsible groups of the settings window, whose content shows only while they are open.
enum class SettingsDisclosureGroup {
    dataMaintenance, // "Data & maintenance…" (General)
    demoScreenshots, // "Demo & screenshots…" (General)
    visibleControls, // "Customize visible controls…" (Overlay)
};
