// Screenshots of the shell's panel chrome in every theme, light and dark, and on small screens:
// the overlay (glass where the theme has it and a compositor runs, opaque otherwise, tinted while
// it stays open) and the paste-queue panel, each laid over a desktop picture so that
// translucency shows.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "OverlayWindowTestSupport.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QPainter>

#include <optional>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// The panel drawn over a busy desktop, with a margin of desktop around it.
QImage onDesktop(QWidget& panel)
{
    const QPixmap shot = panel.grab();
    const int margin = 24;
    QImage image(shot.size() / shot.devicePixelRatio() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, image.width(), image.height());
    sky.setColorAt(0, QColor(0x2f, 0x6f, 0xb8));
    sky.setColorAt(0.5, QColor(0xe8, 0x8a, 0x5a));
    sky.setColorAt(1, QColor(0x3c, 0x6e, 0x47));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 6));
    for (int x = -image.height(); x < image.width(); x += 40)
        painter.drawLine(x, image.height(), x + image.height(), 0);
    painter.drawPixmap(margin, margin, shot);
    return image;
}

void save(const QImage& image, const QString& name)
{
    saveImage(image, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
}

// The overlay and the paste-queue panel as they open in one theme and scheme.
struct Panels {
    // On the harness's screen, or on `screens` with the overlay at `height`.
    explicit Panels(std::optional<ScreenSpace> screens = std::nullopt, double height = 600)
    {
        if (screens)
            h.screens = *screens;
        SettingsKeys::overlayHeightVertical.write(*h.settings, height);
        controller.setupOverlayPanel();
        h.frontmost = app(42, QStringLiteral("Editor"));
        controller.toggleOverlay();
        h.pasteQueue->splitAndEnqueue(std::make_shared<ClipboardItem>(QUuid::createUuid(),
                                                                      QStringLiteral("first line\nsecond line\nthird line"),
                                                                      ContentType::text),
                                      QStringLiteral("\n"), true);
        refresh();
    }
    OverlayPanel& overlay() { return *controller.overlayPanel(); }
    KeyableHUDPanel& queuePanel() { return *controller.pasteQueuePanel().panel(); }
    void refresh()
    {
        h.queue.runDue();
        controller.refreshChrome();
        controller.applyBackdrops();
    }

    Harness h;
    OverlayWindowController controller{h.environment(), h.dependencies()};
};

QString schemeName(bool dark)
{
    return dark ? QStringLiteral("-dark") : QStringLiteral("-light");
}

} // namespace

TEST(OverlayChrome, Screenshots)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        Panels panels;
        const QString suffix = appearanceFileName(theme, dark);
        ASSERT_TRUE(panels.queuePanel().isVisible());
        EXPECT_EQ(panels.overlay().hasGlass(), theme.isGlass) << suffix.toStdString();
        save(onDesktop(panels.overlay()), QStringLiteral("overlay-") + suffix);
        save(onDesktop(panels.queuePanel()), QStringLiteral("paste-queue-panel-") + suffix);
        screenshotchecks::expectShowsWell(panels.overlay(), "overlay-" + suffix);
        screenshotchecks::expectShowsWell(panels.queuePanel(), "paste-queue-panel-" + suffix);
    });

    // A glass theme without a compositor: opaque, the corners cut by the mask. Keep-open: the
    // border in the accent.
    const Theme& glass = Theme::vapor();
    ASSERT_TRUE(glass.isGlass);
    for (bool dark : {false, true}) {
        ScopedAppearance appearance(glass, dark);
        Panels panels;
        panels.h.reduceTransparency = true;
        panels.controller.reduceTransparencyDidChange();
        EXPECT_FALSE(panels.overlay().hasGlass());
        const QString opaque = QStringLiteral("overlay-") + glass.id + QStringLiteral("-opaque") + schemeName(dark);
        save(onDesktop(panels.overlay()), opaque);
        screenshotchecks::expectShowsWell(panels.overlay(), opaque);
        panels.h.reduceTransparency = false;
        panels.controller.reduceTransparencyDidChange();
        panels.h.keepOpen = true;
        panels.refresh();
        const QString keepOpen = QStringLiteral("overlay-") + glass.id + QStringLiteral("-keep-open") + schemeName(dark);
        save(onDesktop(panels.overlay()), keepOpen);
        screenshotchecks::expectShowsWell(panels.overlay(), keepOpen);
    }
}

// On a laptop screen, the tallest overlay keeps within the screen's visible height.
TEST(OverlayChrome, OnSmallScreens)
{
    forEachSmallScreen([&](const SmallScreen& screen) {
        const QRect whole(QPoint(0, 0), screen.size);
        Panels panels(ScreenSpace({{whole, whole.adjusted(0, 27, 0, 0)}}, 0, 0), 960);
        shootOnSmallScreen(panels.overlay(), screen, QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("overlay-tall"));
        EXPECT_LE(panels.overlay().height(), screen.size.height() - 27);
        shootOnSmallScreen(panels.queuePanel(), screen, QStringLiteral(TOVAN_SCREENSHOT_DIR),
                           QStringLiteral("paste-queue-panel"));
    });
}
