#pragma once

#include "Marbletab/Views/Settings/OverlayBehaviorSection.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class OverlayAppearanceSection;
class OverlayLayoutSection;
class SettingsRouter;
class ThemeManager;

namespace platform {
class UserDefaults;
}

// The Overlay tab: how the overlay looks, how it is laid out and how it behaves.
class OverlaySettingsView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        ThemeManager* themes = nullptr;
        // The current texts of the shortcuts the help texts name.
        std::function<QString()> toggleChromeShortcut;
        OverlayBehaviorSection::ShortcutTexts behaviorShortcuts;
        // Resizes an open overlay to the stored height.
        std::function<void()> applyOverlayHeight;
        static Dependencies live();
    };

    OverlaySettingsView(const Dependencies& dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    static QStringList anchors();

    OverlayAppearanceSection* appearance() const { return appearance_; }
    OverlayLayoutSection* layoutSection() const { return layout_; }
    OverlayBehaviorSection* behavior() const { return behavior_; }

private:
    OverlayAppearanceSection* appearance_;
    OverlayLayoutSection* layout_;
    OverlayBehaviorSection* behavior_;
};
