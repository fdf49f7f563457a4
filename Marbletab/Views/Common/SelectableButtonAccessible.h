#pragma once

class QWidget;

// Accessibility of the overlay's capsule buttons (surface pills, filter segments): a button whose
// selected state says whether it stands for what is shown.
namespace SelectableButtonAccessible {
// Makes the widget expose itself this way (call in its constructor).
void enable(QWidget* widget);
void setSelected(QWidget* widget, bool selected);
} // namespace SelectableButtonAccessible
