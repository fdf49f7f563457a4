#pragma once

class QAbstractButton;
class QColor;

namespace DestructiveButton {

// Titles the button in the danger colour while it can be pressed; disabled, it looks disabled
// like any other button, so a red title always means the button acts.
void tint(QAbstractButton* button, const QColor& danger);

} // namespace DestructiveButton
