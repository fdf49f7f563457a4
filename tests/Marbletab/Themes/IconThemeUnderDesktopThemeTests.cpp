// A desktop with an icon theme of its own (here Adwaita) keeps it; icons drawn from Breeze, the
// fallback, follow a switch between light and dark at their next paint as the others do. A test
// program of its own: the desktop's theme must be set before Tovan first looks at it.
#include "Platform/IconTheme.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

TEST(IconThemeUnderADesktopTheme, IconsMadeEarlierFollowADarkSwitch)
{
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    platform::IconTheme::setDarkAppearance(false);
    // Adwaita has no such icon: it comes from Breeze.
    const QIcon icon = platform::IconTheme::icon(QStringLiteral("theatermasks.fill"));
    const QImage light = icon.pixmap(22, 22).toImage();
    ASSERT_FALSE(light.isNull());

    platform::IconTheme::setDarkAppearance(true);
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("Adwaita")) << "the desktop's choice stays";
    EXPECT_NE(icon.pixmap(22, 22).toImage(), light) << "drawn again from Breeze Dark";

    platform::IconTheme::setDarkAppearance(false);
    EXPECT_EQ(icon.pixmap(22, 22).toImage(), light);
}
