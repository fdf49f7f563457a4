#pragma once

#include "Marbletab/Utilities/SettingsKey.h"

#include <QCheckBox>

#include <functional>

namespace platform {
class UserDefaults;
}

// A switch bound to one Boolean key: it shows the stored value, follows changes made elsewhere,
// and writes the key the moment the user flips it. `changed` runs after a flip by the user only.
class SettingsToggle : public QCheckBox {
    Q_OBJECT
public:
    SettingsToggle(const QString& title, const SettingsKey<bool>& key, platform::UserDefaults& settings,
                   QWidget* parent = nullptr, std::function<void(bool)> changed = {});

private:
    void refresh();

    SettingsKey<bool> key_;
    platform::UserDefaults& settings_;
};
