#pragma once

#include <QFont>

// The text styles views ask for by role, sized relative to the application font so they follow
// the desktop's font size: body is the application font, the others step down or up from it.
enum class TextStyle { headline, body, callout, subheadline, footnote, caption, caption2 };

// The font of a style; `semibold` raises the weight (headline is always semibold).
QFont textStyleFont(TextStyle style, bool semibold = false);
