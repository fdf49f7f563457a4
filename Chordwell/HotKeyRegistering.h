#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <functional>

namespace chordwell {

// A registry of system-wide hot keys, by caller-chosen ids.
class HotKeyRegistering {
public:
    virtual ~HotKeyRegistering() = default;
    // True when the hot key is live; onTrigger then runs on the main thread for each press.
    virtual bool registerHotKey(const CustomKeyboardShortcut& shortcut, quint32 id, std::function<void()> onTrigger) = 0;
    virtual void unregister(quint32 id) = 0;
    virtual void unregisterAll() = 0;
    virtual bool isRegistered(quint32 id) const = 0;
};

} // namespace chordwell
