#pragma once

#include "Lanternpage/Model/HelpContent.h"

#include <QString>

#include <optional>

class QAction;
class QKeySequence;
class QMenu;
class QObject;

namespace lanternpage {

// The help command for an application's menus and windows: one action titled after the
// application ("Tovan Help"), on Ctrl+?, that opens the help window with the given content.
namespace LanternpageCommands {

// The name followed by " Help"; without a name, the content's window title.
QString title(const HelpContent& content, const std::optional<QString>& appName);
// Ctrl+?.
QKeySequence shortcut();
// A new action (owned by `parent`); its shortcut works in every window of the application.
QAction* makeAction(const HelpContent& content, const std::optional<QString>& appName, QObject* parent);
// Adds that action at the end of `menu`; nothing without a menu.
void install(QMenu* menu, const HelpContent& content, const std::optional<QString>& appName);

} // namespace LanternpageCommands

} // namespace lanternpage
