// Renders the Overlay, Paste and Privacy & Rules tabs, the rule sheet and the format preset
// editor offscreen in the six themes, light and dark, as PNG sheets under
// <build>/screenshots/settings/, with rules, presets and names of real length.
#include "SettingsScreenshotSupport.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/AddRuleSheet.h"
#include "Marbletab/Views/Settings/CleanupSectionModel.h"
#include "Marbletab/Views/Settings/PresetEditSheet.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QLineEdit>

using namespace settingstest;

namespace {

// A library with rules and presets of real length.
void fillLibrary(Fixture& fixture)
{
    using A = ClipboardRule::RuleAction;
    // The columns are name, action, on flag and priority, in the order the loop below unpacks
    // them. The last row is switched off with priority 0, so the list also shows a rule that is
    // not on.
    const std::tuple<const char*, A, bool, int> rules[]{
        {"Trim whitespace from every copied snippet", A::trim, true, 10},
        {"Drop one-time passcodes from the authenticator", A::block, true, 5},
        {"Shout", A::uppercase, false, 0}};
    // Every rule gets a fresh id and the same pattern, one or more non-space characters, so the
    // rows differ only in name, action, on flag and priority.
    for (const auto& [name, action, on, priority] : rules)
        fixture.library.addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QString::fromUtf8(name),
                                                                QStringLiteral("\\S+"), action, on, priority));
    using S = TransformStep;
    // PresetEditor and SheetsOnSmallScreens open presets()[1], so this table must keep at least
    // two entries. The last one has no steps at all, which puts an empty preset among the rows.
    const std::pair<const char*, QList<S>> presets[]{
        {"Tidy for a commit message", {S::trim, S::collapseWhitespace, S::removeLineBreaks}},
        {"Constant name from a sentence in the ticket title", {S::trim, S::snakeCase, S::uppercase}},
        {"As it is", {}}};
    for (const auto& [name, steps] : presets) {
        // A new draft for every preset keeps the steps of one from running into the next. For the
        // empty list the inner loop does nothing and the draft is saved with its name alone.
        PresetDraft draft;
        draft.setName(QString::fromUtf8(name));
        for (S step : steps)
            draft.append(step);
        draft.save(fixture.library);
    }
}

// Sheet has to be named at the call, as in sheetShots<AddRuleSheet>: it cannot be deduced from a
// lambda passed for a std::function. `make` must return a sheet created with new, because it is
// deleted here.
template <class Sheet>
void sheetShots(const QString& name, const std::function<Sheet*(Fixture&, QWidget*)>& make)
{
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        // Fixture and host are built anew for every appearance, so nothing typed or saved for one
        // picture shows up in the next. The host comes second and is therefore destroyed before
        // the fixture.
        Fixture fixture;
        ThemedContainer host(ThemeManager::shared(), new QWidget);
        Sheet* sheet = make(fixture, host.content());
        sheet->show();
        spin();
        cells.push_back({appearanceCaption(theme, dark), sheet->grab().toImage()});
        screenshotchecks::expectShowsWell(*sheet, name + u'-' + appearanceFileName(theme, dark));
        // Deleting the sheet also takes it off its parent's list of children, so the host does not
        // delete it a second time.
        delete sheet;
    });
    // The cells of all appearances go out together under one name, once the loop has gathered
    // them.
    saveSheet(cells, name);
}

} // namespace

TEST_F(SettingsScreenshots, OverlayTab)
{
    window(QStringLiteral("overlay"), SettingsTab::overlay);
    window(QStringLiteral("overlay-visible-controls"), SettingsTab::overlay, [](Fixture& fixture, SettingsView&) {
        SettingsKeys::overlayHeightVertical.write(fixture.defaults, 700.0);
        // The tab is given explicitly because the id does not tell it: this id starts with
        // "general" but its control is on the Overlay tab.
        fixture.router.openResult({QStringLiteral("general.showSearch"), QStringLiteral("Show search field"), {},
                                   SettingsTab::overlay});
    });
    window(QStringLiteral("overlay-behavior"), SettingsTab::overlay, [](Fixture& fixture, SettingsView&) {
        SettingsKeys::alwaysShowRowNumbers.write(fixture.defaults, true);
        fixture.router.openResult({QStringLiteral("general.listsLastList"), QStringLiteral("Lists → last-used list"), {},
                                   SettingsTab::overlay});
    });
}

TEST_F(SettingsScreenshots, PasteTab)
{
    window(QStringLiteral("paste"), SettingsTab::paste, [](Fixture& fixture, SettingsView&) {
        // Both choices have to be "custom" for the texts written beside them to be seen, since the
        // custom fields are shown only under that choice.
        SettingsKeys::mergedTextSeparator.write(fixture.defaults, QStringLiteral("custom"));
        SettingsKeys::mergedTextSeparatorCustom.write(fixture.defaults, QStringLiteral(" — then — "));
        SettingsKeys::pasteQueueDefaultDelimiter.write(fixture.defaults, QStringLiteral("custom"));
        SettingsKeys::pasteQueueDefaultDelimiterCustom.write(fixture.defaults, QStringLiteral(";;"));
    });
}

TEST_F(SettingsScreenshots, PrivacyAndRulesTab)
{
    window(QStringLiteral("privacy"), SettingsTab::rulesPrivacy, [](Fixture& fixture, SettingsView&) {
        SettingsKeys::excludedApps.write(fixture.defaults,
                                         QStringLiteral("1Password, Passwords and Keys, Terminal,\nKeePassXC Password "
                                                        "Safe — the long-named one, Signal"));
    });
    window(QStringLiteral("privacy-rules-presets"), SettingsTab::rulesPrivacy, [](Fixture& fixture, SettingsView&) {
        fillLibrary(fixture);
        // Lets the events that follow from the new rules and presets run before the link looks for
        // the section to scroll to.
        spin();
        fixture.router.openResult({QStringLiteral("presets.section"), QStringLiteral("Presets"), {},
                                   SettingsTab::rulesPrivacy});
    });
    // The same link as above but without fillLibrary, for the section as it looks before any of
    // those presets are added.
    window(QStringLiteral("privacy-no-presets"), SettingsTab::rulesPrivacy, [](Fixture& fixture, SettingsView&) {
        fixture.router.openResult({QStringLiteral("presets.section"), QStringLiteral("Presets"), {},
                                   SettingsTab::rulesPrivacy});
    });
}

TEST_F(SettingsScreenshots, AddRuleSheet)
{
    sheetShots<AddRuleSheet>(QStringLiteral("add-rule"), [](Fixture&, QWidget* parent) {
        auto* sheet = new AddRuleSheet(parent);
        sheet->nameField()->setText(QStringLiteral("Drop one-time passcodes from the authenticator"));
        // Anchored at both ends: 123456 matches, while 12345 and 1234567 do not.
        sheet->patternField()->setText(QStringLiteral("^\\d{6}$"));
        return sheet;
    });
    sheetShots<AddRuleSheet>(QStringLiteral("add-rule-invalid-pattern"), [](Fixture&, QWidget* parent) {
        auto* sheet = new AddRuleSheet(parent);
        sheet->nameField()->setText(QStringLiteral("Broken"));
        // The group is opened but never closed, so this does not compile as a regular expression.
        sheet->patternField()->setText(QStringLiteral("([a-z]+"));
        return sheet;
    });
}

TEST_F(SettingsScreenshots, PresetEditor)
{
    // A null preset is the case of a new one; the next shot passes an existing preset instead.
    sheetShots<PresetEditSheet>(QStringLiteral("preset-editor-new"), [](Fixture& fixture, QWidget* parent) {
        return new PresetEditSheet(fixture.library, nullptr, parent);
    });
    sheetShots<PresetEditSheet>(QStringLiteral("preset-editor-edit"), [](Fixture& fixture, QWidget* parent) {
        // Has to come before the sheet is built, as indexing presets()[1] needs two presets in the
        // library.
        fillLibrary(fixture);
        auto* sheet = new PresetEditSheet(fixture.library, fixture.library.presets()[1], parent);
        sheet->addStep(TransformStep::removeLineBreaks);
        return sheet;
    });
}

// The settings window's sheets on the small screens: within the screen, their buttons in sight.
TEST_F(SettingsScreenshots, SheetsOnSmallScreens)
{
    // The macro must expand to a string literal, because QStringLiteral accepts nothing else.
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    forEachSmallScreen([&](const SmallScreen& screen) {
        Fixture fixture;
        fillLibrary(fixture);
        ThemedContainer host(ThemeManager::shared(), new QWidget);
        // The sheets live on the stack although they have a parent. Being declared after the host
        // they are destroyed first and leave its list of children; the other way round the host
        // would delete objects it does not own.
        AddRuleSheet rule(host.content());
        shootOnSmallScreen(rule, screen, dir, QStringLiteral("add-rule"));
        // Closed before the next sheet is shot, so that only one is open on the small screen at a
        // time.
        rule.close();
        PresetEditSheet preset(fixture.library, fixture.library.presets()[1], host.content());
        shootOnSmallScreen(preset, screen, dir, QStringLiteral("preset-editor"));
        preset.close();
        RetentionNarrowingSheet narrowing(host.content());
        using Pending = CleanupSectionModel::PendingNarrowing;
        const Pending pending{90, 7, Pending::Count::counted, 12873};
        // Message and button title come from the same pending value, so the question and its
        // answer agree on the numbers.
        narrowing.setContent(pending.message(), pending.confirmTitle());
        shootOnSmallScreen(narrowing, screen, dir, QStringLiteral("cleanup-question"));
        narrowing.close();
    });
}
