// Every theme reads in light and in dark: the colours a window's palette and theme give its text,
// control borders and focus marks, and what a check box and a segmented picker really draw with
// them.
#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "support/ContrastChecks.h"
#include "support/ScopedAppearance.h"
#include "support/ThemedWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Content on the theme's surface, as every window paints it.
class Surface : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { ThemedContainer::paintSurface(this); }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The strongest contrast against `background` among the pixels of `area`.
double strongest(const QImage& picture, const QRect& area, const QColor& background)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast::ratio(picture.pixelColor(x, y), background));
    return best;
}

} // namespace

TEST(Contrast, EveryThemeReadsInLightAndDark)
{
    EXPECT_NEAR(contrast::ratio(Qt::black, Qt::white), 21.0, 0.01);
    forEachAppearance([](const Theme& theme, bool dark) {
        const std::string shot = appearanceFileName(theme, dark).toStdString();
        auto* content = new Surface;
        auto* layout = new QVBoxLayout(content);
        auto* box = new QCheckBox(QStringLiteral("Unticked option"), content);
        auto* picker = new SegmentedPicker(QString(), {{QStringLiteral("Chosen"), QStringLiteral("a")},
                                                       {QStringLiteral("Other"), QStringLiteral("b")}},
                                           content);
        picker->setCurrent(QStringLiteral("a"));
        layout->addWidget(box);
        layout->addWidget(picker);
        ThemedWindow window(content);
        window.resize(320, 160);
        window.show();
        settle();
        for (const QString& fault : contrastchecks::faintColors(window))
            ADD_FAILURE() << shot << ": " << fault.toStdString();

        const QImage picture = window.grab().toImage();
        const QColor surface = theme.solidSurface.resolved();
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QPoint edge = box->mapTo(&window, QPoint(indicator.left(), indicator.center().y()));
        EXPECT_GE(strongest(picture, QRect(edge, QSize(2, 1)), surface), contrast::control)
            << shot << ": the unticked box's border";

        const QAbstractButton* chosen = picker->segment(QStringLiteral("a"));
        const QRect segment(chosen->mapTo(&window, QPoint(0, 0)), chosen->size());
        const QColor fill = picture.pixelColor(segment.left() + 6, segment.center().y());
        EXPECT_GE(strongest(picture, segment.adjusted(6, 4, -6, -4), fill), contrast::text)
            << shot << ": the chosen segment's title on " << fill.name().toStdString();
    });
}
