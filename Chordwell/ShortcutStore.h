#pragma once

#include "Chordwell/ObservableObject.h"
#include "Chordwell/ShortcutAction.h"
#include "Platform/UserDefaults.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace chordwell {

// One element pair of the stored value: an action's raw value and its shortcut.
struct StoredShortcutPair {
    QString rawValue;
    CustomKeyboardShortcut shortcut;
};

// Parses the stored value: a JSON array alternating an action's raw value and its shortcut
// record. Any fault, or a raw value that isKnownAction refuses, rejects the whole value.
// isKnownAction sees each pair's raw value once, in order, and nothing else.
std::optional<std::vector<StoredShortcutPair>> decodeStoredShortcutPairs(
    const QByteArray& data, const std::function<bool(const QString&)>& isKnownAction, QString* error);
// The stored value of the pairs in their order; nullopt with *error set when it cannot be written.
std::optional<QByteArray> encodeStoredShortcutPairs(const std::vector<StoredShortcutPair>& pairs, QString* error);

// The stored value read as one action set's shortcuts. Later pairs for the same action win.
template <ShortcutAction A>
std::optional<std::map<A, CustomKeyboardShortcut>> decodeShortcutPairs(const QByteArray& data, QString* error)
{
    // Each raw value is looked up once: the check keeps the action it found, in the pairs' order.
    std::vector<A> actions;
    const auto pairs = decodeStoredShortcutPairs(
        data,
        [&actions](const QString& raw) {
            const std::optional<A> action = ShortcutActionTraits<A>::fromRawValue(raw);
            if (action)
                actions.push_back(*action);
            return action.has_value();
        },
        error);
    if (!pairs)
        return std::nullopt;
    std::map<A, CustomKeyboardShortcut> decoded;
    for (size_t i = 0; i < pairs->size(); ++i)
        decoded.insert_or_assign(actions[i], (*pairs)[i].shortcut);
    return decoded;
}

// The current shortcut of every action of one action set, kept in the settings domain as one
// JSON value under one key. Filled with the defaults on first use and written at once.
template <ShortcutAction A>
class ShortcutStore : public ObservableObject {
public:
    using Traits = ShortcutActionTraits<A>;
    using Map = std::map<A, CustomKeyboardShortcut>;

    ShortcutStore(QString userDefaultsKey, platform::UserDefaults& defaults, QObject* parent = nullptr)
        : ObservableObject(parent), userDefaultsKey_(std::move(userDefaultsKey)), defaults_(defaults)
    {
        load();
    }

    const Map& shortcuts() const { return shortcuts_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const QString& userDefaultsKey() const { return userDefaultsKey_; }

    CustomKeyboardShortcut shortcut(A action) const
    {
        auto it = shortcuts_.find(action);
        return it == shortcuts_.end() ? CustomKeyboardShortcut::none() : it->second;
    }

    void setShortcut(const CustomKeyboardShortcut& shortcut, A action)
    {
        shortcuts_.insert_or_assign(action, shortcut);
        save();
        Q_EMIT changed();
    }

    // The first action, in the set's order, holding the same key code and modifiers.
    std::optional<A> actionBoundTo(const CustomKeyboardShortcut& shortcut) const
    {
        for (A action : Traits::allCases()) {
            auto it = shortcuts_.find(action);
            if (it != shortcuts_.end() && it->second == shortcut)
                return action;
        }
        return std::nullopt;
    }

    bool isShortcutAssigned(const CustomKeyboardShortcut& shortcut, std::optional<A> excluding) const
    {
        for (const auto& [action, held] : shortcuts_) {
            if (held == shortcut && (!excluding || action != *excluding))
                return true;
        }
        return false;
    }

    void resetToDefaults()
    {
        shortcuts_ = defaultShortcuts();
        save();
        Q_EMIT changed();
    }

    static Map defaultShortcuts()
    {
        Map map;
        for (A action : Traits::allCases())
            map.insert_or_assign(action, Traits::defaultShortcut(action));
        return map;
    }

private:
    void load()
    {
        const std::optional<QByteArray> data = defaults_.data(userDefaultsKey_);
        if (!data) {
            shortcuts_ = defaultShortcuts();
            save();
            Q_EMIT changed();
            return;
        }
        QString error;
        const auto decoded = decodeShortcutPairs<A>(*data, &error);
        shortcuts_ = defaultShortcuts();
        if (!decoded) {
            // The unreadable value stays in the settings until the next save replaces it.
            lastError_ = error;
        } else {
            for (const auto& [action, shortcut] : *decoded)
                shortcuts_.insert_or_assign(action, shortcut);
            lastError_.reset();
        }
        Q_EMIT changed();
    }

    void save()
    {
        std::vector<StoredShortcutPair> pairs;
        for (A action : Traits::allCases()) {
            auto it = shortcuts_.find(action);
            if (it != shortcuts_.end())
                pairs.push_back({Traits::rawValue(action), it->second});
        }
        QString error;
        const std::optional<QByteArray> bytes = encodeStoredShortcutPairs(pairs, &error);
        if (!bytes) {
            lastError_ = error;
            return;
        }
        defaults_.set(userDefaultsKey_, *bytes);
        lastError_.reset();
    }

    QString userDefaultsKey_;
    platform::UserDefaults& defaults_;
    Map shortcuts_;
    std::optional<QString> lastError_;
};

} // namespace chordwell
