#pragma once

#include "Marbletab/Models/ClipboardRule.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The capture rules as a captured text meets them: every enabled rule in order.
class CaptureRules {
public:
    using Rules = std::vector<std::shared_ptr<ClipboardRule>>;

    // The text after every enabled rule in order, or nothing when a rule blocks it; `changed`, when
    // given, tells whether a rule made it another text. A text the caller gives up (moved in) is
    // trimmed where it is, not copied. Any thread, given rules no other thread changes (see
    // snapshot).
    static std::optional<QString> apply(const Rules& rules, QString text, bool* changed = nullptr);
    // The enabled rules in order, as copies that belong to no store: for applying off the main
    // thread while the user may edit the originals.
    static Rules snapshot(const Rules& rules);
};
