#pragma once

#include "Marbletab/Services/DemoMode/DemoCaptureAppearance.h"

#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The tray icon's hidden demo menu: demo data sets, leaving demo mode and the appearance for
// screenshots. Built afresh at every opening, so its states are those of the moment; it does not
// re-validate itself while open. Each action item carries its raw value as data.
namespace DemoMenu {

struct Actions {
    std::function<void(const QString& scenario)> selectScenario;
    std::function<void()> disableDemo;
    std::function<void(const QString& appearance)> selectAppearance;
};

QMenu* build(bool demoActive, DemoCaptureAppearance currentAppearance, const Actions& actions,
             QWidget* parent = nullptr);

} // namespace DemoMenu
