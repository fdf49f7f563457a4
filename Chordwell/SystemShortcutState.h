#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace chordwell {

// Which key combinations the desktop itself already uses, for advisory conflict warnings: live
// bindings read from a system table, when there is one to read, plus a fixed table of well-known
// combinations.
class SystemShortcutState {
public:
    enum class Scope { systemWideOnly, all };

    struct LiveBinding {
        qint64 keyCode = 0;
        ModifierFlags modifiers = 0;
        QString name;
        friend bool operator==(const LiveBinding&, const LiveBinding&) = default;
    };

    struct CuratedEntry {
        qint64 keyCode = 0;
        ModifierFlags modifiers = 0;
        QString name;
        bool systemWide = false;
        friend bool operator==(const CuratedEntry&, const CuratedEntry&) = default;
    };

    struct Ownership {
        QString name;
        bool systemWide = false;
        friend bool operator==(const Ownership&, const Ownership&) = default;
    };

    // Linux desktops keep no readable table of their own shortcuts: the state has no live
    // bindings and only the fixed table answers.
    static SystemShortcutState live();
    static SystemShortcutState curatedOnly();
    // Live bindings parsed from a dictionary shaped like the symbolic hot-key table:
    // {"<id>": {"enabled": true, "value": {"parameters": [char, keyCode, modifiers]}}}.
    static SystemShortcutState stubbed(const QVariantMap& symbolicHotkeys);

    const std::optional<std::vector<LiveBinding>>& liveBindings() const { return live_; }
    const std::vector<CuratedEntry>& curated() const;
    bool isLiveReadAvailable() const { return live_.has_value(); }

    std::optional<Ownership> ownership(const CustomKeyboardShortcut& shortcut, Scope scope) const;
    std::optional<QString> owner(const CustomKeyboardShortcut& shortcut, Scope scope) const;

    static QString nameForSymbolicHotkeyID(qint64 id);
    static std::vector<LiveBinding> parse(const QVariantMap& symbolicHotkeys);

private:
    std::optional<std::vector<LiveBinding>> live_;
};

} // namespace chordwell
