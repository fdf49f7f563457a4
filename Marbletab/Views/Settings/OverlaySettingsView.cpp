/*
 * Stacks the appearance, layout and behavior sections into one page and lists the anchors by which
 * their rows can be found. Everything the sections need arrives through Dependencies, so the page
 * can be built on other settings or themes than the shared ones live() supplies. The router is
 * passed on to all three sections.
 */
#include "Marbletab/Views/Settings/OverlaySettingsView.h"

#include "Chordwell/ShortcutAction.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Settings/OverlayAppearanceSection.h"
#include "Marbletab/Views/Settings/OverlayLayoutSection.h"
#include "Platform/UserDefaults.h"

#include <QVBoxLayout>

namespace {

QString defaultShortcutText(TovanShortcutAction action)
{
    return chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action).resolvedDisplayName();
}

} // namespace

// Fills in the shared settings and themes. The shortcut texts are functions, evaluated when a
// section asks for them, and they give the default shortcuts. No height callback is set here; the
// layout model accepts an empty one.
OverlaySettingsView::Dependencies OverlaySettingsView::Dependencies::live()
{
    Dependencies d;
    d.settings = &platform::UserDefaults::standard();
    d.themes = &ThemeManager::shared();
    d.toggleChromeShortcut = [] { return defaultShortcutText(TovanShortcutAction::toggleChrome); };
    d.behaviorShortcuts.summon = [] {
        return chordwell::ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(GlobalHotkeyAction::toggleOverlay)
            .resolvedDisplayName();
    };
    d.behaviorShortcuts.keepOpen = [] { return defaultShortcutText(TovanShortcutAction::toggleKeepOpen); };
    return d;
}

// `settings` and `themes` are dereferenced unchecked, so neither may be null. The sections keep
// references to them, so both must outlive this page.
OverlaySettingsView::OverlaySettingsView(const Dependencies& dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    appearance_ = new OverlayAppearanceSection(*dependencies.settings, *dependencies.themes, router, this);
    layout_ = new OverlayLayoutSection(*dependencies.settings, router, dependencies.toggleChromeShortcut,
                                       dependencies.applyOverlayHeight, this);
    behavior_ = new OverlayBehaviorSection(*dependencies.settings, router, dependencies.behaviorShortcuts, this);
    layout->addWidget(appearance_);
    layout->addWidget(layout_);
    layout->addWidget(behavior_);
    // The stretch takes up spare height and keeps the sections together at the top.
    layout->addStretch(1);
}

QStringList OverlaySettingsView::anchors()
{
    // These must equal the strings the sections pass to SettingsHighlight::attach(). The ones from
    // "general.showTabs" to "general.resetChromeOnReopen" have a widget only while the "Customize
    // visible controls…" group is expanded.
    return {
        QStringLiteral("appearance.mode"),       QStringLiteral("appearance.theme"),
        QStringLiteral("general.panelDensity"),  QStringLiteral("general.position"),
        QStringLiteral("general.overlayHeight"), QStringLiteral("general.minimalPanel"),
        QStringLiteral("general.showTabs"),      QStringLiteral("general.showFilterBar"),
        QStringLiteral("general.showToolbar"),   QStringLiteral("general.showSearch"),
        QStringLiteral("general.resetChromeOnReopen"), QStringLiteral("general.rememberLastFilter"),
        QStringLiteral("paste.keepOpen"),        QStringLiteral("paste.alwaysShowRowNumbers"),
        QStringLiteral("paste.badgeStyle"),      QStringLiteral("general.stickySurface"),
        QStringLiteral("general.savedLastGroup"), QStringLiteral("general.listsLastList"),
    };
}
