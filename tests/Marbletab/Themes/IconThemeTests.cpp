/*
 * Checks that symbol names lead to real theme icons and that symbols painted in one colour still
 * look like glyphs. The name list and the mapping table are compared in both directions: a listed
 * name must map to an icon file in Breeze, and a table key must be in the list. The painting tests
 * count transparent or opaque pixels, which tells a glyph from a solid shape without depending on
 * its exact outline.
 */
#include "Marbletab/Themes/SymbolImage.h"
#include "Platform/IconTheme.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QSet>

namespace {

// Every symbol name the application stores or shows: group and smart-list icons and their
// defaults, filters, content types, file glyphs, overlay chrome, panels, settings, help,
// statistics, welcome and about. A name added to the views must be added here and to the table.
const char* const symbolNames[] = {
    "app.dashed", "arrow.triangle.2.circlepath", "arrow.up.arrow.down", "arrow.up.doc",
    "arrow.up.right.square", "arrow.uturn.backward", "arrowshape.turn.up.backward.badge.clock",
    "arrowshape.turn.up.backward.badge.clock.fill", "bookmark.fill", "brain", "cart.fill",
    "checkmark", "checkmark.circle.fill", "checkmark.shield.fill", "chevron.down",
    "chevron.left.forwardslash.chevron.right", "chevron.right", "chevron.up", "circle", "clock",
    "clock.arrow.circlepath", "curlybraces", "cursorarrow.click", "cursorarrow.motionlines.click",
    "doc", "doc.on.clipboard", "doc.richtext", "doc.text", "doc.zipper", "ellipsis.circle",
    "envelope", "exclamationmark.circle.fill", "exclamationmark.shield.fill",
    "exclamationmark.triangle.fill", "externaldrive.fill", "eye.fill", "eye.slash.fill", "folder",
    "forward.end.fill", "gear", "hand.raised", "hand.tap.fill", "info.circle", "info.circle.fill",
    "key.fill", "keyboard", "lightbulb.fill", "line.3.horizontal",
    "line.3.horizontal.decrease.circle", "link", "link.circle.fill", "macwindow",
    "magnifyingglass", "minus.circle", "number", "paintpalette", "pencil", "phone", "photo", "pin",
    "pin.fill", "play.fill", "plus", "plus.circle", "questionmark", "questionmark.circle",
    "return", "shield", "sidebar.left", "slider.horizontal.3", "sparkles", "square.grid.2x2",
    "star", "star.fill", "star.slash", "tag.fill", "terminal", "text.alignleft",
    "text.badge.star", "textformat", "theatermasks.fill", "tray.and.arrow.down", "tray.full.fill",
    "trash", "xmark", "xmark.circle.fill",
};

// Reads the names from the files on disk, independently of Qt's icon lookup. An icon stored in
// several sizes collapses to one entry in the set, and a missing directory gives an empty set.
QSet<QString> breezeIconNames()
{
    QSet<QString> names;
    QDirIterator it(QStringLiteral("/usr/share/icons/breeze"), {QStringLiteral("*.svg"), QStringLiteral("*.png")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.insert(QFileInfo(it.next()).completeBaseName());
    return names;
}

} // namespace

TEST(IconTheme, EverySymbolNameResolvesFromBreeze)
{
    // Must come before the lookups, since fromTheme() searches whichever theme and fallback are
    // set at that moment.
    platform::IconTheme::install();
    const QSet<QString> breeze = breezeIconNames();
    // Stops with one clear message; otherwise an absent theme would report a failure for each
    // symbol.
    ASSERT_FALSE(breeze.isEmpty()) << "the Breeze icon theme is not installed";
    for (const char* symbol : symbolNames) {
        const QString name = QString::fromLatin1(symbol);
        SCOPED_TRACE(symbol);
        const QString freedesktop = platform::IconTheme::freedesktopName(name);
        ASSERT_FALSE(freedesktop.isEmpty()) << "no mapping";
        // Checked against the files because fromTheme() can drop the part of a name after a dash
        // and return a more general icon, so a non-null icon does not prove that the exact name
        // exists.
        EXPECT_TRUE(breeze.contains(freedesktop)) << freedesktop.toStdString() << " is not in Breeze";
        EXPECT_FALSE(QIcon::fromTheme(freedesktop).isNull()) << freedesktop.toStdString();
        const QIcon icon = platform::IconTheme::icon(name);
        ASSERT_FALSE(icon.isNull());
        // An icon object can be non-null and still have nothing to draw, so a pixmap is requested
        // too.
        EXPECT_FALSE(icon.pixmap(22, 22).isNull());
    }
    EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
}

TEST(IconTheme, TableHoldsOnlyKnownSymbols)
{
    // The reverse of the test above: a table entry absent from the list would otherwise never be
    // checked against Breeze.
    QSet<QString> known;
    for (const char* symbol : symbolNames)
        known.insert(QString::fromLatin1(symbol));
    for (auto it = platform::IconTheme::table().cbegin(); it != platform::IconTheme::table().cend(); ++it)
        EXPECT_TRUE(known.contains(it.key())) << it.key().toStdString() << " is missing from the test list";
}

TEST(IconTheme, UnmappedNameShowsAGenericIconAndWarnsOnce)
{
    // Static because the handler below must be a plain function pointer, so its lambda cannot
    // capture a local. It is cleared because a static keeps its contents after the test.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg)
                warnings << message;
        });
    const QIcon first = platform::IconTheme::icon(QStringLiteral("no.such.symbol"));
    const QIcon second = platform::IconTheme::icon(QStringLiteral("no.such.symbol"));
    // Restored before the first assertion, so a fatal failure cannot leave the collecting handler
    // installed.
    qInstallMessageHandler(previous);

    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(first.pixmap(22, 22).isNull());
    EXPECT_FALSE(second.isNull());
    // Two lookups of the same name may give only one warning. This has to be fatal, since first()
    // below needs a non-empty list.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("no.such.symbol")));
}

TEST(SymbolImage, AFilledCircleKeepsItsGlyphCutOut)
{
    // Tinting the theme's several-coloured success emblem would give a solid blot; the disc keeps
    // the check mark as a hole.
    const QColor accent(0x20, 0x60, 0xd0);
    const QImage disc = SymbolImage::filledCircle(QStringLiteral("checkmark"), QSize(28, 28), accent, 1).toImage();
    ASSERT_EQ(disc.size(), QSize(28, 28));
    // The corner is about 19 pixels from the centre at (14, 14), well beyond the disc's radius of
    // 14.
    EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0) << "outside the disc";
    EXPECT_EQ(disc.pixelColor(14, 2), accent) << "the disc's rim";
    // Counts nearly transparent pixels in the central 12 by 12 square, 144 in all; a solid disc
    // would give none.
    int holes = 0;
    for (int y = 8; y < 20; ++y)
        for (int x = 8; x < 20; ++x)
            holes += qAlpha(disc.pixel(x, y)) < 64;
    EXPECT_GT(holes, 10) << "the check mark is cut out of the disc";
}

TEST(SymbolImage, ATintedSymbolKeepsItsShapeAtLargeSizes)
{
    // The theme draws the larger sizes of some symbols in full colour on a filled square: tinted
    // whole, the demo banner's masks were a blank white tile.
    for (const char* symbol : {"theatermasks.fill", "keyboard", "info.circle"}) {
        for (const int side : {16, 24, 48}) {
            SCOPED_TRACE(std::string(symbol) + " at " + std::to_string(side));
            // At ratio 2 the image has twice the side in pixels: side 24 gives 48 by 48, or 2304
            // pixels, so fewer than 1152 may be opaque.
            const QImage image = SymbolImage::tinted(QString::fromLatin1(symbol), QSize(side, side), Qt::white, 2).toImage();
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 128;
            // The lower bound catches a symbol that came out blank, the upper one a filled tile.
            EXPECT_GT(opaque, 0);
            EXPECT_LT(opaque, image.width() * image.height() / 2) << "a glyph, not a tile";
        }
    }
}
