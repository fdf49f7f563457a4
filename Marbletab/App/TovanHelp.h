#pragma once

#include "Lanternpage/Model/HelpContent.h"

#include <QString>

#include <optional>

class QAction;

// Tovan's own help: the topics bundled with the program (":/help"), plus a page of the default
// keyboard shortcuts made from the shortcut tables, and the help window in Tovan's look.
namespace TovanHelp {

// Built on first use and kept for the life of the process; a missing or broken manifest gives a
// single fallback topic instead.
const lanternpage::HelpContent& content();
// The content from a bundle, as content() builds it.
lanternpage::HelpContent load(const lanternpage::HelpBundle& bundle);
// The generated "Keyboard Shortcuts" topic.
lanternpage::HelpTopic shortcutsTopic();
// Opens the help window (or brings it forward), on `topicID` when given.
void show(const std::optional<QString>& topicID = std::nullopt);
// The one "Tovan Help" command on Ctrl+?, for every window that offers it: a second action on the
// same keys would make both ambiguous.
QAction* action();

} // namespace TovanHelp
