/*
 * Builds the welcome window's sentences from plain arguments and keeps no state, so the view can
 * ask for them again whenever a fact changes. Flags choose between whole wordings, and the
 * shortcut's text is inserted as given. The gate and the last step take the paste key from the
 * same helper, so both spell it alike.
 */
#include "Marbletab/Views/Onboarding/WelcomeTexts.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"

namespace WelcomeTexts {

namespace {

// The paste key of other applications (Ctrl+V), as the shortcut library writes it.
QString pasteKey()
{
    return chordwell::keyText(chordwell::Key::v, chordwell::Modifier::ctrl);
}

} // namespace

QString headline(const QString& hotkey, bool trayAvailable)
{
    // The tray changes the opening sentence alone: for "Ctrl+K" without a tray the result is
    // "Tovan runs in the background. Press Ctrl+K to summon it at your cursor."
    const QString where = trayAvailable ? QStringLiteral("Tovan lives in your system tray.")
                                        : QStringLiteral("Tovan runs in the background.");
    return where + QStringLiteral(" Press ") + hotkey + QStringLiteral(" to summon it at your cursor.");
}

QString trayHint(const QString& hotkey, bool trayAvailable)
{
    if (trayAvailable)
        return QStringLiteral("Look for this icon in your panel’s system tray, usually in a corner of the screen. "
                              "Click it to open Tovan.");
    // With no icon to click, the shortcut is the way in, so this text also says where Settings,
    // Help and Quit are found.
    return QStringLiteral("Your desktop shows no system tray, so Tovan has no icon there. Press ") + hotkey
        + QStringLiteral(" in any app to open it; its More menu (⋮) has Settings, Help and Quit.");
}

QString gateTitle(bool trusted)
{
    return trusted ? QStringLiteral("Accessibility access granted") : QStringLiteral("Grant Accessibility access");
}

QString gateExplanation(bool trusted)
{
    return trusted ? QStringLiteral("You're all set — Tovan can anchor the overlay at your cursor and paste into other apps.")
                   : QStringLiteral("Automatic paste and caret anchoring need this permission. Without it, Tovan opens "
                                    "near the mouse pointer; choose a clip, then press ") + pasteKey() + QStringLiteral(" in your app.");
}

QString accessibilitySwitch()
{
    // The words "off right now" hold only while access is missing; WelcomeView hides this label
    // once trusted.
    return QStringLiteral("On Linux this is your desktop’s accessibility switch (assistive technologies), which is "
                          "off right now. Turning it on here enables it for your session; apps that were already "
                          "open may need a restart before Tovan can find their text cursor.");
}

QString gateButton()
{
    return QStringLiteral("Turn On Accessibility");
}

QString copyStep()
{
    return QStringLiteral("Copy something in any app.");
}

QString openStep(const QString& hotkey)
{
    return QStringLiteral("Press ") + hotkey + QStringLiteral(" to open Tovan, then select the clip.");
}

QString commitInstruction(bool autoPasteOnEnter, bool trusted)
{
    // The setting is tested before trust: with automatic paste off, the user pastes by hand
    // whether access is granted or not, so both cases share this text.
    if (!autoPasteOnEnter)
        return QStringLiteral("Press Return to copy, then press ") + pasteKey() +
               QStringLiteral(" in your app. Automatic paste is currently off in Keyboard settings.");
    // From here on automatic paste is enabled, and trust decides whether Return is described as
    // pasting or Alt with Return as the way to copy.
    if (trusted)
        return QStringLiteral("Press Return to paste. Hold Alt while pressing Return to copy without pasting.");
    return QStringLiteral("Hold Alt while pressing Return to copy, then press ") + pasteKey() +
           QStringLiteral(" in your app. Automatic paste needs Accessibility access.");
}

} // namespace WelcomeTexts
