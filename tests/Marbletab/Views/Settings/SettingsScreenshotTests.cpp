// Renders the settings window offscreen in the six themes, light and dark, as PNG sheets under
// <build>/screenshots/settings/: every tab, the open data tools with a result, the search hits,
// the cleanup question, the rule sheet and the preset editor.
#include "SettingsTestSupport.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/AddRuleSheet.h"
#include "Marbletab/Views/Settings/CleanupSectionModel.h"
#include "Marbletab/Views/Settings/GeneralSettingsView.h"
#include "Marbletab/Views/Settings/PresetEditSheet.h"
#include "Marbletab/Views/Settings/ResultBanner.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsView.h"

#include <QDir>
#include <QListWidget>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

struct Cell {
    QString label;
    QImage image;
};

void saveSheet(const std::vector<Cell>& cells, const QString& name)
{
    int width = 0;
    int height = 0;
    for (const Cell& cell : cells) {
        width = qMax(width, int(cell.image.width() / cell.image.devicePixelRatio()));
        height = qMax(height, int(cell.image.height() / cell.image.devicePixelRatio()));
    }
    constexpr int columns = 2;
    constexpr int label = 18;
    const int rows = (int(cells.size()) + columns - 1) / columns;
    QImage sheet((width + 12) * columns + 12, (height + label + 12) * rows + 12, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = 12 + int(i % columns) * (width + 12);
        const int y = 12 + int(i / columns) * (height + label + 12);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(x, y + 12), cells[i].label);
        painter.drawImage(QRect(QPoint(x, y + label), cells[i].image.size() / cells[i].image.devicePixelRatio()),
                          cells[i].image);
    }
    painter.end();
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(sheet.save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
}

class SettingsScreenshots : public ::testing::Test {
protected:
    void TearDown() override
    {
        AppearanceManager::shared().applyMode(AppearanceMode::system);
        ThemeManager::shared().setSelected(Theme::system());
    }

    // The window's content at `tab`, after `prepare` set its state, in every theme.
    void window(const QString& name, SettingsTab tab, const std::function<void(Fixture&, SettingsView&)>& prepare = {})
    {
        std::vector<Cell> cells;
        for (const Theme& theme : Theme::all()) {
            for (bool dark : {false, true}) {
                AppearanceManager::shared().applyMode(dark ? AppearanceMode::dark : AppearanceMode::light);
                ThemeManager::shared().setSelected(theme);
                Fixture fixture;
                SettingsKeys::historyCleanupArmed.write(fixture.defaults, true);
                SettingsKeys::historyRetentionDays.write(fixture.defaults, 90);
                fixture.registered = true;
                SettingsKeys::enableNotifications.write(fixture.defaults, false);
                SettingsKeys::allowQuit.write(fixture.defaults, false);
                fixture.tools.writeExport = []() -> std::pair<std::optional<DataTools::Written>, QString> {
                    return {DataTools::Written{QStringLiteral("/home/alexandra.montgomery-whitfield/Documents/Tovan "
                                                              "Backups/Tovan_Export_1772366400.123456.json"),
                                               12873},
                            QString()};
                };
                fixture.router.setSelectedTab(tab);
                auto* view = new SettingsView(fixture.panes(), fixture.router);
                ThemedContainer container(ThemeManager::shared(), view);
                container.resize(700, 760);
                container.show();
                spin();
                if (prepare) {
                    prepare(fixture, *view);
                    spin();
                    // A deep link is shot once its scroll has stopped, with its glow at the height.
                    if (const auto anchor = fixture.router.pendingHighlight()) {
                        auto* scroll = view->findChild<QPropertyAnimation*>();
                        waitUntil([&] {
                            QWidget* control = view->anchoredControl(*anchor);
                            return control && glowOf(control)->opacity() > 0.27 &&
                                   scroll->state() == QAbstractAnimation::Stopped;
                        });
                    }
                }
                cells.push_back({theme.name + (dark ? " — dark" : " — light"), container.grab().toImage()});
            }
        }
        saveSheet(cells, name);
    }
};

} // namespace

TEST_F(SettingsScreenshots, GeneralTab)
{
    window(QStringLiteral("general"), SettingsTab::general);
}

TEST_F(SettingsScreenshots, GeneralTabWithTheDataToolsAndAnExportResult)
{
    window(QStringLiteral("general-data-tools"), SettingsTab::general, [](Fixture& fixture, SettingsView& view) {
        fixture.router.setExpanded(SettingsDisclosureGroup::dataMaintenance, true);
        auto* general = static_cast<GeneralSettingsView*>(view.pane());
        general->dataTools()->exportHistory();
        fixture.router.openResult({QStringLiteral("advanced.clearLinkCache"), QStringLiteral("Clear Link Preview Cache"),
                                   {}, SettingsTab::general});
    });
}

TEST_F(SettingsScreenshots, AboutTab)
{
    window(QStringLiteral("about"), SettingsTab::about);
}

TEST_F(SettingsScreenshots, SearchHitsAndNoResults)
{
    window(QStringLiteral("search-hits"), SettingsTab::general,
           [](Fixture&, SettingsView& view) { view.searchField()->setText(QStringLiteral("hist")); });
    window(QStringLiteral("search-no-results"), SettingsTab::general, [](Fixture&, SettingsView& view) {
        view.searchField()->setText(QStringLiteral("a setting that does not exist anywhere"));
    });
}

TEST_F(SettingsScreenshots, CleanupQuestion)
{
    using Pending = CleanupSectionModel::PendingNarrowing;
    const std::vector<std::pair<QString, Pending>> states{
        {QStringLiteral("cleanup-question"), {90, 7, Pending::Count::counted, 12873}},
        {QStringLiteral("cleanup-question-none"), {30, 1, Pending::Count::counted, 0}},
        {QStringLiteral("cleanup-question-counting"), {365, 14, Pending::Count::counting, 0}},
        {QStringLiteral("cleanup-question-failed"), {30, 7, Pending::Count::failed, 0}},
    };
    for (const auto& [name, pending] : states) {
        std::vector<Cell> cells;
        for (const Theme& theme : Theme::all()) {
            for (bool dark : {false, true}) {
                AppearanceManager::shared().applyMode(dark ? AppearanceMode::dark : AppearanceMode::light);
                ThemeManager::shared().setSelected(theme);
                ThemedContainer host(ThemeManager::shared(), new QWidget);
                RetentionNarrowingSheet sheet(host.content());
                sheet.setContent(pending.message(), pending.confirmTitle());
                sheet.show();
                spin();
                cells.push_back({theme.name + (dark ? " — dark" : " — light"), sheet.grab().toImage()});
            }
        }
        saveSheet(cells, name);
    }
}

namespace {

// A library with rules and presets of real length.
void fillLibrary(Fixture& fixture)
{
    using A = ClipboardRule::RuleAction;
    const std::tuple<const char*, A, bool, int> rules[]{
        {"Trim whitespace from every copied snippet", A::trim, true, 10},
        {"Drop one-time passcodes from the authenticator", A::block, true, 5},
        {"Shout", A::uppercase, false, 0}};
    for (const auto& [name, action, on, priority] : rules)
        fixture.library.addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QString::fromUtf8(name),
                                                                QStringLiteral("\\S+"), action, on, priority));
    using S = TransformStep;
    const std::pair<const char*, QList<S>> presets[]{
        {"Tidy for a commit message", {S::trim, S::collapseWhitespace, S::removeLineBreaks}},
        {"Constant name from a sentence in the ticket title", {S::trim, S::snakeCase, S::uppercase}},
        {"As it is", {}}};
    for (const auto& [name, steps] : presets) {
        PresetDraft draft;
        draft.setName(QString::fromUtf8(name));
        for (S step : steps)
            draft.append(step);
        draft.save(fixture.library);
    }
}

template <class Sheet>
void sheetShots(const QString& name, const std::function<Sheet*(Fixture&, QWidget*)>& make)
{
    std::vector<Cell> cells;
    for (const Theme& theme : Theme::all()) {
        for (bool dark : {false, true}) {
            AppearanceManager::shared().applyMode(dark ? AppearanceMode::dark : AppearanceMode::light);
            ThemeManager::shared().setSelected(theme);
            Fixture fixture;
            ThemedContainer host(ThemeManager::shared(), new QWidget);
            Sheet* sheet = make(fixture, host.content());
            sheet->show();
            spin();
            cells.push_back({theme.name + (dark ? " — dark" : " — light"), sheet->grab().toImage()});
            delete sheet;
        }
    }
    saveSheet(cells, name);
}

} // namespace

TEST_F(SettingsScreenshots, OverlayTab)
{
    window(QStringLiteral("overlay"), SettingsTab::overlay);
    window(QStringLiteral("overlay-visible-controls"), SettingsTab::overlay, [](Fixture& fixture, SettingsView&) {
        SettingsKeys::overlayHeightVertical.write(fixture.defaults, 700.0);
        fixture.router.openResult({QStringLiteral("general.showSearch"), QStringLiteral("Show search field"), {},
                                   SettingsTab::overlay});
    });
    window(QStringLiteral("overlay-behavior"), SettingsTab::overlay, [](Fixture& fixture, SettingsView&) {
        SettingsKeys::alwaysShowRowNumbers.write(fixture.defaults, true);
        fixture.router.openResult({QStringLiteral("general.listsLastList"), QStringLiteral("Lists opens last list"), {},
                                   SettingsTab::overlay});
    });
}

TEST_F(SettingsScreenshots, PasteTab)
{
    window(QStringLiteral("paste"), SettingsTab::paste, [](Fixture& fixture, SettingsView&) {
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
        spin();
        fixture.router.openResult({QStringLiteral("presets.section"), QStringLiteral("Presets"), {},
                                   SettingsTab::rulesPrivacy});
    });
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
        sheet->patternField()->setText(QStringLiteral("^\\d{6}$"));
        return sheet;
    });
    sheetShots<AddRuleSheet>(QStringLiteral("add-rule-invalid-pattern"), [](Fixture&, QWidget* parent) {
        auto* sheet = new AddRuleSheet(parent);
        sheet->nameField()->setText(QStringLiteral("Broken"));
        sheet->patternField()->setText(QStringLiteral("([a-z]+"));
        return sheet;
    });
}

TEST_F(SettingsScreenshots, PresetEditor)
{
    sheetShots<PresetEditSheet>(QStringLiteral("preset-editor-new"), [](Fixture& fixture, QWidget* parent) {
        return new PresetEditSheet(fixture.library, nullptr, parent);
    });
    sheetShots<PresetEditSheet>(QStringLiteral("preset-editor-edit"), [](Fixture& fixture, QWidget* parent) {
        fillLibrary(fixture);
        auto* sheet = new PresetEditSheet(fixture.library, fixture.library.presets()[1], parent);
        sheet->addStep(TransformStep::removeLineBreaks);
        return sheet;
    });
}
