#pragma once

#include <QtGlobal>

namespace chordwell {

// The key codes stored shortcuts are made of, named by what the key prints on a US keyboard.
// They name key positions: the key that types "z" on US-ANSI is also Key::z on a German layout.
// The values are those of the stored shortcut format and never change.
namespace Key {
inline constexpr qint64 a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9, b = 11, q = 12,
                        w = 13, e = 14, r = 15, y = 16, t = 17, o = 31, u = 32, i = 34, p = 35, l = 37, j = 38,
                        k = 40, n = 45, m = 46;
inline constexpr qint64 digit1 = 18, digit2 = 19, digit3 = 20, digit4 = 21, digit5 = 23, digit6 = 22,
                        digit7 = 26, digit8 = 28, digit9 = 25, digit0 = 29;
inline constexpr qint64 equal = 24, minus = 27, rightBracket = 30, leftBracket = 33, quote = 39, semicolon = 41,
                        backslash = 42, comma = 43, slash = 44, period = 47, grave = 50;
inline constexpr qint64 returnKey = 36, tab = 48, space = 49, backspace = 51, escape = 53, keypadEnter = 76;
inline constexpr qint64 home = 115, pageUp = 116, deleteKey = 117, end = 119, pageDown = 121, insert = 114;
inline constexpr qint64 leftArrow = 123, rightArrow = 124, downArrow = 125, upArrow = 126;
inline constexpr qint64 f1 = 122, f2 = 120, f3 = 99, f4 = 118, f5 = 96, f6 = 97, f7 = 98, f8 = 100, f9 = 101,
                        f10 = 109, f11 = 103, f12 = 111, f13 = 105, f14 = 107, f15 = 113, f16 = 106, f17 = 64,
                        f18 = 79, f19 = 80, f20 = 90;
} // namespace Key

} // namespace chordwell
