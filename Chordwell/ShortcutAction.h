#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <QString>

#include <concepts>
#include <optional>
#include <vector>

namespace chordwell {

// An application describes each of its action sets by specialising this template:
//   static const std::vector<A>& allCases();            fixed order
//   static QString rawValue(A);                         the stored name
//   static std::optional<A> fromRawValue(const QString&);  exact, case-sensitive
//   static QString displayName(A);                      title shown and quoted in messages
//   static QString category(A);                         group title
//   static CustomKeyboardShortcut defaultShortcut(A);
template <class A>
struct ShortcutActionTraits;

template <class A>
concept ShortcutAction = std::equality_comparable<A> && requires(A a, const QString& s) {
    { ShortcutActionTraits<A>::allCases() } -> std::convertible_to<const std::vector<A>&>;
    { ShortcutActionTraits<A>::rawValue(a) } -> std::convertible_to<QString>;
    { ShortcutActionTraits<A>::fromRawValue(s) } -> std::convertible_to<std::optional<A>>;
    { ShortcutActionTraits<A>::displayName(a) } -> std::convertible_to<QString>;
    { ShortcutActionTraits<A>::category(a) } -> std::convertible_to<QString>;
    { ShortcutActionTraits<A>::defaultShortcut(a) } -> std::convertible_to<CustomKeyboardShortcut>;
};

} // namespace chordwell
