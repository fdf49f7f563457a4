#pragma once

#include <QColor>
#include <QPalette>

// How well one colour reads on another, as the accessibility guidelines measure it (WCAG 2.1):
// text wants 4.5:1 against its background, control borders and focus marks 3:1.
namespace contrast {

inline constexpr double text = 4.5;
inline constexpr double control = 3.0;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white). A translucent
// colour counts as laid over the other.
double ratio(const QColor& a, const QColor& b);
// `color` laid over the opaque `background`.
QColor over(const QColor& color, const QColor& background);
// `ink` as it is when it reaches `minimum` against `background`, else moved just far enough
// towards black (on a light background) or white (on a dark one).
QColor atLeast(const QColor& ink, const QColor& background, double minimum);
// The near-black or the white that reads better on `background`.
QColor readableInk(const QColor& background);
// `accent` as a fill under text in its readable ink: a mid-tone accent, on which neither ink
// reaches 4.5:1, moved just far enough away from the ink.
QColor textFill(const QColor& accent);
// `palette` with every active and inactive role that falls short moved just far enough: text,
// secondary text and links at 4.5:1 on the window and in fields, control borders (Dark) and the
// highlight as a focus mark at 3:1. Text on the highlight keeps its ink where a deeper highlight
// still marks focus, else its ink moves. Colours that reach their minimum stay as they are.
QPalette legible(QPalette palette);

} // namespace contrast
