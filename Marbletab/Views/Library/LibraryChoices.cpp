/*
 * Holds the fixed lists of names on offer and turns a colour name into a colour. Both lists are
 * built on first use and returned by reference for the rest of the run.
 */
#include "Marbletab/Views/Library/LibraryChoices.h"

namespace LibraryChoices {

const QStringList& iconChoices()
{
    static const QStringList icons{
        QStringLiteral("folder"),   QStringLiteral("bookmark.fill"),  QStringLiteral("star.fill"),
        QStringLiteral("tag.fill"), QStringLiteral("tray.full.fill"), QStringLiteral("doc.text"),
        QStringLiteral("link"),     QStringLiteral("photo"),          QStringLiteral("terminal"),
        QStringLiteral("key.fill"), QStringLiteral("lightbulb.fill"), QStringLiteral("cart.fill")};
    return icons;
}

const QStringList& colorChoices()
{
    // `color` uses a name's position here as the index into its own table, so a name added,
    // removed or moved here needs the same change there, or the lookup returns a wrong colour or
    // reads past the end.
    static const QStringList colors{QStringLiteral("blue"),   QStringLiteral("orange"), QStringLiteral("green"),
                                    QStringLiteral("red"),    QStringLiteral("purple"), QStringLiteral("pink"),
                                    QStringLiteral("teal"),   QStringLiteral("yellow"), QStringLiteral("gray")};
    return colors;
}

QColor color(const QString& name, const QColor& accent)
{
    // The desktop's usual named colours, mid-tone so they read on light and dark surfaces.
    static const QColor values[] = {QColor(0x0a, 0x84, 0xff), QColor(0xff, 0x9f, 0x0a), QColor(0x30, 0xd1, 0x58),
                                    QColor(0xff, 0x45, 0x3a), QColor(0xbf, 0x5a, 0xf2), QColor(0xff, 0x37, 0x5f),
                                    QColor(0x40, 0xc8, 0xe0), QColor(0xff, 0xd6, 0x0a), QColor(0x8e, 0x8e, 0x93)};
    // "teal" is at 6 and gives (0x40, 0xc8, 0xe0); "Teal" is not found, gives -1 and falls back to
    // `accent`.
    const qsizetype index = colorChoices().indexOf(name);
    return index >= 0 ? values[index] : accent;
}

} // namespace LibraryChoices
