#pragma once

#include <QMessageBox>

#include <memory>

// Asks to turn on the desktop's accessibility interface, which Tovan needs to find the text
// caret and to paste. "Enable" turns it on for the session; "Not Now" leaves it.
namespace AccessibilityPrompt {

std::unique_ptr<QMessageBox> make();
// Shows the prompt without blocking; one at a time.
void show();

} // namespace AccessibilityPrompt
