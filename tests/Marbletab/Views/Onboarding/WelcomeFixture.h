#pragma once

// A welcome view's dependencies over fakes: a settings file of its own, a global shortcut the
// test changes, the accessibility switch and the help requests.
#include "Marbletab/Views/Onboarding/WelcomeView.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <optional>

struct WelcomeFixture {
    QTemporaryDir dir;
    platform::UserDefaults settings{dir.filePath("settings.json")};
    std::optional<QString> hotkey = QStringLiteral("Super+Shift+V");
    std::function<void()> hotkeyChanged;
    bool trayAvailable = true;
    bool trusted = false;
    int trustRequests = 0;
    int helpRequests = 0;

    WelcomeView::Dependencies dependencies()
    {
        WelcomeView::Dependencies d;
        d.settings = &settings;
        d.currentHotkey = [this] { return hotkey; };
        d.observeHotkey = [this](QObject*, std::function<void()> changed) { hotkeyChanged = std::move(changed); };
        d.isTrayAvailable = [this] { return trayAvailable; };
        d.accessibility.query = [this](QObject*, std::function<void(bool)> done) { done(trusted); };
        d.accessibility.requestTrust = [this] { ++trustRequests; };
        d.accessibility.pollIntervalMs = 5;
        d.openHelp = [this] { ++helpRequests; };
        return d;
    }
};
