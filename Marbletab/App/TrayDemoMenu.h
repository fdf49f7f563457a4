#pragma once

#include "Marbletab/Services/DemoMode/DemoScenario.h"
#include "Marbletab/Themes/AppearanceMode.h"

#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QRect;

// The tray icon's hidden demo menu: built afresh at every opening, so its states are those of
// the moment, and its choices passed on to demo mode and to the application's light/dark choice.
// Main thread only.
class TrayDemoMenu {
public:
    struct Dependencies {
        std::function<bool()> isDemoActive;
        std::function<void(DemoScenario)> enableDemo;
        std::function<void()> disableDemo;
        std::function<AppearanceMode()> appearanceMode;
        std::function<void(AppearanceMode)> setAppearanceMode;
    };

    explicit TrayDemoMenu(Dependencies dependencies);
    // An open menu goes with it: its entries call back into this object.
    ~TrayDemoMenu();

    // Closes the open menu and pops up a new one below the tray icon, or at the
    // pointer when the tray does not tell where the icon is (an invalid `trayIcon`).
    void show(const QRect& trayIcon);
    // The menu while it is open.
    QMenu* menu() const;

    // The menu's entries, by the raw value each carries; a value that names no scenario or
    // appearance does nothing.
    void selectScenario(const QString& rawValue);
    void disableDemoMode();
    void selectCaptureAppearance(const QString& rawValue);

private:
    Dependencies d_;
    QPointer<QMenu> menu_;
};
