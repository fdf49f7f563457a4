// Renders the settings window offscreen in the six themes, light and dark, as PNG sheets under
// <build>/screenshots/settings/: the General and About tabs, the open data tools with a result and
// with an import under way, the search hits, and the cleanup question; the whole window with each
// tab on small screens; and the window switched between themes while it shows.
#include "SettingsScreenshotSupport.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/CleanupSectionModel.h"
#include "Marbletab/Views/Settings/GeneralSettingsView.h"
#include "Marbletab/Views/Settings/KeyboardSettingsView.h"
#include "Marbletab/Views/Settings/ResultBanner.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "Marbletab/Views/Settings/SettingsWindow.h"
#include "Marbletab/Views/Settings/SettingsWindowPresenter.h"

#include "Chordwell/RecordingTextField.h"
#include "Chordwell/ShortcutRecorder.h"
#include "support/XKeyPress.h"
#include "support/LiveRetheme.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QLineEdit>
#include <QPushButton>

using namespace settingstest;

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

// An import under way, held back by saves that fail from its 41st item on: its line, the bar
// part-filled and Cancel.
TEST_F(SettingsScreenshots, GeneralTabWithAnImportUnderWay)
{
    window(QStringLiteral("general-data-tools-importing"), SettingsTab::general, [](Fixture& fixture, SettingsView& view) {
        QList<ClipboardItemDTO> items;
        for (int i = 0; i < 100; ++i)
            items.push_back(ClipboardItemDTO(QUuid::createUuid(), QStringLiteral("An imported line of text, number %1").arg(i)));
        fixture.importedFile = ClipboardExport(ClipboardExport::currentVersion, QDateTime::currentDateTimeUtc(), items, {},
                                               {}, std::nullopt);
        fixture.chosenFile = QStringLiteral("/home/alexandra.montgomery-whitfield/Documents/Tovan_Export_1772366400.123456.json");
        QObject::connect(fixture.importer.get(), &HistoryImport::progressChanged, [&fixture] {
            if (fixture.importer->progress().processedRecords == 40)
                fixture.container->setFailNextWrites(1'000'000);
        });
        fixture.router.setExpanded(SettingsDisclosureGroup::dataMaintenance, true);
        auto* general = static_cast<GeneralSettingsView*>(view.pane());
        general->dataTools()->importButton()->click();
        EXPECT_TRUE(waitUntil([&] { return fixture.importer->progress().phase == HistoryImport::Phase::waitingToSave; }))
            << "the import never came to wait for its save";
    });
}

// The demo tools: the scenarios and the capture appearance, then demo mode on with its banner
// and stop button, its group open until demo mode ends.
TEST_F(SettingsScreenshots, GeneralTabWithTheDemoTools)
{
    window(QStringLiteral("general-demo"), SettingsTab::general, [](Fixture& fixture, SettingsView&) {
        fixture.router.openResult(
            {QStringLiteral("demo.appearance"), QStringLiteral("Capture Appearance"), {}, SettingsTab::general});
    });
    window(QStringLiteral("general-demo-active"), SettingsTab::general, [](Fixture& fixture, SettingsView&) {
        fixture.demo->enable(DemoScenario::lightAndDark);
        fixture.router.openResult({QStringLiteral("demo.disable"), QStringLiteral("Stop Demo Mode"), {}, SettingsTab::general});
    });
}

TEST_F(SettingsScreenshots, KeyboardTab)
{
    window(QStringLiteral("keyboard"), SettingsTab::keyboard);
}

// A row recording a combination another action holds; then the refusal of a global combination
// another program holds, and a row's refused save.
TEST_F(SettingsScreenshots, KeyboardTabRecordingAndRefusals)
{
    using namespace testsupport::xkey;
    window(QStringLiteral("keyboard-recording"), SettingsTab::keyboard, [](Fixture&, SettingsView& view) {
        auto* pane = static_cast<KeyboardSettingsView*>(view.pane());
        KeyboardShortcutRow* row = pane->row(TovanShortcutAction::filterAll);
        row->recorder()->shortcutButton()->click();
        testsupport::pressKey(row->recorder()->field(), Qt::Key_Q, q, Qt::AltModifier);
    });
    window(QStringLiteral("keyboard-refused"), SettingsTab::keyboard, [this](Fixture&, SettingsView& view) {
        auto* pane = static_cast<KeyboardSettingsView*>(view.pane());
        // Another program holds Ctrl+Shift+K.
        binders_->hotKeys->refused = {chordwell::CustomKeyboardShortcut(40, chordwell::Modifier::ctrl |
                                                                                chordwell::Modifier::shift, {})};
        pane->globalRecorder()->shortcutButton()->click();
        testsupport::pressKey(pane->globalRecorder()->field(), Qt::Key_K, k, Qt::ControlModifier | Qt::ShiftModifier);
        pane->globalRecorder()->saveButton()->click();
        // A save refused after the recording: "Not saved." under the row.
        binders_->local.commit(chordwell::CustomKeyboardShortcut(12, chordwell::Modifier::alt, {}),
                               TovanShortcutAction::filterAll);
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
        forEachAppearance([&](const Theme& theme, bool dark) {
            ThemedContainer host(ThemeManager::shared(), new QWidget);
            RetentionNarrowingSheet sheet(host.content());
            sheet.setContent(pending.message(), pending.confirmTitle());
            sheet.show();
            spin();
            cells.push_back({appearanceCaption(theme, dark), sheet.grab().toImage()});
            screenshotchecks::expectShowsWell(sheet, name + u'-' + appearanceFileName(theme, dark));
        });
        saveSheet(cells, name);
    }
}

// The whole window, as a laptop screen meets it with the size it was left at on a larger screen:
// within the screen, its tabs scrolling where they are taller.
TEST_F(SettingsScreenshots, TheWindowOnSmallScreens)
{
    const std::pair<SettingsTab, const char*> tabs[] = {
        {SettingsTab::general, "general"}, {SettingsTab::overlay, "overlay"}, {SettingsTab::paste, "paste"},
        {SettingsTab::keyboard, "keyboard"}, {SettingsTab::rulesPrivacy, "privacy-rules"}, {SettingsTab::about, "about"},
    };
    forEachSmallScreen([&](const SmallScreen& screen) {
        Fixture fixture;
        SettingsKeys::historyCleanupArmed.write(fixture.defaults, true);
        fixture.router.setExpanded(SettingsDisclosureGroup::dataMaintenance, true);
        fixture.router.setExpanded(SettingsDisclosureGroup::demoScreenshots, true);
        KeyboardBinders binders(fixture.defaults);
        SettingsPanes::Dependencies panes = fixture.panes();
        binders.attach(panes);
        SettingsWindowPresenter presenter([](std::function<void()>) {}, [](QWidget*) {});
        {
            // Left at 760×720 at 822,152 on a 1600×1000 screen.
            ScopedScreen large(QSize(1600, 1000), 1.0);
            SettingsWindow earlier(panes, fixture.router, fixture.defaults, presenter);
            earlier.setGeometry(822, 152, 760, 720);
            earlier.show();
            spin();
            earlier.close();
        }
        ScopedScreen small(screen.size, screen.scale);
        SettingsWindow window(panes, fixture.router, fixture.defaults, presenter);
        for (const auto& [tab, name] : tabs) {
            fixture.router.setSelectedTab(tab);
            spin();
            shootOnSmallScreen(window, screen, QStringLiteral(TOVAN_SCREENSHOT_DIR),
                               QStringLiteral("window-") + QString::fromLatin1(name));
        }
    });
}

// Switched between themes and between light and dark while it shows, the window (its sidebar, the
// theme list, the segmented pickers) looks as one opened in that appearance.
TEST_F(SettingsScreenshots, FollowsEveryThemeLive)
{
    Fixture fixture;
    expectRethemesLive(
        [&] {
            auto* view = new SettingsView(fixture.panes(), fixture.router);
            auto container = std::make_unique<ThemedContainer>(ThemeManager::shared(), view);
            fixture.router.setSelectedTab(SettingsTab::overlay);
            container->resize(700, 760);
            container->show();
            return std::unique_ptr<QWidget>(std::move(container));
        },
        QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("overlay"), [] { spin(); });
}
