/*
 * Builds the help action for an application: install puts into a menu what makeAction creates, and
 * triggering it opens the help window.
 */
#include "Lanternpage/Integration/LanternpageCommands.h"

#include "Lanternpage/Window/HelpWindowController.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace lanternpage::LanternpageCommands {

QString title(const HelpContent& content, const std::optional<QString>& appName)
{
    // An empty name still counts as a name and gives " Help"; the window title is used just for
    // nullopt.
    return appName ? *appName + QStringLiteral(" Help") : content.windowTitle;
}

QKeySequence shortcut()
{
    return QKeySequence(QStringLiteral("Ctrl+?"));
}

QAction* makeAction(const HelpContent& content, const std::optional<QString>& appName, QObject* parent)
{
    auto* action = new QAction(title(content, appName), parent);
    action->setShortcut(shortcut());
    action->setShortcutContext(Qt::ApplicationShortcut);
    // The lambda keeps its own copy of the content, so the caller's object may go away before the
    // action is triggered.
    QObject::connect(action, &QAction::triggered, action, [content] { HelpWindowController::showHelp(content); });
    return action;
}

void install(QMenu* menu, const HelpContent& content, const std::optional<QString>& appName)
{
    // The menu is passed as parent because addAction does not take ownership; this way the action
    // is deleted with the menu.
    if (menu)
        menu->addAction(makeAction(content, appName, menu));
}

} // namespace lanternpage::LanternpageCommands
