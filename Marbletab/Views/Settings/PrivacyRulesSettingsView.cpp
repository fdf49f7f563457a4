/*
 * Stacks four sections in one column and hands each the store it works on: the settings for
 * blocking and exclusions, the library for rules and presets. live() supplies the application's
 * shared objects, while the constructor accepts others as well.
 */
#include "Marbletab/Views/Settings/PrivacyRulesSettingsView.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Views/Settings/AutoBlockSection.h"
#include "Marbletab/Views/Settings/ClipboardRulesSection.h"
#include "Marbletab/Views/Settings/FormatPresetsSection.h"
#include "Platform/UserDefaults.h"

#include <QVBoxLayout>

PrivacyRulesSettingsView::Dependencies PrivacyRulesSettingsView::Dependencies::live()
{
    return {&platform::UserDefaults::standard(), &SnippetManager::shared(), ExcludedAppsSection::Dependencies::live()};
}

PrivacyRulesSettingsView::PrivacyRulesSettingsView(const Dependencies& dependencies, SettingsRouter& router,
                                                   QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Both pointers are dereferenced here without a check, so the null defaults of Dependencies
    // must be replaced before construction.
    autoBlock_ = new AutoBlockSection(*dependencies.settings, router, this);
    excludedApps_ = new ExcludedAppsSection(dependencies.excludedApps, *dependencies.settings, router, this);
    rules_ = new ClipboardRulesSection(*dependencies.library, router, this);
    presets_ = new FormatPresetsSection(*dependencies.library, router, this);
    // The braced list needs a single element type, hence the casts. Its order is the order on
    // screen.
    for (QWidget* section : {static_cast<QWidget*>(autoBlock_), static_cast<QWidget*>(excludedApps_),
                             static_cast<QWidget*>(rules_), static_cast<QWidget*>(presets_)})
        layout->addWidget(section);
    layout->addStretch(1);
}

QStringList PrivacyRulesSettingsView::anchors()
{
    // The ids carry three different prefixes, so a prefix alone does not tell that an anchor
    // belongs to this tab.
    return {
        QStringLiteral("privacy.blockPasswords"), QStringLiteral("privacy.blockBanking"),
        QStringLiteral("privacy.excludedApps"),   QStringLiteral("privacy.addRunningApp"),
        QStringLiteral("advanced.clipboardRules"), QStringLiteral("advanced.addRule"),
        QStringLiteral("presets.section"),         QStringLiteral("presets.addPreset"),
    };
}
