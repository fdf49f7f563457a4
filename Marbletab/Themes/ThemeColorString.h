#pragma once

#include <QColor>
#include <QStringView>

// Theme palettes write colours as short texts: hexadecimal ("#3f72ad", "f0f", "#11223380") or
// functional ("rgba(249,250,253,0.66)"). Reading never fails: whatever cannot be read becomes
// magenta, so a bad palette entry shows on screen instead of stopping anything.
//
// Kept free of everything but QtGui so the fuzzer can compile it on its own.

// Opaque sRGB magenta, the marker of a missing or unreadable colour.
QColor themeMagenta();

// Red, green and blue of the functional form are not clamped: values beyond 0…1 give an
// extended-range colour. Alpha is clamped to 0…1 (QColor has no extended alpha).
QColor colorFromThemeString(QStringView text);
