#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace platform {

// The one table from the symbol names the application stores and shows ("folder",
// "bookmark.fill", "chevron.down", …) to freedesktop icon names, drawn from the Breeze icon
// theme, which is Qt's fallback theme here so icons look alike on every desktop. Stored names
// stay as they are; only drawing goes through this table.
class IconTheme {
public:
    IconTheme() = delete;

    // Makes Breeze the fallback theme and /usr/share/icons a search path; runs once, and
    // icon() calls it itself.
    static void install();
    // Icons for a dark or a light appearance: Breeze Dark or Breeze as the fallback theme, and as
    // the theme itself unless the desktop chose another one than Breeze. Icons made earlier
    // follow on their next paint.
    static void setDarkAppearance(bool dark);

    static const QHash<QString, QString>& table();
    // The freedesktop name for a symbol name; empty when the table has none.
    static QString freedesktopName(const QString& symbolName);
    // What an unmapped symbol shows.
    static QString unknownIconName();

    // The icon for a symbol name. An unmapped or unresolvable name gives a visible generic icon
    // and a warning in the log (once per name), never an empty icon.
    static QIcon icon(const QString& symbolName);
    // The symbol drawn in one colour at `size` (logical pixels) for a device pixel ratio, for
    // tinting: the theme's "-symbolic" rendition where it has one; else, of the theme's designs
    // drawn in one colour, the one nearest the size, drawn at the device's pixels; else icon().
    // Themes draw the larger sizes of many icons as full-colour pictures (a document's page), and
    // pick those for the pixels of a small symbol at scale 2: a tint flattens them into a block.
    static QPixmap monochromePixmap(const QString& symbolName, QSize size, qreal devicePixelRatio);
    // Reads and tests the one-colour designs of every symbol of the table, one symbol per turn of
    // the event loop, so a window's first showing does not wait for them.
    static void prepareDesigns();
};

} // namespace platform
