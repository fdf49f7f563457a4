/*
 * Declares a settings page that is composed of four section widgets, built from a Dependencies
 * value and reached through plain accessors.
 */
#pragma once

#include "Marbletab/Views/Settings/ExcludedAppsSection.h"

#include <QStringList>
#include <QWidget>

class AutoBlockSection;
class ClipboardRulesSection;
class FormatPresetsSection;
class SettingsRouter;
class SnippetManager;

// The Privacy & Rules tab: automatic blocking, excluded applications, the capture rules and the
// format presets.
class PrivacyRulesSettingsView : public QWidget {
    Q_OBJECT
public:
    // live() fills these members by position, so their order here must match the list it returns.
    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        SnippetManager* library = nullptr;
        ExcludedAppsSection::Dependencies excludedApps;
        static Dependencies live();
    };

    PrivacyRulesSettingsView(const Dependencies& dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    static QStringList anchors();

    // The sections are created as children of this view, which deletes them, so callers must not
    // delete what the accessors return.
    AutoBlockSection* autoBlock() const { return autoBlock_; }
    ExcludedAppsSection* excludedApps() const { return excludedApps_; }
    ClipboardRulesSection* rules() const { return rules_; }
    FormatPresetsSection* presets() const { return presets_; }

private:
    AutoBlockSection* autoBlock_;
    ExcludedAppsSection* excludedApps_;
    ClipboardRulesSection* rules_;
    FormatPresetsSection* presets_;
};
