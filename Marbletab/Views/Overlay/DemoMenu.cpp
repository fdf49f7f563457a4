/*
 * Assembles the demo menu from three sections: the scenarios, the way out of demo mode and the
 * capture appearances. Each connection copies its callback and raw value, so the Actions passed in
 * may be gone by the time an item is chosen. All three callbacks must be set, because they are
 * called without a check. Without a parent, the caller has to delete the menu.
 */
#include "Marbletab/Views/Overlay/DemoMenu.h"

#include "Marbletab/Services/DemoMode/DemoScenario.h"
#include "Marbletab/Views/Common/Mnemonics.h"

#include <QMenu>

namespace DemoMenu {

namespace {

void addHeader(QMenu* menu, const QString& title)
{
    // A disabled action serves as a heading: it is listed but can't be triggered.
    menu->addAction(Mnemonics::literal(title))->setEnabled(false);
}

} // namespace

QMenu* build(bool demoActive, DemoCaptureAppearance currentAppearance, const Actions& actions, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    addHeader(menu, QStringLiteral("Demo Mode"));
    menu->addSeparator();
    for (DemoScenario scenario : allDemoScenarios) {
        QAction* item = menu->addAction(Mnemonics::literal(title(scenario)));
        item->setData(toString(scenario));
        // Scenarios and the disable item are enabled in opposite states, so going from one
        // scenario to another means leaving demo mode first.
        item->setEnabled(!demoActive);
        QObject::connect(item, &QAction::triggered, menu,
                         [select = actions.selectScenario, raw = toString(scenario)] { select(raw); });
    }
    menu->addSeparator();
    QAction* disable = menu->addAction(Mnemonics::literal(QStringLiteral("Disable Demo Mode")));
    disable->setEnabled(demoActive);
    QObject::connect(disable, &QAction::triggered, menu, [disableDemo = actions.disableDemo] { disableDemo(); });
    menu->addSeparator();
    addHeader(menu, QStringLiteral("Capture Appearance"));
    // These items stay enabled whether or not demo mode is active.
    for (DemoCaptureAppearance appearance : allDemoCaptureAppearances) {
        QAction* item = menu->addAction(Mnemonics::literal(title(appearance)));
        item->setData(toString(appearance));
        // Only the current choice shows a mark; the others show none, not an empty box.
        if (appearance == currentAppearance) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        QObject::connect(item, &QAction::triggered, menu,
                         [select = actions.selectAppearance, raw = toString(appearance)] { select(raw); });
    }
    return menu;
}

} // namespace DemoMenu
