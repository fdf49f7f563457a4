/*
 * Checks the drawn mark and template icon by sampling pixels at fixed design points instead of
 * comparing whole images. The app icon's points lie on a 1024-unit grid and are scaled to the size
 * under test, while the template icon is checked against its own 18-point box. Both go through
 * pixel(), so one set of logical coordinates serves images at different device pixel ratios.
 */
#include "Marbletab/Utilities/TovanIcon.h"
#include "Marbletab/Utilities/TovanMark.h"
#include "Marbletab/Views/TovanAppIcon.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// Takes logical coordinates and truncates after scaling: at ratio 2, (32, 20.5) reads device pixel
// (64, 41).
QColor pixel(const QImage& image, qreal x, qreal y)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

} // namespace

TEST(TovanMark, ColoursAndContentLines)
{
    EXPECT_EQ(TovanMark::paper(), QColor(0xEE, 0xE8, 0xDB));
    EXPECT_EQ(TovanMark::ink(), QColor(0x1B, 0x1D, 0x22));
    EXPECT_EQ(TovanMark::accent(), QColor(0x2E, 0x69, 0xE8));
    // The argument scales position and size alike: at 0.5, x 394 becomes 197 and width 236 becomes
    // 118.
    EXPECT_EQ(TovanMark::contentLines(1).boundingRect(), QRectF(394, 612, 236, 70));
    EXPECT_EQ(TovanMark::contentLines(0.5).boundingRect(), QRectF(197, 306, 118, 35));
}

TEST(TovanMark, AppIconLayersSitOnTheGridAtEverySize)
{
    for (qreal size : {1024.0, 512.0}) {
        SCOPED_TRACE(size);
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
        EXPECT_EQ(pixel(image, 1021 * s, 1021 * s).alpha(), 0);
    }
}

TEST(TovanMark, AppIconIsSharpAtTwoX)
{
    const QImage image = TovanMark::appIconImage(64, 2);
    EXPECT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(64, 64));
    // The same apex as on the large grid: 512 and 320 times 64/1024 give (32, 20).
    EXPECT_EQ(pixel(image, 32, 20.5), TovanMark::accent());

    TovanAppIcon view(68);
    EXPECT_EQ(view.size(), QSize(68, 68));
    EXPECT_EQ(view.grab().toImage().pixelColor(34, 10), TovanMark::paper());
}

TEST(TovanIcon, TemplateNeedsAnActivePainter)
{
    EXPECT_FALSE(TovanIcon::drawTemplate(nullptr));
    // A painter built without a device stays inactive until begin(), so it must be refused just as
    // null is.
    QPainter inactive;
    EXPECT_FALSE(TovanIcon::drawTemplate(&inactive));
}

TEST(TovanIcon, TemplateKeepsItsEighteenPointDesign)
{
    // A canvas twice the design size shows that the size argument enlarges the image and not the
    // glyph.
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
    // Without this lower bound a blank image would pass the loop above.
    EXPECT_GT(drawn, 20);
    // The chevron's apex.
    EXPECT_GT(pixel(TovanIcon::templateImage(18, 4), 9, 6).alpha(), 200);

    const QIcon icon = TovanIcon::statusIcon(Qt::white);
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.isMask());
}
