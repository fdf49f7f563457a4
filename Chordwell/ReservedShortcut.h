#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <QString>

namespace chordwell {

// A combination that a binder may not hand out, with the name its refusal quotes.
struct ReservedShortcut {
    CustomKeyboardShortcut shortcut;
    QString name;

    friend bool operator==(const ReservedShortcut& a, const ReservedShortcut& b)
    {
        return a.shortcut == b.shortcut && a.name == b.name;
    }
};

} // namespace chordwell
