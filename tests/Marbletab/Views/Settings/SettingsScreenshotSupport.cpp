#include "SettingsScreenshotSupport.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"

#include <QDir>
#include <QPainter>
#include <QPropertyAnimation>

namespace settingstest {

void saveSheet(const std::vector<Cell>& cells, const QString& name)
{
    // Sizes are in logical pixels, the image size divided by its device pixel ratio, and the
    // largest cell sets the grid for all.
    int width = 0;
    int height = 0;
    for (const Cell& cell : cells) {
        width = qMax(width, int(cell.image.width() / cell.image.devicePixelRatio()));
        height = qMax(height, int(cell.image.height() / cell.image.devicePixelRatio()));
    }
    constexpr int columns = 2;
    constexpr int label = 18;
    // Rounds up, so an odd last cell gets its own row: 5 cells give (5 + 1) / 2 = 3 rows.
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
    // The painter must let go of the image before it is saved.
    painter.end();
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(sheet.save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
}

void SettingsScreenshots::TearDown()
{
    // Both managers are shared across the process, so an appearance left by a shot would carry
    // into later tests.
    AppearanceManager::shared().applyMode(AppearanceMode::system);
    ThemeManager::shared().setSelected(Theme::system());
}

void SettingsScreenshots::window(const QString& name, SettingsTab tab,
                                 const std::function<void(Fixture&, SettingsView&)>& prepare)
{
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        Fixture fixture;
        SettingsKeys::historyCleanupArmed.write(fixture.defaults, true);
        SettingsKeys::historyRetentionDays.write(fixture.defaults, 90);
        fixture.registered = true;
        SettingsKeys::enableNotifications.write(fixture.defaults, false);
        SettingsKeys::allowQuit.write(fixture.defaults, false);
        // Has to be set before panes() below, which copies fixture.tools.
        fixture.tools.writeExport = []() -> std::pair<std::optional<DataTools::Written>, QString> {
            return {DataTools::Written{QStringLiteral("/home/alexandra.montgomery-whitfield/Documents/Tovan "
                                                      "Backups/Tovan_Export_1772366400.123456.json"),
                                       12873},
                    QString()};
        };
        fixture.router.setSelectedTab(tab);
        KeyboardBinders binders(fixture.defaults);
        // These binders end with this pass, so the pointer is good only while `prepare` runs.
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
                // A control not found yet just keeps the wait going. The outcome is not checked,
                // so the picture is taken even if the time runs out.
                waitUntil([&] {
                    QWidget* control = view->anchoredControl(*anchor);
                    return control && glowOf(control)->opacity() > 0.27 &&
                           scroll->state() == QAbstractAnimation::Stopped;
                });
            }
        }
        cells.push_back({appearanceCaption(theme, dark), container.grab().toImage()});
        screenshotchecks::expectShowsWell(container, name + u'-' + appearanceFileName(theme, dark));
    });
    saveSheet(cells, name);
}

} // namespace settingstest
