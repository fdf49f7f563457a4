/*
 * Ties a check box to a stored Boolean in both directions: a toggle writes the key, and a change
 * of the key reloads the box.
 */
#include "Marbletab/Views/Settings/SettingsToggle.h"

#include "Platform/UserDefaults.h"

#include <QSignalBlocker>

SettingsToggle::SettingsToggle(const QString& title, const SettingsKey<bool>& key, platform::UserDefaults& settings,
                               QWidget* parent, std::function<void(bool)> changed)
    : QCheckBox(title, parent)
    , key_(key)
    , settings_(settings)
{
    refresh();
    connect(this, &QCheckBox::toggled, this, [this, changed = std::move(changed)](bool on) {
        key_.write(settings_, on);
        if (changed)
            changed(on);
    });
    connect(&settings_, &platform::UserDefaults::valueChanged, this, [this](const QString& name) {
        if (name == key_.key())
            refresh();
    });
}

void SettingsToggle::refresh()
{
    // Without the blocker, loading a stored value would emit toggled, write the key again and run
    // `changed`.
    const QSignalBlocker blocker(this);
    setChecked(key_.read(settings_));
}
