/*
 * Builds a picker for the light/dark mode and one row per theme, and keeps both in step with what
 * is stored. A pick or click goes only to the settings or the theme manager; the change signal
 * that comes back runs refresh(), which sets the selection. Changes made elsewhere therefore show
 * up by the same path.
 */
#include "Marbletab/Views/Settings/OverlayAppearanceSection.h"

#include "Marbletab/Themes/AppearanceMode.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/ThemeRow.h"
#include "Platform/UserDefaults.h"

#include <QLabel>
#include <QVBoxLayout>

OverlayAppearanceSection::OverlayAppearanceSection(platform::UserDefaults& settings, ThemeManager& themes,
                                                   SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , themes_(themes)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* appearance = new SettingsSection(QStringLiteral("Appearance"), this);
    // Each tag is the mode's raw number as text. The picked handler parses it back to an integer
    // and refresh() formats the current mode the same way, so tags and enum values must agree.
    appearance_ = new SegmentedPicker(QStringLiteral("Appearance"),
                                      {{QStringLiteral("System"), QStringLiteral("0")},
                                       {QStringLiteral("Light"), QStringLiteral("1")},
                                       {QStringLiteral("Dark"), QStringLiteral("2")}},
                                      appearance->card());
    appearance->addRow(appearance_);
    SettingsHighlight::attach(appearance_, QStringLiteral("appearance.mode"), router);
    layout->addWidget(appearance);

    auto* theme = new SettingsSection(QStringLiteral("Theme"), this);
    SettingsHighlight::attach(theme->header(), QStringLiteral("appearance.theme"), router);
    for (const Theme& t : Theme::all()) {
        auto* row = new ThemeRow(t, theme->card());
        theme->addRow(row);
        rows_.push_back(row);
        // The handler captures its own copy of the theme, because the loop's reference is gone by
        // the time a click arrives.
        connect(row, &ThemeRow::clicked, this, [this, t] { themes_.setSelected(t); });
    }
    layout->addWidget(theme);

    connect(appearance_, &SegmentedPicker::picked, this,
            [this](const QString& tag) { SettingsKeys::appearanceMode.write(settings_, tag.toLongLong()); });
    // The signal reports changes by key, so unrelated settings are filtered out here.
    connect(&settings_, &platform::UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == SettingsKeys::appearanceMode.key())
            refresh();
    });
    connect(&themes_, &ThemeManager::themeChanged, this, &OverlayAppearanceSection::refresh);
    refresh();
}

void OverlayAppearanceSection::refresh()
{
    // A stored mode outside 0, 1 and 2 shows as System and stays as stored.
    const AppearanceMode mode = appearanceModeFromRawValue(SettingsKeys::appearanceMode.read(settings_))
                                    .value_or(AppearanceMode::system);
    appearance_->setCurrent(QString::number(int(mode)));
    // Every row is set, not just the new choice, so that the previously selected one loses its
    // mark.
    for (ThemeRow* row : rows_)
        row->setSelected(row->theme().id == themes_.selected().id);
}
