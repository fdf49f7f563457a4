#pragma once

#include <QString>

// What the welcome window says, from the global shortcut's text, whether the desktop shows a
// system tray, whether the accessibility switch is on and whether Return pastes.
namespace WelcomeTexts {

QString headline(const QString& hotkey, bool trayAvailable);
// Where to find Tovan's icon, or what to do on a desktop without a tray.
QString trayHint(const QString& hotkey, bool trayAvailable);

QString gateTitle(bool trusted);
QString gateExplanation(bool trusted);
// What the desktop's accessibility switch is and what turning it on does (shown while off).
QString accessibilitySwitch();
QString gateButton();

QString copyStep();
QString openStep(const QString& hotkey);
QString commitInstruction(bool autoPasteOnEnter, bool trusted);

} // namespace WelcomeTexts
