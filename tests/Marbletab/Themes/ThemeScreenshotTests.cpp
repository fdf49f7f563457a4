// Writes PNG sheets of every theme in light and dark, the mark and the icons, so they can be
// looked at: <build>/screenshots/themes/; and checks that a card shows its theme's surface.
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/TovanIcon.h"
#include "Marbletab/Themes/TovanMark.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/FloatingCard.h"
#include "Platform/IconTheme.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// mkpath also succeeds when the directory exists, so calling this once for each card is fine.
QString screenshotDir()
{
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

void save(const QImage& image, const QString& name)
{
    saveImage(image, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
}

// Fills the rectangle with 6 pixel squares in two greys, chosen by the parity of (x + y) / 6: the
// offset (6, 0) gives 1 and the lighter grey, (6, 6) gives 2 and the darker one. Squares may
// overrun the edge, as in a 44 by 26 swatch where they reach 48 by 30; the clip cuts them off, and
// restore() lifts it again for the caller.
void drawChecker(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setClipRect(rect);
    for (int y = 0; y < rect.height(); y += 6)
        for (int x = 0; x < rect.width(); x += 6)
            p.fillRect(QRectF(rect.x() + x, rect.y() + y, 6, 6), ((x + y) / 6) % 2 ? QColor(0xcccccc) : QColor(0x888888));
    p.restore();
}

// Paints one theme in one scheme: a heading on the solid surface, then a two-column grid with one
// swatch for each colour. All theme colours go through resolved(dark), so the two sheets of a
// theme differ only in that flag and the title's wording.
QImage swatchSheet(const Theme& theme, bool dark)
{
    // The list decides both the grid order and the image height. Types and gauge steps are
    // appended from the theme's own data, so the sheet grows with them.
    QList<std::pair<QString, ThemeColor>> roles{
        {"surface", theme.surface},       {"control", theme.control},
        {"hairline", theme.hairline},     {"textPrimary", theme.textPrimary},
        {"textSecondary", theme.textSecondary}, {"accent", theme.accent},
        {"warning", theme.warning},       {"danger", theme.danger},
        {"favorite", theme.favorite},     {"link", theme.link},
        {"solidSurface", theme.solidSurface}};
    for (ContentType type : allContentTypes)
        roles.append({"typeColors." + toString(type), theme.typeColors.value(type)});
    for (qsizetype i = 0; i < theme.gauge.size(); ++i)
        roles.append({"gauge[" + QString::number(i) + "]", theme.gauge[i]});

    const int rowHeight = 34;
    // Rounds up so that an odd last colour still gets a row: 23 roles give (23 + 1) / 2 = 12 rows.
    const int rows = int((roles.size() + 1) / 2);
    QImage image(760, 90 + rows * rowHeight + 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The checker lies under the surface fill, so it shows on the sheet only if the solid surface
    // is translucent.
    drawChecker(p, image.rect());
    p.fillRect(image.rect(), theme.solidSurface.resolved(dark));

    QFont title = p.font();
    title.setPixelSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(theme.textPrimary.resolved(dark));
    p.drawText(QPointF(16, 34), theme.name + (dark ? "  \u2014 dark" : "  \u2014 light") + (theme.isGlass ? "  (glass)" : ""));
    QFont body = p.font();
    body.setPixelSize(13);
    body.setBold(false);
    p.setFont(body);
    p.setPen(theme.textSecondary.resolved(dark));
    p.drawText(QPointF(16, 58), theme.tagline);
    p.fillRect(QRectF(16, 72, image.width() - 32, 1), theme.hairline.resolved(dark));

    for (qsizetype i = 0; i < roles.size(); ++i) {
        const int column = int(i % 2);
        const int row = int(i / 2);
        // Entries run left to right, then down: i = 3 is column 1, row 1, which puts its origin at
        // (388, 118).
        const QPointF origin(16 + column * 372, 84 + row * rowHeight);
        const QRectF swatch(origin.x(), origin.y(), 44, 26);
        const QColor color = roles[i].second.resolved(dark);
        // Each swatch gets a checker of its own, since the sheet's fill hides the first one; a
        // translucent colour then shows the squares through it.
        drawChecker(p, swatch);
        p.fillRect(swatch, color);
        p.setPen(QPen(theme.hairline.resolved(dark), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(swatch);
        p.setPen(theme.textPrimary.resolved(dark));
        p.drawText(QPointF(origin.x() + 54, origin.y() + 12), roles[i].first);
        p.setPen(theme.textSecondary.resolved(dark));
        // Converted to RGB so that the hex name and alpha are read from the same form whatever way
        // the colour was specified. The hex name leaves alpha out, hence the extra text for
        // colours that are not opaque.
        const QColor rgb = color.toRgb();
        p.drawText(QPointF(origin.x() + 54, origin.y() + 26),
                   rgb.name(QColor::HexRgb) + (rgb.alpha() < 255 ? QStringLiteral("  alpha %1").arg(rgb.alphaF(), 0, 'f', 2) : QString()));
    }
    return image;
}

} // namespace

// Makes no expectation of its own about the colours; the result is the files, named by id and
// scheme, such as "slate-dark".
TEST(ThemeScreenshots, SwatchSheetsOfEveryThemeInLightAndDark)
{
    for (const Theme& theme : Theme::all()) {
        for (bool dark : {false, true}) {
            const QImage sheet = swatchSheet(theme, dark);
            save(sheet, theme.id + (dark ? "-dark" : "-light"));
        }
    }
}

// What the user sees of a theme: a card of the overlay painted in the selected theme and scheme
// is filled with that theme's surface, so switching either changes what shows.
TEST(ThemeScreenshots, ACardShowsTheSelectedThemesSurface)
{
    // The largest difference in a single channel, not a sum: (10, 20, 30) against (12, 15, 30)
    // gives 5.
    const auto distance = [](QColor a, QColor b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    // The card is nearly opaque: what lies under it shows through by a few levels at most.
    constexpr int showThrough = 12;
    forEachAppearance([&](const Theme& theme, bool dark) {
        auto* card = new FloatingCard;
        // The container paints in the theme selected in the shared manager; the theme argument
        // serves only to name the file and to state the expected colour.
        ThemedContainer container(ThemeManager::shared(), card);
        container.resize(160, 100);
        container.show();
        // A failed ASSERT leaves only this call of the lambda, not the whole test function.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
        const QImage shot = saveScreenshot(container, screenshotDir(), "card-" + appearanceFileName(theme, dark));
        // The centre is sampled to stay clear of whatever the card draws along its edges.
        const QColor shown = shot.pixelColor(shot.rect().center());
        const QString what = appearanceCaption(theme, dark) + ": shows " + shown.name();
        EXPECT_LE(distance(shown, theme.solidSurface.resolved(dark)), showThrough) << what.toStdString();
        const QColor otherScheme = theme.solidSurface.resolved(!dark);
        // The other scheme is ruled out only where its surface is more than 24 levels away. A
        // shown colour within 12 of the right surface is then necessarily more than 12 from the
        // other; with closer surfaces, one colour could match both.
        if (distance(otherScheme, theme.solidSurface.resolved(dark)) > 2 * showThrough)
            EXPECT_GT(distance(shown, otherScheme), showThrough) << what.toStdString() << " as in the other scheme";
    });
}

TEST(ThemeScreenshots, MarkAppIconAndStatusIcon)
{
    for (qreal ratio : {1.0, 2.0}) {
        const QString suffix = ratio == 1 ? QStringLiteral("@1x") : QStringLiteral("@2x");
        save(TovanMark::appIconImage(128, ratio), "app-icon-128" + suffix);

        // The status icon as a tray shows it, on a light and on a dark panel: in the colour the
        // tray names, and outlined for a tray that names none.
        for (bool darkPanel : {false, true}) {
            // The buffer is sized in device pixels, 128 by 52 at ratio 2. Setting the ratio before
            // the painter is created lets the drawing below use the same 64 by 26 coordinates at
            // both ratios.
            QImage panel(QSize(64, 26) * ratio, QImage::Format_ARGB32_Premultiplied);
            panel.setDevicePixelRatio(ratio);
            panel.fill(darkPanel ? QColor(0x2b2b2b) : QColor(0xe8e8e8));
            QPainter p(&panel);
            p.drawImage(QPointF(8, 4), TovanIcon::statusImage(18, ratio, darkPanel ? Qt::white : Qt::black));
            p.drawImage(QPointF(38, 4), TovanIcon::statusImage(18, ratio, std::nullopt));
            p.end();
            save(panel, QStringLiteral("status-icon-%1").arg(darkPanel ? "dark-panel" : "light-panel") + suffix);
        }

        // The 1x pixels, eight times enlarged: light and dark panel, tray colour and outlined.
        if (ratio == 1.0) {
            // Room for four tiles of 144 pixels with five 8 pixel gaps, 616 in width, and one tile
            // with a gap above and below, 160 in height.
            QImage zoom(2 * 2 * 18 * 8 + 5 * 8, 18 * 8 + 16, QImage::Format_ARGB32_Premultiplied);
            zoom.fill(Qt::white);
            QPainter p(&zoom);
            int x = 8;
            for (bool darkPanel : {false, true}) {
                for (bool outlined : {false, true}) {
                    QImage tile(18, 18, QImage::Format_ARGB32_Premultiplied);
                    tile.fill(darkPanel ? QColor(0x2b2b2b) : QColor(0xe8e8e8));
                    QPainter t(&tile);
                    t.drawImage(0, 0, TovanIcon::statusImage(18, 1, outlined ? std::nullopt
                                                                             : std::optional<QColor>(darkPanel ? Qt::white : Qt::black)));
                    t.end();
                    // No smooth transform hint is set, so each source pixel becomes a hard-edged 8
                    // by 8 block instead of being blended with its neighbours.
                    p.drawImage(QRect(x, 8, 18 * 8, 18 * 8), tile);
                    // Tiles start at x = 8, 160, 312 and 464; the last ends at 608, which leaves
                    // the closing gap of 8.
                    x += 18 * 8 + 8;
                }
            }
            p.end();
            save(zoom, QStringLiteral("status-icon-zoom"));
        }

        // The mark: its three colours and the content lines.
        QImage mark(QSize(360, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
        mark.setDevicePixelRatio(ratio);
        mark.fill(Qt::white);
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        const QList<std::pair<QString, QColor>> colours{
            {"paper", TovanMark::paper()}, {"ink", TovanMark::ink()}, {"accent", TovanMark::accent()}};
        for (int i = 0; i < colours.size(); ++i) {
            p.fillRect(QRectF(12 + i * 80, 12, 40, 40), colours[i].second);
            p.setPen(Qt::black);
            p.drawText(QPointF(12 + i * 80, 70), colours[i].first);
        }
        p.fillRect(QRectF(250, 10, 100, 100), TovanMark::paper());
        // Moves grid point (394, 560), scaled by 0.3, to the corner of the paper square at (250,
        // 10). The lines start at 612 on the grid, so their top lands at 183.6 - 158 = 25.6. The
        // shift comes after the swatches and the square are drawn, as it would move them too.
        p.translate(250 - 394 * 0.3, 10 - 560 * 0.3);
        p.fillPath(TovanMark::contentLines(0.3), TovanMark::ink());
        p.end();
        save(mark, "mark" + suffix);
    }
}

TEST(ThemeScreenshots, IconTable)
{
    QStringList symbols = platform::IconTheme::table().keys();
    // Sorting gives the sheet a fixed order that does not depend on how the table orders its keys.
    symbols.sort();
    const int columns = 3;
    const int rowHeight = 30;
    // Rounds up to whole rows: 7 symbols in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = int((symbols.size() + columns - 1) / columns);
    QImage image(columns * 330, rows * rowHeight + 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (int i = 0; i < symbols.size(); ++i) {
        // Fills each row from left to right: i = 4 is column 1, row 1, at (338, 38).
        const QPointF origin(8 + (i % columns) * 330, 8 + (i / columns) * rowHeight);
        p.drawPixmap(origin, platform::IconTheme::icon(symbols[i]).pixmap(22, 22));
        p.setPen(Qt::black);
        p.drawText(QPointF(origin.x() + 30, origin.y() + 10), symbols[i]);
        p.setPen(Qt::darkGray);
        p.drawText(QPointF(origin.x() + 30, origin.y() + 22), platform::IconTheme::freedesktopName(symbols[i]));
    }
    p.end();
    save(image, QStringLiteral("icon-table.png"));
}
