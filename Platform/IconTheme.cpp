#include "Platform/IconTheme.h"

#include "Platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QSettings>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <optional>

TOVAN_LOGGING_CATEGORY(lcIconTheme, "IconTheme")

namespace platform {

namespace {

const QString fallbackTheme = QStringLiteral("breeze");
const QString darkFallbackTheme = QStringLiteral("breeze-dark");
const QString systemIconFolder = QStringLiteral("/usr/share/icons");

// Whether the theme name is ours to choose: none was set by the desktop, or it is Breeze.
bool& ownsThemeName()
{
    static bool owns = false;
    return owns;
}

// Drawn when not even the generic icon can be found (no icon theme installed).
QIcon drawnGenericIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    painter.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    painter.drawLine(QPointF(10, 10), QPointF(22, 22));
    painter.drawLine(QPointF(22, 10), QPointF(10, 22));
    return QIcon(pixmap);
}

void warnOnce(const QString& symbolName, const char* reason)
{
    static QMutex mutex;
    static QSet<QString> warned;
    QMutexLocker lock(&mutex);
    if (warned.contains(symbolName))
        return;
    warned.insert(symbolName);
    qCWarning(lcIconTheme) << "Icon" << symbolName << reason << "- showing a generic icon";
}


// One icon theme as its index.theme describes it: where its folders lie, its folders of icons
// drawn at scale 1 with their design sizes, and the themes it inherits from.
struct ThemeIndex {
    QStringList bases;
    QList<std::pair<QString, int>> folders;
    QStringList inherits;
};

ThemeIndex readThemeIndex(const QString& theme)
{
    ThemeIndex index;
    for (const QString& path : QIcon::themeSearchPaths()) {
        const QString base = path + u'/' + theme;
        const QString file = base + QStringLiteral("/index.theme");
        if (!QFile::exists(file))
            continue;
        index.bases << base;
        if (!index.folders.isEmpty())
            continue;
        const QSettings ini(file, QSettings::IniFormat);
        index.inherits = ini.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
        for (const QString& folder : ini.value(QStringLiteral("Icon Theme/Directories")).toStringList()) {
            const int size = ini.value(folder + QStringLiteral("/Size")).toInt();
            if (size > 0 && ini.value(folder + QStringLiteral("/Scale"), 1).toInt() == 1)
                index.folders.append({folder, size});
        }
    }
    return index;
}

// What has been read of the icon themes: their indexes, and the names in each folder looked at.
// A theme has up to hundreds of folders (hicolor's index names 650); asking the file system for
// each candidate file cost a system call per folder, name and suffix, thousands per symbol.
struct ThemeFiles {
    QHash<QString, ThemeIndex> indexes;
    QHash<QString, QSet<QString>> folders;

    const ThemeIndex& index(const QString& theme)
    {
        auto found = indexes.find(theme);
        if (found == indexes.end())
            found = indexes.insert(theme, readThemeIndex(theme));
        return *found;
    }

    // The files of our symbols in `folder`, read once; empty when it does not exist. A folder of
    // Breeze holds hundreds of icons, of which we draw a few.
    const QSet<QString>& names(const QString& folder)
    {
        auto found = folders.find(folder);
        if (found == folders.end()) {
            QSet<QString> entries;
            if (DIR* dir = opendir(QFile::encodeName(folder).constData())) {
                while (const dirent* entry = readdir(dir)) {
                    const QByteArray name = QByteArray::fromRawData(entry->d_name, qsizetype(strlen(entry->d_name)));
                    if (symbolFiles().contains(name))
                        entries.insert(QString::fromLatin1(name));
                }
                closedir(dir);
            }
            found = folders.insert(folder, entries);
        }
        return *found;
    }

    // The file names our symbols can be drawn from: each name of the table, plain and "-symbolic".
    static const QSet<QByteArray>& symbolFiles()
    {
        static const QSet<QByteArray> files = [] {
            QSet<QByteArray> all;
            for (const QString& name : IconTheme::table())
                for (const char* variant : {"", "-symbolic"})
                    for (const char* suffix : {".svg", ".png"})
                        all.insert(name.toLatin1() + variant + suffix);
            return all;
        }();
        return files;
    }
};

// The files a theme (or the first theme it inherits from that has the icon) draws `iconName`
// from, by design size, smallest first.
QList<std::pair<int, QString>> designs(const QString& theme, const QString& iconName, QSet<QString>& visited,
                                       ThemeFiles& files)
{
    if (theme.isEmpty() || visited.contains(theme))
        return {};
    visited.insert(theme);
    const ThemeIndex index = files.index(theme);
    QMap<int, QString> bySize;
    for (const QString& base : index.bases) {
        for (const auto& [folder, size] : index.folders) {
            const QString path = base + u'/' + folder;
            for (const char* suffix : {".svg", ".png"}) {
                const QString name = iconName + QLatin1String(suffix);
                if (!bySize.contains(size) && files.names(path).contains(name))
                    bySize.insert(size, path + u'/' + name);
            }
        }
    }
    if (!bySize.isEmpty()) {
        QList<std::pair<int, QString>> found;
        for (auto it = bySize.cbegin(); it != bySize.cend(); ++it)
            found.append({it.key(), it.value()});
        return found;
    }
    for (const QString& parent : index.inherits) {
        const auto found = designs(parent, iconName, visited, files);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Whether a design draws every pixel it covers in the same colour: a glyph, not a picture.
bool drawnInOneColour(const QString& file, int size)
{
    const QImage image = QIcon(file).pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    constexpr int kChannelSlack = 16;
    std::optional<QRgb> colour;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            if (!colour)
                colour = line[x];
            else if (std::abs(qRed(line[x]) - qRed(*colour)) > kChannelSlack ||
                     std::abs(qGreen(line[x]) - qGreen(*colour)) > kChannelSlack ||
                     std::abs(qBlue(line[x]) - qBlue(*colour)) > kChannelSlack)
                return false;
        }
    }
    return colour.has_value();
}

// The theme's one-colour design of `iconName` nearest `side` (the larger on a tie), its
// "-symbolic" rendition where it has one; null when the theme has none. The designs are read once
// per theme and icon and kept loaded, so a symbol painted with every row is not read from disk
// again.
QIcon oneColourDesign(const QString& iconName, int side)
{
    static QMutex mutex;
    static ThemeFiles files;
    static QHash<QString, QList<std::pair<int, QIcon>>> glyphs;
    QMutexLocker lock(&mutex);
    const QString key = QIcon::themeName() + u'|' + QIcon::fallbackThemeName() + u'|' + iconName;
    auto found = glyphs.find(key);
    if (found == glyphs.end()) {
        // The theme's "-symbolic" rendition first. Looked up here, not with QIcon::fromTheme(),
        // which falls back from "text-plain-symbolic" to "text-plain" and its pictures.
        QList<std::pair<int, QString>> all;
        for (const QString& name : QStringList{iconName + QStringLiteral("-symbolic"), iconName}) {
            for (const QString& theme : QStringList{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")}) {
                QSet<QString> visited;
                if (all.isEmpty())
                    all = designs(theme, name, visited, files);
            }
        }
        QList<std::pair<int, QIcon>> oneColour;
        for (const auto& [size, file] : all)
            if (drawnInOneColour(file, size))
                oneColour.append({size, QIcon(file)});
        found = glyphs.insert(key, oneColour);
    }
    QIcon nearest;
    int distance = std::numeric_limits<int>::max();
    for (const auto& [size, design] : *found) {
        if (std::abs(size - side) <= distance) {
            distance = std::abs(size - side);
            nearest = design;
        }
    }
    return nearest;
}
void prepareDesignsOf(QStringList names)
{
    if (names.isEmpty())
        return;
    oneColourDesign(names.takeLast(), 0);
    QTimer::singleShot(0, [names = std::move(names)]() mutable { prepareDesignsOf(std::move(names)); });
}
} // namespace

void IconTheme::install()
{
    static const bool installed = [] {
        QStringList paths = QIcon::themeSearchPaths();
        if (!paths.contains(systemIconFolder))
            QIcon::setThemeSearchPaths(paths << systemIconFolder);
        QIcon::setFallbackThemeName(fallbackTheme);
        const QString desktopTheme = QIcon::themeName();
        ownsThemeName() = desktopTheme.isEmpty() || desktopTheme == fallbackTheme || desktopTheme == darkFallbackTheme;
        // Without a desktop theme (bare X11, offscreen) Qt consults no theme at all.
        if (desktopTheme.isEmpty())
            QIcon::setThemeName(fallbackTheme);
        return true;
    }();
    Q_UNUSED(installed);
}

void IconTheme::setDarkAppearance(bool dark)
{
    install();
    const QString& wanted = dark ? darkFallbackTheme : fallbackTheme;
    const bool fallbackChanged = QIcon::fallbackThemeName() != wanted;
    if (fallbackChanged)
        QIcon::setFallbackThemeName(wanted);
    if (ownsThemeName()) {
        if (QIcon::themeName() != wanted)
            QIcon::setThemeName(wanted);
    } else if (fallbackChanged) {
        // Qt reloads an icon made earlier only when its theme's key changes, and a new fallback
        // theme leaves the key as it is: setting the search paths again renews it, so icons drawn
        // from Breeze under the desktop's own theme follow too.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
    }
}

const QHash<QString, QString>& IconTheme::table()
{
    static const QHash<QString, QString> names{
        // Navigation and disclosure
        {QStringLiteral("chevron.down"), QStringLiteral("arrow-down")},
        {QStringLiteral("chevron.up"), QStringLiteral("arrow-up")},
        {QStringLiteral("chevron.right"), QStringLiteral("arrow-right")},
        {QStringLiteral("sidebar.left"), QStringLiteral("sidebar-expand-left")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("handle-sort")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("overflow-menu")},
        // Content types, filters and files
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("textformat"), QStringLiteral("draw-text")},
        {QStringLiteral("doc"), QStringLiteral("application-x-zerosize")},
        {QStringLiteral("doc.text"), QStringLiteral("text-plain")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-document")},
        {QStringLiteral("doc.zipper"), QStringLiteral("application-zip")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("app.dashed"), QStringLiteral("application-x-executable")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("format-text-code")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("link.circle.fill"), QStringLiteral("insert-link")},
        {QStringLiteral("envelope"), QStringLiteral("mail-message")},
        {QStringLiteral("phone"), QStringLiteral("call-start")},
        {QStringLiteral("paintpalette"), QStringLiteral("color-picker")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("externaldrive.fill"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left")},
        {QStringLiteral("number"), QStringLiteral("format-list-ordered")},
        // Group and smart-list icon choices
        {QStringLiteral("bookmark.fill"), QStringLiteral("bookmarks")},
        {QStringLiteral("star.fill"), QStringLiteral("favorite")},
        {QStringLiteral("tag.fill"), QStringLiteral("tag")},
        {QStringLiteral("tray.full.fill"), QStringLiteral("mail-folder-inbox")},
        // Monochrome action icons: the application and status icons of these names are drawn in
        // several colours, which a tint flattens into a blot.
        {QStringLiteral("terminal"), QStringLiteral("dialog-scripts")},
        {QStringLiteral("key.fill"), QStringLiteral("document-encrypt")},
        {QStringLiteral("lightbulb.fill"), QStringLiteral("games-hint")},
        {QStringLiteral("cart.fill"), QStringLiteral("amarok_cart_view")},
        {QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("view-filter")},
        // Actions
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("plus.circle"), QStringLiteral("list-add")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear")},
        {QStringLiteral("checkmark"), QStringLiteral("dialog-ok")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("configure")},
        {QStringLiteral("gear"), QStringLiteral("configure")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("document-export")},
        {QStringLiteral("arrow.up.doc"), QStringLiteral("document-send")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("star"), QStringLiteral("draw-star")},
        {QStringLiteral("star.slash"), QStringLiteral("rating-unrated")},
        // Overlay chrome and toggles
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("window-pin")},
        {QStringLiteral("cursorarrow.click"), QStringLiteral("edit-select")},
        {QStringLiteral("cursorarrow.motionlines.click"), QStringLiteral("input-mouse-click-left")},
        {QStringLiteral("arrowshape.turn.up.backward.badge.clock"), QStringLiteral("document-open-recent")},
        {QStringLiteral("arrowshape.turn.up.backward.badge.clock.fill"), QStringLiteral("view-history")},
        {QStringLiteral("text.badge.star"), QStringLiteral("insert-text")},
        {QStringLiteral("eye.fill"), QStringLiteral("view-visible")},
        {QStringLiteral("eye.slash.fill"), QStringLiteral("view-hidden")},
        {QStringLiteral("hand.tap.fill"), QStringLiteral("transform-browse")},
        {QStringLiteral("clock"), QStringLiteral("clock")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("view-history")},
        {QStringLiteral("curlybraces"), QStringLiteral("code-context")},
        // Paste queue panel
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("media-skip-forward")},
        {QStringLiteral("return"), QStringLiteral("key-enter")},
        // Status, alerts and feedback
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-success")},
        {QStringLiteral("circle"), QStringLiteral("draw-circle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("dialog-error")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about")},
        {QStringLiteral("info.circle.fill"), QStringLiteral("dialog-information")},
        {QStringLiteral("questionmark"), QStringLiteral("question")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-contents")},
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("security-high")},
        {QStringLiteral("exclamationmark.shield.fill"), QStringLiteral("security-low")},
        {QStringLiteral("shield"), QStringLiteral("security-medium")},
        {QStringLiteral("hand.raised"), QStringLiteral("security-medium")},
        {QStringLiteral("theatermasks.fill"), QStringLiteral("view-presentation")},
        // Settings, about and welcome
        {QStringLiteral("macwindow"), QStringLiteral("window")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard")},
        {QStringLiteral("brain"), QStringLiteral("view-list-tree")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
    };
    return names;
}

QString IconTheme::freedesktopName(const QString& symbolName)
{
    return table().value(symbolName);
}

QString IconTheme::unknownIconName()
{
    return QStringLiteral("image-missing");
}

QIcon IconTheme::icon(const QString& symbolName)
{
    install();
    const QString name = freedesktopName(symbolName);
    if (!name.isEmpty()) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
        warnOnce(symbolName, "is not in the icon theme");
    } else {
        warnOnce(symbolName, "has no mapping");
    }
    QIcon generic = QIcon::fromTheme(unknownIconName());
    return generic.isNull() ? drawnGenericIcon() : generic;
}

void IconTheme::prepareDesigns()
{
    install();
    const QList<QString> names = table().values();
    prepareDesignsOf(QSet<QString>(names.cbegin(), names.cend()).values());
}

QPixmap IconTheme::monochromePixmap(const QString& symbolName, QSize size, qreal devicePixelRatio)
{
    install();
    const QString name = freedesktopName(symbolName);
    if (!name.isEmpty()) {
        const QIcon design = oneColourDesign(name, std::max(size.width(), size.height()));
        if (!design.isNull())
            return design.pixmap(size, devicePixelRatio);
    }
    return icon(symbolName).pixmap(size, devicePixelRatio);
}

} // namespace platform
