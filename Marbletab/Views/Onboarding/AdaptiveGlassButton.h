#pragma once

#include <QColor>

class QPushButton;

// The welcome window's button look: a prominent button is filled with `tint`, with bold text that
// reads on it; a plain one shows the tint's text on a faint wash of it.
void adaptiveGlassButton(QPushButton& button, bool prominent, const QColor& tint);
