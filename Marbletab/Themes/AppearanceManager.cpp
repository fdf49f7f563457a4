/*
 * Works out one effective scheme, light or dark, and puts the matching style and palette on the
 * application. The inputs are the mode, the desktop's preference and the platform palette taken in
 * the constructor. Changes to the mode or preference meet in update(), which sets the style,
 * palette and icon theme before it signals. The platform palette and style name have to be
 * captured before the first update(), since that may replace both on the application.
 */
#include "Marbletab/Themes/AppearanceManager.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/ControlStyle.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/AppearancePortal.h"
#include "Platform/IconTheme.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QStyle>

TOVAN_LOGGING_CATEGORY(lcAppearance, "AppearanceManager")

namespace {

bool isDarkPalette(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so a window of 0x2C2C2E (45) counts as dark and one of
    // 0xEFEFEF (239) as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

// Colours are given as 0xRRGGBB; QColor ignores the alpha bits of a QRgb, so they come out opaque.
QPalette makePalette(QRgb window, QRgb text, QRgb base, QRgb alternateBase, QRgb button,
                     QRgb light, QRgb midlight, QRgb mid, QRgb dark, QRgb placeholder,
                     QRgb disabledText, QRgb link, QRgb highlight)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(window));
    palette.setColor(QPalette::WindowText, QColor(text));
    palette.setColor(QPalette::Base, QColor(base));
    palette.setColor(QPalette::AlternateBase, QColor(alternateBase));
    palette.setColor(QPalette::ToolTipBase, QColor(base));
    palette.setColor(QPalette::ToolTipText, QColor(text));
    palette.setColor(QPalette::PlaceholderText, QColor(placeholder));
    palette.setColor(QPalette::Text, QColor(text));
    palette.setColor(QPalette::Button, QColor(button));
    palette.setColor(QPalette::ButtonText, QColor(text));
    palette.setColor(QPalette::BrightText, QColor(0xFF453A));
    palette.setColor(QPalette::Light, QColor(light));
    palette.setColor(QPalette::Midlight, QColor(midlight));
    palette.setColor(QPalette::Mid, QColor(mid));
    palette.setColor(QPalette::Dark, QColor(dark));
    palette.setColor(QPalette::Shadow, QColor(Qt::black));
    palette.setColor(QPalette::Highlight, QColor(highlight));
    // The ink follows from the highlight: white on the light palette's 0x2E69E8 (about 4.9:1),
    // near-black on the dark palette's 0x4C8DF6 (about 5.2:1).
    palette.setColor(QPalette::HighlightedText, contrast::readableInk(QColor(highlight)));
    palette.setColor(QPalette::Link, QColor(link));
    palette.setColor(QPalette::LinkVisited, QColor(link).darker(120));
    // The calls above set a role for all colour groups at once, so the disabled colours have to
    // come after them or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(disabledText));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(mid));
    return palette;
}

} // namespace

// Neither object is ever deleted, so the portal outlives the manager that listens to it. The first
// call belongs after the QApplication is created: the constructor is the only place that records
// the platform style.
AppearanceManager& AppearanceManager::shared()
{
    static auto* portal = new platform::AppearancePortal();
    static auto* manager = new AppearanceManager(platform::UserDefaults::standard(), portal);
    return *manager;
}

AppearanceManager::AppearanceManager(platform::UserDefaults& defaults,
                                     platform::AppearancePortal* portal, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , platformPalette_(contrast::legible(QGuiApplication::palette()))
{
    // Without a QApplication there is no widget style to record, and the name stays empty.
    if (qobject_cast<QApplication*>(QApplication::instance()))
        platformStyle_ = QApplication::style()->name();
    platformDark_ = isDarkPalette(platformPalette_);
    dark_ = platformDark_;
    if (portal) {
        const auto follow = [this, portal] {
            const std::optional<platform::DesktopColorScheme> scheme = portal->colorScheme();
            if (!scheme || *scheme == platform::DesktopColorScheme::noPreference)
                setDesktopPrefersDark(std::nullopt);
            else
                setDesktopPrefersDark(*scheme == platform::DesktopColorScheme::preferDark);
        };
        // The signal tells only of changes, so the handler is also run once by hand for the
        // current value. As the mode starts as system, a desktop preference can already reach
        // update() from here.
        connect(portal, &platform::AppearancePortal::colorSchemeChanged, this, follow);
        follow();
    }
}

void AppearanceManager::apply()
{
    shared().applyStoredMode();
}

void AppearanceManager::applyStoredMode()
{
    applyMode(appearanceModeFromRawValue(SettingsKeys::appearanceMode.read(defaults_)).value_or(AppearanceMode::system));
}

// Runs update() even when the mode stays the same, because applying system for the first time
// still has to set up the style and palette. The stored setting is not written.
void AppearanceManager::applyMode(AppearanceMode mode)
{
    mode_ = mode;
    update();
}

bool AppearanceManager::isDarkTheme()
{
    return shared().isDark();
}

void AppearanceManager::setDesktopPrefersDark(std::optional<bool> prefersDark)
{
    if (desktopPrefersDark_ == prefersDark)
        return;
    desktopPrefersDark_ = prefersDark;
    // Under a fixed light or dark mode the preference is only remembered, ready for a return to
    // system.
    if (mode_ == AppearanceMode::system)
        update();
}

// On a light platform palette with a desktop that prefers dark, system mode gets false here for
// dark, and so our own dark palette.
bool AppearanceManager::usesPlatformPalette(bool dark) const
{
    return mode_ == AppearanceMode::system && dark == platformDark_;
}

QPalette AppearanceManager::palette(bool dark) const
{
    if (usesPlatformPalette(dark))
        return platformPalette_;
    return dark ? darkPalette() : lightPalette();
}

void AppearanceManager::update()
{
    bool dark = platformDark_;
    switch (mode_) {
    case AppearanceMode::light:
        dark = false;
        break;
    case AppearanceMode::dark:
        dark = true;
        break;
    case AppearanceMode::system:
        dark = desktopPrefersDark_.value_or(platformDark_);
        break;
    }
    const bool forced = !usesPlatformPalette(dark);
    // Compared with the previous values, so forced_ must keep its old value until the style below
    // is chosen. Going from system to light on a light desktop leaves dark_ alone but changes
    // forced, and that counts as a change too.
    const bool changed = dark != dark_ || forced != forced_;
    dark_ = dark;

    if (qobject_cast<QApplication*>(QApplication::instance())) {
        if (forced != forced_ || !styled_) {
            // Fusion draws field and check-box borders from the window colour, too faint to
            // read; the desktop's own styles draw theirs.
            const QString style = forced ? QStringLiteral("Fusion") : platformStyle_;
            // A platform style other than Fusion is set again only when coming back from our own
            // palette; on the first pass it is still in place. The application takes ownership of
            // the new ControlStyle.
            if (style.compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) == 0)
                QApplication::setStyle(new ControlStyle(style));
            else if (forced_ && !style.isEmpty())
                QApplication::setStyle(style);
            styled_ = true;
        }
        // Set after the style, because changing the style can change the application's palette.
        QApplication::setPalette(forced ? palette(dark) : platformPalette_);
    }
    forced_ = forced;
    platform::IconTheme::setDarkAppearance(dark);
    // By now the flags, palette and icon theme are all in place, so a slot that reads them sees
    // the new appearance.
    if (changed) {
        qCInfo(lcAppearance) << "Appearance" << (dark ? "dark" : "light")
                             << (forced ? "(own palette)" : "(platform palette)");
        Q_EMIT appearanceChanged();
    }
}

// Built once: system-theme colours resolve against these while drawing. Placeholder (secondary)
// text reads at 4.5:1 and Dark, the border of check boxes and fields (ControlStyle), at 3:1 on
// every theme's surface of the scheme; the highlight marks focus at 3:1 there too.
QPalette AppearanceManager::lightPalette()
{
    // On the window colour 0xEFEFEF, the placeholder 0x636368 comes to about 5.2:1 and the border
    // 0x7C7C82 to about 3.6:1.
    static const QPalette palette =
        makePalette(0xEFEFEF, 0x1D1D1F, 0xFFFFFF, 0xF5F5F5, 0xF2F2F2, 0xFFFFFF, 0xE6E6E6, 0xC6C6C6,
                    0x7C7C82, 0x636368, 0xA0A0A0, 0x1F5FD6, 0x2E69E8);
    return palette;
}

QPalette AppearanceManager::darkPalette()
{
    // Dark is the lightest of the four shades here, since a border on a dark window has to be
    // lighter than it: 0x8A8A90 on 0x2C2C2E gives about 4.1:1.
    static const QPalette palette =
        makePalette(0x2C2C2E, 0xECECEC, 0x1F1F21, 0x28282A, 0x3A3A3C, 0x4A4A4C, 0x3F3F41, 0x545456,
                    0x8A8A90, 0xA4A4AA, 0x6E6E70, 0x6EA8FE, 0x4C8DF6);
    return palette;
}
