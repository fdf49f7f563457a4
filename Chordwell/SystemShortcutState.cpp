#include "Chordwell/SystemShortcutState.h"

#include "Chordwell/KeyCodes.h"

#include <QRegularExpression>
#include <QVariantList>

namespace chordwell {

namespace {

using M = ModifierFlags;
constexpr M kAlt = Modifier::alt, kSuper = Modifier::super, kCtrl = Modifier::ctrl;

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isEnabled(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return isNumber(v) && v.toDouble() != 0.0;
}

} // namespace

const std::vector<SystemShortcutState::CuratedEntry>& SystemShortcutState::curated() const
{
    // What X11 desktops (GNOME, KDE Plasma, Xfce, Openbox) bind out of the box, then the keys
    // every application answers the same way.
    static const std::vector<CuratedEntry> table = {
        {Key::tab, kAlt, QStringLiteral("Switch windows"), true},
        {Key::f4, kAlt, QStringLiteral("Close window"), true},
        {Key::f2, kAlt, QStringLiteral("Run a command"), true},
        {Key::space, kAlt, QStringLiteral("Window menu"), true},
        {Key::l, kSuper, QStringLiteral("Lock screen"), true},
        {Key::deleteKey, kCtrl | kAlt, QStringLiteral("Log out"), true},
        {Key::leftArrow, kCtrl | kAlt, QStringLiteral("Move left a workspace"), true},
        {Key::rightArrow, kCtrl | kAlt, QStringLiteral("Move right a workspace"), true},
        {Key::upArrow, kSuper, QStringLiteral("Maximize window"), true},
        {Key::downArrow, kSuper, QStringLiteral("Restore window"), true},
        {Key::leftArrow, kSuper, QStringLiteral("View split on left"), true},
        {Key::rightArrow, kSuper, QStringLiteral("View split on right"), true},
        {Key::q, kCtrl, QStringLiteral("Quit"), false},
        {Key::w, kCtrl, QStringLiteral("Close window"), false},
        {Key::c, kCtrl, QStringLiteral("Copy"), false},
        {Key::v, kCtrl, QStringLiteral("Paste"), false},
        {Key::x, kCtrl, QStringLiteral("Cut"), false},
        {Key::z, kCtrl, QStringLiteral("Undo"), false},
        {Key::a, kCtrl, QStringLiteral("Select all"), false},
    };
    return table;
}

SystemShortcutState SystemShortcutState::live()
{
    return curatedOnly();
}

SystemShortcutState SystemShortcutState::curatedOnly()
{
    return SystemShortcutState();
}

SystemShortcutState SystemShortcutState::stubbed(const QVariantMap& symbolicHotkeys)
{
    SystemShortcutState state;
    state.live_ = parse(symbolicHotkeys);
    return state;
}

QString SystemShortcutState::nameForSymbolicHotkeyID(qint64 id)
{
    switch (id) {
    case 28: return QStringLiteral("Save a screenshot of the screen");
    case 29: return QStringLiteral("Copy a screenshot of the screen");
    case 30: return QStringLiteral("Save a screenshot of a selected area");
    case 31: return QStringLiteral("Copy a screenshot of a selected area");
    case 32: return QStringLiteral("Activities overview");
    case 33: return QStringLiteral("Application windows");
    case 34: case 36: return QStringLiteral("Show Desktop");
    case 60: return QStringLiteral("Select the previous input source");
    case 61: return QStringLiteral("Select the next input source");
    case 64: return QStringLiteral("Desktop search");
    case 65: return QStringLiteral("File manager search window");
    case 79: return QStringLiteral("Move left a workspace");
    case 80: return QStringLiteral("Move right a workspace");
    case 81: case 82: return QStringLiteral("Switch between workspaces");
    case 184: return QStringLiteral("Screenshot and recording options");
    default: break;
    }
    if (id >= 118 && id <= 163)
        return QStringLiteral("Switch to Desktop %1").arg(id - 117);
    return QStringLiteral("a desktop system shortcut");
}

std::vector<SystemShortcutState::LiveBinding> SystemShortcutState::parse(const QVariantMap& symbolicHotkeys)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    std::vector<LiveBinding> bindings;
    for (auto it = symbolicHotkeys.constBegin(); it != symbolicHotkeys.constEnd(); ++it) {
        if (!decimal.match(it.key()).hasMatch())
            continue;
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        if (!ok || it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = it.value().toMap();
        if (!entry.contains(QStringLiteral("enabled")) || !isEnabled(entry.value(QStringLiteral("enabled"))))
            continue;
        const QVariant value = entry.value(QStringLiteral("value"));
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant parametersValue = value.toMap().value(QStringLiteral("parameters"));
        if (parametersValue.typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList parameters = parametersValue.toList();
        if (parameters.size() < 3 || !isNumber(parameters.at(1)) || !isNumber(parameters.at(2)))
            continue;
        const double keyCode = parameters.at(1).toDouble();
        if (keyCode < 0 || keyCode >= 65535)
            continue;
        const auto modifiers = quint64(parameters.at(2).toLongLong());
        bindings.push_back({qint64(keyCode), modifiers & Modifier::shortcutMask, nameForSymbolicHotkeyID(id)});
    }
    return bindings;
}

std::optional<SystemShortcutState::Ownership> SystemShortcutState::ownership(const CustomKeyboardShortcut& shortcut,
                                                                             Scope scope) const
{
    if (shortcut.isUnbound())
        return std::nullopt;
    const ModifierFlags modifiers = shortcut.modifiers & Modifier::shortcutMask;
    if (live_) {
        for (const LiveBinding& binding : *live_) {
            if (binding.keyCode == shortcut.keyCode && binding.modifiers == modifiers)
                return Ownership{binding.name, true};
        }
    }
    for (const CuratedEntry& entry : curated()) {
        if ((scope == Scope::all || entry.systemWide) && entry.keyCode == shortcut.keyCode
            && entry.modifiers == modifiers)
            return Ownership{entry.name, entry.systemWide};
    }
    return std::nullopt;
}

std::optional<QString> SystemShortcutState::owner(const CustomKeyboardShortcut& shortcut, Scope scope) const
{
    if (auto found = ownership(shortcut, scope))
        return found->name;
    return std::nullopt;
}

} // namespace chordwell
