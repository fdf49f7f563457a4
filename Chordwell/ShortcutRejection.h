#pragma once

#include "Chordwell/ShortcutConflict.h"

namespace chordwell {

// A refused commit: for which action, which candidate, and the first blocking conflict.
struct ShortcutRejection {
    QString actionDisplayName;
    CustomKeyboardShortcut candidate;
    ShortcutConflict conflict;

    QString message() const { return conflict.message(candidate); }

    friend bool operator==(const ShortcutRejection& a, const ShortcutRejection& b)
    {
        return a.actionDisplayName == b.actionDisplayName && a.candidate == b.candidate
            && a.candidate.displayName == b.candidate.displayName && a.conflict == b.conflict;
    }
};

} // namespace chordwell
