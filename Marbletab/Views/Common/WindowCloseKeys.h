#pragma once

// The desktop's keys for closing a window from the keyboard, one rule for every ordinary window
// of the application (settings, statistics, groups, help, welcome and any later one): Escape or
// Ctrl+W closes it the way its close button does, once nothing inside it took the key. A popup
// (a menu, a combo box's list, a completion list) takes the keys while it is open, and a shortcut
// recorder takes Escape to end its recording, so Escape closes them first and the window only at
// the next press. Dialogs and sheets close on Escape themselves (QDialog); the overlay and the
// floating panels answer their own keys.
namespace WindowCloseKeys {

// Applies the rule to every window of the application from now on; once is enough.
void install();

} // namespace WindowCloseKeys
