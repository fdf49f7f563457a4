/*
 * Turns shortcuts into platform key grabs and runs a callback for each press. registerHotKey
 * translates the key and modifiers, asks for a grab, and keeps its token and callback in entries_
 * under the caller's id. A press only queues a call to triggered, which looks the id up again, so
 * entries_ alone decides whether a callback still runs.
 */
#include "Chordwell/GlobalHotKeyMonitor.h"

#include "Platform/HotKeyCenter.h"
#include "Platform/KeyPositionTable.h"

#include <QMetaObject>

namespace chordwell {

GlobalHotKeyMonitor::Dependencies GlobalHotKeyMonitor::Dependencies::live()
{
    return {
        [](quint32 keycode, quint32 modifiers, std::function<void()> onPress) {
            return platform::HotKeyCenter::shared().grab(keycode, modifiers, std::move(onPress));
        },
        [](quint64 token) { platform::HotKeyCenter::shared().ungrab(token); },
    };
}

GlobalHotKeyMonitor::GlobalHotKeyMonitor(Dependencies dependencies)
    : dependencies_(std::move(dependencies)), context_(std::make_unique<QObject>())
{
}

GlobalHotKeyMonitor::~GlobalHotKeyMonitor()
{
    // The grab callbacks hold this and context_, so the grabs are released while both still exist.
    unregisterAll();
}

quint32 GlobalHotKeyMonitor::hotKeyModifiers(ModifierFlags flags)
{
    quint32 modifiers = 0;
    if (flags & Modifier::ctrl)
        modifiers |= platform::HotKeyCenter::Ctrl;
    if (flags & Modifier::shift)
        modifiers |= platform::HotKeyCenter::Shift;
    if (flags & Modifier::alt)
        modifiers |= platform::HotKeyCenter::Alt;
    if (flags & Modifier::super)
        modifiers |= platform::HotKeyCenter::Super;
    return modifiers;
}

bool GlobalHotKeyMonitor::registerHotKey(const CustomKeyboardShortcut& shortcut, quint32 id,
                                         std::function<void()> onTrigger)
{
    // This refusal comes before unregister, so an unbound shortcut leaves the id's current hot key
    // in place. The failures further down leave the id unregistered.
    if (shortcut.isUnbound())
        return false;
    // The old grab goes first, so an id holds at most one token and the new grab does not meet the
    // id's own earlier one.
    unregister(id);
    const std::optional<quint32> keycode = platform::KeyPositionTable::x11Keycode(shortcut.keyCode);
    if (!keycode || !dependencies_.grab)
        return false;
    QObject* context = context_.get();
    const quint64 token = dependencies_.grab(*keycode, hotKeyModifiers(shortcut.modifiers), [this, context, id] {
        // Run the callback on the next turn, outside the key event, and only if the id is
        // still registered then.
        QMetaObject::invokeMethod(context, [this, id] { triggered(id); }, Qt::QueuedConnection);
    });
    if (token == 0)
        return false;
    entries_[id] = Entry{token, std::move(onTrigger)};
    return true;
}

void GlobalHotKeyMonitor::unregister(quint32 id)
{
    auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    // Copied because erase invalidates the iterator, and the token is still needed for the
    // release.
    const quint64 token = it->second.token;
    entries_.erase(it);
    if (dependencies_.ungrab)
        dependencies_.ungrab(token);
}

void GlobalHotKeyMonitor::unregisterAll()
{
    std::map<quint32, Entry> entries;
    // Swapping empties entries_ before the first release, so isRegistered is already false for
    // each id while the grabs are let go.
    entries.swap(entries_);
    for (const auto& [id, entry] : entries) {
        if (dependencies_.ungrab)
            dependencies_.ungrab(entry.token);
    }
}

bool GlobalHotKeyMonitor::isRegistered(quint32 id) const
{
    return entries_.count(id) > 0;
}

void GlobalHotKeyMonitor::triggered(quint32 id)
{
    // If the id was registered anew between the press and this call, the new callback runs.
    auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    // Copy: the callback may unregister the id.
    const std::function<void()> onTrigger = it->second.onTrigger;
    if (onTrigger)
        onTrigger();
}

} // namespace chordwell
