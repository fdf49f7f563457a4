/*
 * Plays the hot-key registry for binder tests. Register and unregister requests go into one log
 * before they are judged, while a separate map holds just the registrations that stand, so a test
 * can compare what was asked with what is left. Presses are simulated by running the stored
 * callback directly, with no event loop between.
 */
#pragma once

#include "Chordwell/HotKeyRegistering.h"

#include <map>
#include <vector>

// A registry that records calls and refuses the combinations it is told to.
class FakeHotKeys : public chordwell::HotKeyRegistering {
public:
    struct Call {
        const char* what;
        quint32 id;
        chordwell::CustomKeyboardShortcut shortcut;
    };

    std::vector<chordwell::CustomKeyboardShortcut> refused;
    std::vector<Call> calls;
    std::map<quint32, std::pair<chordwell::CustomKeyboardShortcut, std::function<void()>>> live;

    bool registerHotKey(const chordwell::CustomKeyboardShortcut& shortcut, quint32 id, std::function<void()> onTrigger) override
    {
        calls.push_back({"register", id, shortcut});
        if (shortcut.isUnbound())
            return false;
        // The old registration goes before the refusal check, so a refused combination leaves the
        // id empty, while an unbound one returned earlier and left it intact.
        live.erase(id);
        if (std::find(refused.begin(), refused.end(), shortcut) != refused.end())
            return false;
        live[id] = {shortcut, std::move(onTrigger)};
        return true;
    }
    void unregister(quint32 id) override
    {
        calls.push_back({"unregister", id, {}});
        live.erase(id);
    }
    void unregisterAll() override
    {
        calls.push_back({"unregisterAll", 0, {}});
        live.clear();
    }
    bool isRegistered(quint32 id) const override { return live.count(id) > 0; }

    void press(quint32 id)
    {
        // The count check keeps operator[] from inserting an empty function for an unknown id and
        // then calling it.
        if (live.count(id))
            live[id].second();
    }
};
