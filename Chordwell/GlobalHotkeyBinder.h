/*
 * Joins a shortcut store, the handlers of an action set and a hot-key monitor. setHandler,
 * activate and finishRecording register through registerIfPossible, which needs a handler and a
 * bound shortcut. commit registers by itself, because it must undo the stored change when the grab
 * fails. Being active and recording are separate states, so the end of a recording brings hot keys
 * back only in an active binder.
 */
#pragma once

#include "Chordwell/GlobalHotKeyMonitor.h"
#include "Chordwell/GlobalHotkeyError.h"
#include "Chordwell/ShortcutBinder.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace chordwell {

// Keeps an action set's system-wide hot keys in step with their stored shortcuts. A new shortcut
// is checked and stored by the inner binder, then registered; when the system refuses it, the
// previous shortcut is stored and registered again. While a recorder captures keys every hot key
// is lifted, so pressing the current combination does not fire it.
template <ShortcutAction A>
class GlobalHotkeyBinder : public ObservableObject {
public:
    using Traits = ShortcutActionTraits<A>;

    // The store is held by reference and must outlive the binder. A monitor passed in should serve
    // this binder alone, since ids start at 1 for each action set and unregisterAll is called on
    // the whole monitor.
    GlobalHotkeyBinder(ShortcutStore<A>& store, std::shared_ptr<HotKeyRegistering> monitor, ShortcutPolicy policy,
                       SystemShortcutState systemState, QObject* parent = nullptr)
        : ObservableObject(parent), store_(store),
          monitor_(monitor ? std::move(monitor) : std::make_shared<GlobalHotKeyMonitor>()),
          binder_(store, nullptr, std::move(policy), std::move(systemState))
    {
    }

    // The handlers die with the binder, so its hot keys go too.
    ~GlobalHotkeyBinder() override { monitor_->unregisterAll(); }

    ShortcutStore<A>& store() const { return store_; }
    const std::optional<GlobalHotkeyError>& lastError() const { return lastError_; }
    bool isRecording() const { return isRecording_; }
    bool isActive() const { return isActive_; }

    const ShortcutPolicy& policy() const { return binder_.policy(); }
    void setPolicy(ShortcutPolicy policy) { binder_.setPolicy(std::move(policy)); }

    // The id of an action's hot key: its position in the set plus one.
    static quint32 hotKeyID(A action)
    {
        // The third action in allCases gets id 3. An action missing from the list gets 0, which no
        // listed action has.
        const auto& all = Traits::allCases();
        const auto it = std::find(all.begin(), all.end(), action);
        return it == all.end() ? 0 : quint32(it - all.begin()) + 1;
    }

    void setHandler(std::function<void()> handler, A action)
    {
        handlers_[action] = std::move(handler);
        Q_EMIT changed();
        // Registration also runs for an empty handler, which makes registerIfPossible remove the
        // hot key. Otherwise activate or finishRecording picks the handler up later.
        if (isActive_ && !isRecording_)
            registerIfPossible(action);
    }

    void activate()
    {
        setActive(true);
        // When activated during a recording, the hot keys wait for finishRecording to register
        // them.
        if (!isRecording_)
            syncRegistrations();
    }

    void deactivate()
    {
        setActive(false);
        monitor_->unregisterAll();
    }

    void beginRecording()
    {
        setRecording(true);
        setLastError(std::nullopt);
        monitor_->unregisterAll();
    }

    void finishRecording()
    {
        // A finish without a begin does nothing, so registrations are not made a second time.
        if (!isRecording_)
            return;
        setRecording(false);
        if (isActive_)
            syncRegistrations();
    }

    void onRecordingChange(bool recording)
    {
        if (recording)
            beginRecording();
        else
            finishRecording();
    }

    bool commit(const CustomKeyboardShortcut& candidate, A action)
    {
        // Read before the inner binder stores the candidate, since the rollback below needs the
        // old value.
        const CustomKeyboardShortcut previous = store_.shortcut(action);
        if (!binder_.commit(candidate, action)) {
            // Relies on the inner binder having a lastRejection whenever its commit returns false.
            setLastError(GlobalHotkeyError::refused(binder_.lastRejection()->conflict));
            return false;
        }
        setLastError(std::nullopt);
        const quint32 id = hotKeyID(action);
        // Clearing a shortcut needs no grab, so it succeeds whether or not the binder is active.
        if (candidate.isUnbound()) {
            monitor_->unregister(id);
            return true;
        }
        const auto handler = handlers_.find(action);
        // With no live hot key wanted yet, storing is enough. The candidate is registered once the
        // binder is activated or a handler is set.
        if (!isActive_ || handler == handlers_.end() || !handler->second)
            return true;
        if (monitor_->registerHotKey(candidate, id, trigger(action)))
            return true;
        // The old shortcut goes back straight into the store, not through the inner binder's
        // commit. Its hot key must be registered again too, because GlobalHotKeyMonitor drops the
        // id's old grab before trying the new one.
        store_.setShortcut(previous, action);
        if (!previous.isUnbound())
            monitor_->registerHotKey(previous, id, trigger(action));
        // Set last, because it emits changed: listeners then already read the restored shortcut
        // from the store.
        setLastError(GlobalHotkeyError::rejectedByOS(candidate, previous));
        return false;
    }

    std::vector<ShortcutConflict> conflicts(A action, const CustomKeyboardShortcut& candidate) const
    {
        return binder_.conflicts(action, candidate);
    }

    std::vector<ShortcutConflict> advisories(A action) const { return binder_.advisories(action); }

    Binding<CustomKeyboardShortcut> binding(A action)
    {
        // Both functions hold this, so the binding must not outlive the binder. The setter drops
        // commit's result; a failure shows in lastError.
        return {[this, action] { return store_.shortcut(action); },
                [this, action](const CustomKeyboardShortcut& value) { commit(value, action); }};
    }

private:
    // Calls the action's handler as it is when the hot key fires.
    std::function<void()> trigger(A action)
    {
        return [this, action] {
            auto it = handlers_.find(action);
            if (it != handlers_.end() && it->second)
                it->second();
        };
    }

    void registerIfPossible(A action)
    {
        const CustomKeyboardShortcut shortcut = store_.shortcut(action);
        const auto handler = handlers_.find(action);
        const quint32 id = hotKeyID(action);
        // The other branch matters on a repeated sync: it removes the hot key of an action that
        // has lost its shortcut or handler.
        if (handler != handlers_.end() && handler->second && !shortcut.isUnbound())
            monitor_->registerHotKey(shortcut, id, trigger(action));
        else
            monitor_->unregister(id);
    }

    void syncRegistrations()
    {
        for (A action : Traits::allCases())
            registerIfPossible(action);
    }

    void setLastError(std::optional<GlobalHotkeyError> error)
    {
        // An equal error is not announced again. On a real change the member is set before the
        // signal, so listeners read the new value.
        if (error == lastError_)
            return;
        lastError_ = std::move(error);
        Q_EMIT changed();
    }

    void setActive(bool active)
    {
        if (active == isActive_)
            return;
        isActive_ = active;
        Q_EMIT changed();
    }

    void setRecording(bool recording)
    {
        if (recording == isRecording_)
            return;
        isRecording_ = recording;
        Q_EMIT changed();
    }

    ShortcutStore<A>& store_;
    std::shared_ptr<HotKeyRegistering> monitor_;
    ShortcutBinder<A> binder_;
    std::map<A, std::function<void()>> handlers_;
    std::optional<GlobalHotkeyError> lastError_;
    bool isRecording_ = false;
    bool isActive_ = false;
};

} // namespace chordwell
