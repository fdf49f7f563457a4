#pragma once

#include "Chordwell/ObservableObject.h"
#include "Chordwell/ShortcutAction.h"
#include "Platform/UserDefaults.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace chordwell {

// Parses the stored value: a JSON array alternating an action's raw value and its shortcut
// record. Any fault rejects the whole value. Later pairs for the same action win.
template <ShortcutAction A>
std::optional<std::map<A, CustomKeyboardShortcut>> decodeShortcutPairs(const QByteArray& data, QString* error)
{
    using Traits = ShortcutActionTraits<A>;
    auto fail = [error](const QString& message) -> std::optional<std::map<A, CustomKeyboardShortcut>> {
        *error = message;
        return std::nullopt;
    };
    const auto json = nlohmann::ordered_json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (json.is_discarded())
        return fail(QStringLiteral("stored shortcuts are not JSON"));
    if (!json.is_array())
        return fail(QStringLiteral("stored shortcuts are not an array"));
    if (json.size() % 2 != 0)
        return fail(QStringLiteral("stored shortcuts have an odd number of elements"));
    std::map<A, CustomKeyboardShortcut> decoded;
    for (size_t i = 0; i < json.size(); i += 2) {
        if (!json[i].is_string())
            return fail(QStringLiteral("element %1 is not an action name").arg(i));
        const QString raw = QString::fromStdString(json[i].template get<std::string>());
        const std::optional<A> action = Traits::fromRawValue(raw);
        if (!action)
            return fail(QStringLiteral("unknown action \"%1\"").arg(raw));
        QString recordError;
        const auto shortcut = CustomKeyboardShortcut::fromJson(json[i + 1], &recordError);
        if (!shortcut)
            return fail(QStringLiteral("shortcut of \"%1\": %2").arg(raw, recordError));
        decoded.insert_or_assign(*action, *shortcut);
    }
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
        nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
        for (A action : Traits::allCases()) {
            auto it = shortcuts_.find(action);
            if (it == shortcuts_.end())
                continue;
            pairs.push_back(Traits::rawValue(action).toStdString());
            pairs.push_back(it->second.toJson());
        }
        std::string text;
        try {
            text = pairs.dump();
        } catch (const nlohmann::json::exception& e) {
            lastError_ = QString::fromUtf8(e.what());
            return;
        }
        // Escape "/" as the stored values always had it ("/" occurs only inside strings here).
        QByteArray bytes = QByteArray::fromStdString(text);
        bytes.replace("/", "\\/");
        defaults_.set(userDefaultsKey_, bytes);
        lastError_.reset();
    }

    QString userDefaultsKey_;
    platform::UserDefaults& defaults_;
    Map shortcuts_;
    std::optional<QString> lastError_;
};

} // namespace chordwell
