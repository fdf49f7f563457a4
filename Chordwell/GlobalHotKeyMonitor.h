#pragma once

#include "Chordwell/HotKeyRegistering.h"

#include <QObject>
#include <QString>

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

    static constexpr quint32 defaultSignature = 0x43574748; // "CWGH"

    explicit GlobalHotKeyMonitor(quint32 signature = defaultSignature, Dependencies dependencies = Dependencies::live());
    explicit GlobalHotKeyMonitor(const QString& signature, Dependencies dependencies = Dependencies::live());
    // Releases every grab still held.
    ~GlobalHotKeyMonitor() override;

    quint32 signature() const { return signature_; }

    bool registerHotKey(const CustomKeyboardShortcut& shortcut, quint32 id, std::function<void()> onTrigger) override;
    void unregister(quint32 id) override;
    void unregisterAll() override;
    bool isRegistered(quint32 id) const override;

    // Four UTF-8 bytes, first in the most significant position; any other length gives "CWGH".
    static quint32 fourCharCode(const QString& text);
    // The hot-key centre's bits for the four shortcut modifiers; other flags dropped.
    static quint32 hotKeyModifiers(ModifierFlags flags);

private:
    struct Entry {
        quint64 token = 0;
        std::function<void()> onTrigger;
    };

    void triggered(quint32 id);

    quint32 signature_;
    Dependencies dependencies_;
    std::map<quint32, Entry> entries_;
    // Queued presses are dropped with it when the monitor goes away.
    std::unique_ptr<QObject> context_;
};

} // namespace chordwell
