#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Utilities/DeadlineFile.h"
#include "Marbletab/Views/Rows/LinkPreviewView.h"
#include "Marbletab/Views/Rows/RowAppearance.h"
#include "Marbletab/Views/Rows/RowLayout.h"

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

class Theme;

// One history row: everything the overlay passes for an item, the row's own state (hover, file
// state, pixel size) and what the caches hold for it, and every decision the row makes from
// them. layout() turns the record into the measured parts that ClipboardItemDelegate paints;
// nothing here paints, so the whole row is testable without a window.
class ClipboardItemRow {
public:
    // Whether the file an item refers to can be reached.
    enum class RowFileState { ok, missing, volumeOffline };

    // A file item's description: its symbol, kind, size or item count, and state.
    struct FileRowInfo {
        QString glyph;
        QString kind;
        std::optional<QString> detail;
        RowFileState state = RowFileState::ok;
        friend bool operator==(const FileRowInfo&, const FileRowInfo&) = default;
    };

    // --- The record ------------------------------------------------------------------------
    const Theme* theme = nullptr;     // the active theme (the system theme when null)
    bool dark = false;                // the scheme the theme's colours resolve for
    QPalette palette;                 // the system text colours
    std::shared_ptr<ClipboardItem> item;
    bool isSelected = false;
    qreal maxImageHeight = 150;
    qreal imageWidth = 60;
    RowAppearance appearance;
    QSet<QString> activeTags;         // lower-cased
    int rowNumber = 1;
    bool showRowNumber = false;
    bool isHovered = false;
    std::optional<FileRowInfo> fileInfo;
    RowFileState imageState = RowFileState::ok;
    std::optional<QString> imageDims;
    // What the caches hold now: the decoded thumbnail's size (absent on a miss, when the row
    // shows its placeholder) and the link card of a url item.
    std::optional<QSizeF> thumbnailSize;
    std::optional<LinkPreviewView> linkCard;

    // --- What the overlay passes -----------------------------------------------------------
    static qreal maxImageHeightFor(PanelDensity density) { return density == PanelDensity::compact ? 90 : 150; }
    // The overlay's list width less 76, at least 60.
    static qreal imageWidthFor(qreal listWidth) { return std::max<qreal>(listWidth - 76, 60); }

    // --- Decisions -------------------------------------------------------------------------
    ContentType contentType() const;
    // The content-type symbol name.
    QString contentIcon() const;
    // The theme's colour for the content type, else its secondary text colour.
    QColor contentColor() const;
    // The one-line label of the list density.
    QString listLabel() const;
    RowFileState rowFileState() const;
    // The item is still in the store and has tags.
    bool showsTagChips() const;
    bool isTagActive(const QString& tag) const;

    // The thumbnail's height: min(maxImageHeight, imageWidth ÷ aspect), sides below 1 read as 1.
    static qreal thumbnailHeight(const QSizeF& image, qreal maxImageHeight, qreal imageWidth);
    // The badge digit: the row number clamped to 1…9.
    static QString badgeText(int rowNumber);
    static QString chipToolTip(const QString& tag, bool isActive);

    // The measured row for a width.
    RowLayout layout(qreal width) const;

    // --- Files (safe on any thread) ----------------------------------------------------------
    static RowFileState fileState(const FileReference::Resolved& resolved);
    // The symbol for a path: "folder" for directories, else by the last extension.
    static QString glyph(const std::optional<QString>& path, bool isDirectory);
    // The text after the last "." of the path's last component ("" for ".bashrc"), lower-cased.
    static QString pathExtension(const QString& path);
    // Describes a reachable file: kind, size or folder item count. Only regular files and folders
    // are opened; anything else (a FIFO, a device) is described from its name alone.
    static FileRowInfo readFileInfo(const QString& path);
    // "W×H" from an image's header: from the file when `fileURL` names a readable regular local
    // file, else from the bytes; absent when neither tells. Never decodes pixels.
    static std::optional<QString> imagePixelSize(const std::optional<QByteArray>& data,
                                                 const std::optional<QString>& fileURL);
    // A stored file location (plain path or "file://" URL text) opened for reading when it is a
    // regular file (after links) of at most `maxBytes`; its reads stop `allowed` from now, so a
    // file on a volume that does not answer is let go. Nothing otherwise.
    static std::unique_ptr<DeadlineFile> regularFile(const std::optional<QString>& location, qint64 maxBytes,
                                                     DeadlineFile::Clock::duration allowed = kFileReadDeadline);
    // How long a row's background work reads one file (a header, a thumbnail).
    static constexpr DeadlineFile::Clock::duration kFileReadDeadline = std::chrono::seconds(5);

private:
    RowLayout standardLayout(qreal width) const;
    RowLayout listLayout(qreal width) const;
    const Theme& activeTheme() const;
};
