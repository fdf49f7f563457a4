#pragma once

#include <QList>
#include <QWidget>

class SegmentedPicker;
class SettingsRouter;
class SettingsSection;
class ThemeManager;
class ThemeRow;

namespace platform {
class UserDefaults;
}

// The Overlay tab's "Appearance" and "Theme" sections: the light/dark choice ("appearanceMode";
// whoever shows windows applies it when the key changes) and one row per built-in theme, the
// selected one checked.
class OverlayAppearanceSection : public QWidget {
    Q_OBJECT
public:
    OverlayAppearanceSection(platform::UserDefaults& settings, ThemeManager& themes, SettingsRouter& router,
                             QWidget* parent = nullptr);

    SegmentedPicker* appearancePicker() const { return appearance_; }
    const QList<ThemeRow*>& themeRows() const { return rows_; }

private:
    void refresh();

    platform::UserDefaults& settings_;
    ThemeManager& themes_;
    SegmentedPicker* appearance_;
    QList<ThemeRow*> rows_;
};
