/*
 * Checks the mark, the app icon and the status icon by sampling pixels of the rendered images.
 * Positions in the app icon are given on a 1024 unit grid and scaled to the image, those in the
 * status icon on an 18 unit grid. pixel() maps such logical positions to device pixels. Legibility
 * is measured by laying the icon on a panel colour and counting the pixels with enough contrast,
 * which rests on the luminance of both colours.
 */
#include "Marbletab/Themes/TovanAppIcon.h"
#include "Marbletab/Themes/TovanIcon.h"
#include "Marbletab/Themes/TovanMark.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Takes logical coordinates and truncates to a device pixel: at ratio 2, (32, 20.5) reads pixel
// (64, 41).
QColor pixel(const QImage& image, qreal x, qreal y)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

// Channels are made linear before weighting. The weights add up to 1, so black gives 0 and white
// gives 1. Alpha is ignored, so callers must pass colours already blended with their background.
double luminance(const QColor& color)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The lighter colour goes on top, so argument order does not matter. Equal colours give 1, black
// and white give 1.05 / 0.05 = 21, and the added 0.05 keeps the divisor above zero.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How many pixels of the icon, laid on the panel colour, stand out from the panel by at least
// the contrast asked for text (4.5:1).
int legiblePixels(const QImage& icon, const QColor& panel)
{
    QImage composed(icon.size(), QImage::Format_ARGB32);
    // Filling with the panel first makes every pixel opaque, so half-covered edges are judged in
    // the blended colour that is seen.
    composed.fill(panel);
    QPainter painter(&composed);
    painter.drawImage(0, 0, icon);
    painter.end();
    int count = 0;
    for (int y = 0; y < composed.height(); ++y)
        for (int x = 0; x < composed.width(); ++x)
            count += contrast(composed.pixelColor(x, y), panel) >= 4.5;
    return count;
}

} // namespace

TEST(TovanMark, ColoursAndContentLines)
{
    EXPECT_EQ(TovanMark::paper(), QColor(0xEE, 0xE8, 0xDB));
    EXPECT_EQ(TovanMark::ink(), QColor(0x1B, 0x1D, 0x22));
    EXPECT_EQ(TovanMark::accent(), QColor(0x2E, 0x69, 0xE8));
    EXPECT_EQ(TovanMark::contentLines(1).boundingRect(), QRectF(394, 612, 236, 70));
    EXPECT_EQ(TovanMark::contentLines(0.5).boundingRect(), QRectF(197, 306, 118, 35));
}

TEST(TovanMark, AppIconLayersSitOnTheGridAtEverySize)
{
    for (qreal size : {1024.0, 512.0}) {
        SCOPED_TRACE(size);
        // Scales grid positions to the image: at size 512, s is 0.5 and the apex at (512, 320) is
        // read at (256, 160).
        const qreal s = size / 1024;
        const QImage image = TovanMark::appIconImage(size);
        ASSERT_EQ(image.size(), QSize(int(size), int(size)));
        // Chevron apex, the box's stroke centred on its rectangle, a content line, the paper.
        EXPECT_EQ(pixel(image, 512 * s, 320 * s), TovanMark::accent());
        EXPECT_EQ(pixel(image, 333 * s, 641 * s), TovanMark::ink());
        EXPECT_EQ(pixel(image, 512 * s, 558 * s), TovanMark::ink());
        EXPECT_EQ(pixel(image, 500 * s, 623 * s), TovanMark::ink());
        EXPECT_EQ(pixel(image, 512 * s, 200 * s), TovanMark::paper());
        EXPECT_EQ(pixel(image, 512 * s, 590 * s), TovanMark::paper());
        // Outside the rounded square nothing is drawn.
        EXPECT_EQ(pixel(image, 2 * s, 2 * s).alpha(), 0);
        // Just inside the far corner, since the position must still name an existing pixel: at
        // size 512 it is 510 of 0 to 511.
        EXPECT_EQ(pixel(image, 1021 * s, 1021 * s).alpha(), 0);
    }
}

TEST(TovanMark, AppIconIsSharpAtTwoX)
{
    const QImage image = TovanMark::appIconImage(64, 2);
    EXPECT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(64, 64));
    // One logical unit is 16 grid units at this size, so this is (512, 328) on the grid, just
    // under the tip of the chevron.
    EXPECT_EQ(pixel(image, 32, 20.5), TovanMark::accent());

    TovanAppIcon view(68);
    EXPECT_EQ(view.size(), QSize(68, 68));
    EXPECT_EQ(view.grab().toImage().pixelColor(34, 10), TovanMark::paper());
}

TEST(TovanIcon, TemplateNeedsAnActivePainter)
{
    EXPECT_FALSE(TovanIcon::drawTemplate(nullptr));
    // A painter that was never begun on a device is not active, so there is nothing to draw on.
    QPainter inactive;
    EXPECT_FALSE(TovanIcon::drawTemplate(&inactive));
}

TEST(TovanIcon, TemplateKeepsItsEighteenPointDesign)
{
    // The canvas is twice the design size, yet the drawing must stay in the top left 18 by 18
    // units instead of growing with the image.
    const QImage image = TovanIcon::templateImage(36, 1, Qt::black);
    ASSERT_EQ(image.size(), QSize(36, 36));
    int drawn = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            if (image.pixelColor(x, y).alpha() == 0)
                continue;
            ++drawn;
            EXPECT_LT(x, 18);
            EXPECT_LT(y, 18);
        }
    }
    // Guards against a blank image, for which the bounds checks in the loop would pass without
    // testing anything.
    EXPECT_GT(drawn, 20);
    // The chevron's apex.
    EXPECT_GT(pixel(TovanIcon::templateImage(18, 4), 9, 6).alpha(), 200);

    const QIcon icon = TovanIcon::statusIcon(Qt::white);
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.isMask());
}

TEST(TovanIcon, StatusIconReadsOnLightAndDarkPanelsWhateverTheAppsScheme)
{
    // Nothing tells the panel's colour here: the icon must read on both kinds of panel.
    const QIcon icon = TovanIcon::statusIcon();
    const QImage image = icon.pixmap(QSize(18, 18), 1.0).toImage();
    for (const QColor& panel : {QColor(0xF5F5F5), QColor(0xE8E8E8), QColor(0x2B2B2B), QColor(Qt::black)}) {
        SCOPED_TRACE(panel.name().toStdString());
        // The same rendered image has to pass on each panel, so dark and light parts must both be
        // present in it.
        EXPECT_GE(legiblePixels(image, panel), 30);
    }
    // A tray that names its icon colour gets the motif in that colour alone (edges only fade).
    const QColor trayColour(0x40, 0xC0, 0x80);
    const QImage inPanelColour = TovanIcon::statusImage(18, 1, trayColour);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            const QColor c = inPanelColour.pixelColor(x, y);
            if (c.alpha() < 64)
                continue;
            // Opaque pixels must match exactly. Where colour is stored multiplied by alpha,
            // reading it back rounds it: one step at alpha 64 is about 255 / 64 = 4 levels, hence
            // the tolerance, and fainter pixels are skipped.
            const int tolerance = c.alpha() == 255 ? 0 : 4;
            // ASSERT ends the test at the first wrong pixel rather than reporting each one.
            ASSERT_LE(std::abs(c.red() - trayColour.red()), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(c.green() - trayColour.green()), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(c.blue() - trayColour.blue()), tolerance) << x << "," << y;
        }
    }
    EXPECT_TRUE(TovanIcon::statusIcon(QColor(0x40, 0xC0, 0x80)).isMask());
}

TEST(TovanIcon, StatusIconSitsOnWholePixelsAtOneX)
{
    // The box's top edge and the content line are whole, opaque pixels, not a grey blur.
    const QImage image = TovanIcon::statusImage(18, 1, QColor(Qt::black));
    for (int x = 5; x <= 12; ++x)
        EXPECT_EQ(image.pixelColor(x, 10).alpha(), 255) << "box edge at x " << x;
    for (int x = 6; x <= 11; ++x)
        EXPECT_EQ(image.pixelColor(x, 13).alpha(), 255) << "content line at x " << x;
    int opaque = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            opaque += image.pixelColor(x, y).alpha() == 255;
    // The two rows above account for 8 + 6 = 14 opaque pixels, so at least 16 more have to come
    // from the rest of the motif.
    EXPECT_GE(opaque, 30);
}
