#pragma once

#include "Marbletab/Themes/ThemeColor.h"

// The toolkit's named colours (orange, red, …) as fixed light and dark values, the same on
// every desktop.
enum class SystemColor { red, orange, yellow, green, teal, blue, purple, pink, cyan, gray };

ThemeColor systemColor(SystemColor color);
