// Every theme reads in light and in dark: the colours a window's palette and theme give its text,
// control borders and focus marks, and what a check box and a segmented picker really draw with
// them. A desktop's own palette is made to read where it falls short.
#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "support/ContrastChecks.h"
#include "support/ScopedAppearance.h"
#include "support/ThemedWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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

// The strongest contrast against the surface at the left edge of an unticked box's border.
double boxBorder(QWidget& window, const QCheckBox& box, const QColor& surface)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const QPoint edge = box.mapTo(&window, QPoint(indicator.left(), indicator.center().y()));
    return strongest(window.grab().toImage(), QRect(edge, QSize(2, 1)), surface);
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
        EXPECT_GE(boxBorder(window, *box, theme.solidSurface.resolved()), contrast::control)
            << shot << ": the unticked box's border";

        const QAbstractButton* chosen = picker->segment(QStringLiteral("a"));
        const QRect segment(chosen->mapTo(&window, QPoint(0, 0)), chosen->size());
        const QColor fill = picture.pixelColor(segment.left() + 6, segment.center().y());
        EXPECT_GE(strongest(picture, segment.adjusted(6, 4, -6, -4), fill), contrast::text)
            << shot << ": the chosen segment's title on " << fill.name().toStdString();
    });
}

// What the app takes from a desktop's palette reaches every minimum, in the desktop's own hues;
// what already read stays the desktop's. Qt's light palette has faint placeholder text, borders
// and white on its highlight; a common dark one has white on a highlight that cannot deepen
// without losing its focus contrast on the window, so there the ink turns dark.
TEST(Contrast, DesktopPalettesAreMadeLegibleOnlyWhereTheyFallShort)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x353535));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a2a2a));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 80));
    dark.setColor(QPalette::Button, QColor(0x353535));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Dark, QColor(0x404040));
    dark.setColor(QPalette::Link, QColor(0x2a82da));
    dark.setColor(QPalette::Highlight, QColor(0x2a82da));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    const QPalette light = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
    using P = QPalette;
    struct Case {
        const char* name;
        QPalette desktop;
        bool keepsInkOnHighlight;
    };
    for (const Case& c : {Case{"Qt's light", light, true}, Case{"dark", dark, false}}) {
        SCOPED_TRACE(c.name);
        const QPalette made = contrast::legible(c.desktop);
        const auto color = [&](P::ColorGroup group, P::ColorRole role) { return made.color(group, role); };
        for (const P::ColorGroup group : {P::Active, P::Inactive}) {
            const struct {
                P::ColorRole ink, background;
                double minimum;
            } pairs[] = {
                {P::WindowText, P::Window, contrast::text},      {P::Text, P::Base, contrast::text},
                {P::ButtonText, P::Button, contrast::text},      {P::PlaceholderText, P::Window, contrast::text},
                {P::PlaceholderText, P::Base, contrast::text},   {P::Link, P::Window, contrast::text},
                {P::HighlightedText, P::Highlight, contrast::text}, {P::Dark, P::Window, contrast::control},
                {P::Dark, P::Base, contrast::control},           {P::Highlight, P::Window, contrast::control},
            };
            for (const auto& pair : pairs)
                EXPECT_GE(contrast::ratio(color(group, pair.ink), color(group, pair.background)), pair.minimum)
                    << "group " << group << ", role " << pair.ink << " on " << pair.background;
            for (const P::ColorRole kept : {P::Window, P::Base, P::Button, P::WindowText, P::Text})
                EXPECT_EQ(color(group, kept), c.desktop.color(group, kept)) << "role " << kept;
            const QColor highlight = color(group, P::Highlight);
            EXPECT_NEAR(highlight.hslHueF(), c.desktop.color(group, P::Highlight).hslHueF(), 0.02);
            EXPECT_EQ(color(group, P::HighlightedText) == c.desktop.color(group, P::HighlightedText),
                      c.keepsInkOnHighlight);
        }
        EXPECT_EQ(made.color(P::Disabled, P::Text), c.desktop.color(P::Disabled, P::Text))
            << "disabled text may read faintly";
    }
}

// In the desktop's appearance, where the desktop leaves the app Qt's own style and palette, an
// unticked box and an empty field show borders that read as well.
TEST(Contrast, DesktopAppearanceDrawsControlBordersThatRead)
{
    ThemeManager::shared().setSelected(Theme::system());
    AppearanceManager::shared().applyMode(AppearanceMode::system);
    if (AppearanceManager::shared().isDark())
        GTEST_SKIP() << "the desktop asks for dark: the app draws in its own palette";
    auto* content = new Surface;
    auto* layout = new QVBoxLayout(content);
    auto* box = new QCheckBox(QStringLiteral("Unticked option"), content);
    auto* field = new QLineEdit(content);
    layout->addWidget(box);
    layout->addWidget(field);
    ThemedWindow window(content);
    window.resize(320, 120);
    window.show();
    settle();
    const QColor surface = Theme::system().solidSurface.resolved();
    EXPECT_GE(boxBorder(window, *box, surface), contrast::control) << "the unticked box's border";
    const QPoint fieldEdge = field->mapTo(&window, QPoint(0, field->height() / 2));
    EXPECT_GE(strongest(window.grab().toImage(), QRect(fieldEdge, QSize(2, 1)), surface), contrast::control)
        << "the field's border";
}
