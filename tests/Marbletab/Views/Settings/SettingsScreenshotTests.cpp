// Renders the settings window offscreen in the six themes, light and dark, as PNG sheets under
// <build>/screenshots/settings/: every tab, the open data tools with a result, the search hits,
// and the cleanup question.
#include "SettingsTestSupport.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/CleanupSectionModel.h"
#include "Marbletab/Views/Settings/GeneralSettingsView.h"
#include "Marbletab/Views/Settings/KeyboardSettingsView.h"
#include "Marbletab/Views/Settings/ResultBanner.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsView.h"

#include "Chordwell/RecordingTextField.h"
#include "Chordwell/ShortcutRecorder.h"
#include "support/XKeyPress.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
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
                KeyboardBinders binders(fixture.defaults);
                binders_ = &binders;
                SettingsPanes::Dependencies panes = fixture.panes();
                binders.attach(panes);
                auto* view = new SettingsView(panes, fixture.router);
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

    // The shortcut binders of the window being shot.
    KeyboardBinders* binders_ = nullptr;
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
        binders_->hotKeys->refused = {chordwell::CustomKeyboardShortcut(40, chordwell::Modifier::command |
                                                                                chordwell::Modifier::shift, {})};
        pane->globalRecorder()->shortcutButton()->click();
        testsupport::pressKey(pane->globalRecorder()->field(), Qt::Key_K, k, Qt::ControlModifier | Qt::ShiftModifier);
        pane->globalRecorder()->saveButton()->click();
        // A save refused after the recording: "Not saved." under the row.
        binders_->local.commit(chordwell::CustomKeyboardShortcut(12, chordwell::Modifier::option, {}),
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
