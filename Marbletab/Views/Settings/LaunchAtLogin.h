#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

// The "Launch at login" logic: the stored "autoStartOnLogin" follows the login item on disk each
// time the toggle is shown, and a later change of it registers or removes the item. Each call
// first asks the item's state and acts only when the state differs, so the writes made to follow
// the item never register or remove anything. A failure is printed and the key falls back to the
// item's real state.
class LaunchAtLogin {
public:
    struct Dependencies {
        std::function<bool()> isRegistered;
        // The error's text on failure.
        std::function<std::optional<QString>()> registerItem;
        std::function<std::optional<QString>()> unregisterItem;
        // One line on standard output.
        std::function<void(const QString&)> print;
        static Dependencies live();
    };

    LaunchAtLogin(Dependencies dependencies, platform::UserDefaults& defaults);

    // The toggle is shown: the key takes the item's state.
    void syncFromService();
    // The key changed to `enabled` after the toggle was shown.
    void setLaunchAtLogin(bool enabled);

private:
    Dependencies d_;
    platform::UserDefaults& defaults_;
};
