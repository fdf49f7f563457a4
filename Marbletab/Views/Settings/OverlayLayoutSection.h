#pragma once

#include "Marbletab/Views/Settings/OverlayLayoutSettings.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class NativeDisclosure;
class QCheckBox;
class SegmentedPicker;
class SettingsRouter;

namespace platform {
class UserDefaults;
}

// The Overlay tab's "Layout" and "Visible controls" sections: row density, the side of the caret,
// the height presets, "Minimal panel", and the four bar switches inside the collapsible
// "Customize visible controls…" group.
class OverlayLayoutSection : public QWidget {
    Q_OBJECT
public:
    // `chromeShortcut` gives the current text of the overlay's toggle-chrome shortcut.
    OverlayLayoutSection(platform::UserDefaults& settings, SettingsRouter& router,
                         std::function<QString()> chromeShortcut, std::function<void()> applyHeight,
                         QWidget* parent = nullptr);

    SegmentedPicker* densityPicker() const { return density_; }
    SegmentedPicker* positionPicker() const { return position_; }
    SegmentedPicker* heightPicker() const { return height_; }
    QCheckBox* minimalPanelToggle() const { return minimal_; }
    NativeDisclosure* visibleControlsDisclosure() const { return disclosure_; }
    // The group's switches while it is open, else empty.
    QList<QCheckBox*> visibleControlToggles() const;

private:
    void refresh();
    void refreshGroup();

    platform::UserDefaults& settings_;
    SettingsRouter& router_;
    std::function<QString()> chromeShortcut_;
    OverlayLayoutSettings model_;
    SegmentedPicker* density_;
    SegmentedPicker* position_;
    SegmentedPicker* height_;
    QCheckBox* minimal_;
    NativeDisclosure* disclosure_;
    QWidget* groupSlot_;
    QPointer<QWidget> group_;
};
