/*
 * Pops up a menu built from the demo state and appearance of the moment, and turns the raw strings
 * of its entries into typed calls on the injected functions. The menu deletes itself after hiding,
 * and the QPointer then reads null.
 */
#include "Marbletab/App/TrayDemoMenu.h"

#include "Marbletab/Services/DemoMode/DemoCaptureAppearance.h"
#include "Marbletab/Views/Overlay/DemoMenu.h"

#include <QCursor>
#include <QMenu>
#include <QRect>

TrayDemoMenu::TrayDemoMenu(Dependencies dependencies)
    : d_(std::move(dependencies))
{
}

TrayDemoMenu::~TrayDemoMenu()
{
    // Deleted at once and not by deleteLater, so no entry is left to call a destroyed object.
    // Deleting null does nothing.
    delete menu_.data();
}

void TrayDemoMenu::show(const QRect& trayIcon)
{
    if (menu_)
        menu_->close();  // hiding deletes it
    DemoMenu::Actions actions{
        [this](const QString& raw) { selectScenario(raw); },
        [this] { disableDemoMode(); },
        [this](const QString& raw) { selectCaptureAppearance(raw); },
    };
    QMenu* menu = DemoMenu::build(d_.isDemoActive(), demoCaptureAppearance(d_.appearanceMode()), actions);
    // Deferred because the signal comes while QMenu is still running its own code, and the chosen
    // action may still have to fire.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu_ = menu;
    // Below the icon when the tray tells where it is (XEmbed); SNI hosts often don't: at the pointer.
    menu->popup(trayIcon.isValid() ? trayIcon.topLeft() + QPoint(0, trayIcon.height() + 5) : QCursor::pos());
}

QMenu* TrayDemoMenu::menu() const
{
    return menu_;
}

void TrayDemoMenu::selectScenario(const QString& rawValue)
{
    if (const std::optional<DemoScenario> scenario = fromString<DemoScenario>(rawValue))
        d_.enableDemo(*scenario);
}

void TrayDemoMenu::disableDemoMode()
{
    d_.disableDemo();
}

void TrayDemoMenu::selectCaptureAppearance(const QString& rawValue)
{
    if (const std::optional<DemoCaptureAppearance> appearance = fromString<DemoCaptureAppearance>(rawValue))
        d_.setAppearanceMode(appearanceMode(*appearance));
}
