#pragma once

#include <QFont>

// The named text styles of the views, scaled from the application font so that the desktop's
// font size is respected: body is the application font's size, the others keep their classic
// proportions to it (title3 15 : body 13 : callout 12 : subheadline 11 : caption 10).
enum class TextStyle { title2, title3, headline, body, callout, subheadline, caption, caption2 };

// The font of a style; `monospaced` swaps in the fixed-pitch family at the same size.
QFont textStyleFont(TextStyle style, bool monospaced = false);

class QPalette;
class QColor;

// The system's label colours for a palette: primary text, and the dimmer secondary text of
// captions and metadata (the palette's placeholder colour, as the system theme's own).
QColor primaryTextColor(const QPalette& palette);
QColor secondaryTextColor(const QPalette& palette);

// The side of the square box a symbol takes when drawn in a text style's font.
qreal symbolSize(const QFont& font);
