#pragma once

#include <QColor>

class QPushButton;

// The welcome window's button look: a prominent button is filled with `tint`, with bold text that
// reads on it; a plain one keeps the style's bordered button.
void adaptiveGlassButton(QPushButton& button, bool prominent, const QColor& tint);
