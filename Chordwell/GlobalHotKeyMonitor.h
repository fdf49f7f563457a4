#pragma once

#include "Chordwell/HotKeyRegistering.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace chordwell {

// System-wide hot keys through the platform's hot-key center (X11 key grabs). A refused grab is
// a failed registration; presses reach the callbacks on the main thread, one event-loop turn
// after the key event.
class GlobalHotKeyMonitor : public HotKeyRegistering {
public:
    // The platform operations, replaceable in tests.
    struct Dependencies {
        // Grabs an X11 keycode with platform::HotKeyCenter modifiers; a token, or 0 if refused.
        std::function<quint64(quint32 x11Keycode, quint32 modifiers, std::function<void()> onPress)> grab;
        std::function<void(quint64 token)> ungrab;
        static Dependencies live();
    };

    explicit GlobalHotKeyMonitor(Dependencies dependencies = Dependencies::live());
    // Releases every grab still held.
    ~GlobalHotKeyMonitor() override;

    bool registerHotKey(const CustomKeyboardShortcut& shortcut, quint32 id, std::function<void()> onTrigger) override;
    void unregister(quint32 id) override;
    void unregisterAll() override;
    bool isRegistered(quint32 id) const override;

    // The hot-key centre's bits for the four shortcut modifiers; other flags dropped.
    static quint32 hotKeyModifiers(ModifierFlags flags);

private:
    struct Entry {
        quint64 token = 0;
        std::function<void()> onTrigger;
    };

    void triggered(quint32 id);

    Dependencies dependencies_;
    std::map<quint32, Entry> entries_;
    // Queued presses are dropped with it when the monitor goes away.
    std::unique_ptr<QObject> context_;
};

} // namespace chordwell
