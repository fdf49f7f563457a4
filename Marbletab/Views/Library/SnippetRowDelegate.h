#pragma once

#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Themes/Theme.h"

#include <QColor>
#include <QRect>
#include <QStringList>

#include <vector>
#include <QStyledItemDelegate>

class SnippetListModel;

// Draws one snippet of the snippets sheet: its icon (a star for a favourite), the name, two lines
// of content, the category with the uses and fields counts, and the tags as chips, on a rounded
// control-coloured card. The height follows the name's lines and the lines of tag chips.
class SnippetRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SnippetRowDelegate(const SnippetListModel& model, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // One label of the meta line: a symbol and a text, in the warning colour or the secondary one.
    struct MetaLabel {
        QString symbol;
        QString text;
        bool isWarning = false;
    };
    // The category, then "N uses" and "N fields" where they apply ("1 use", "1 field").
    static std::vector<MetaLabel> metaLabels(const Snippet& snippet);
    // The colour a meta label is drawn in on its row's card (opaque): the secondary text colour,
    // or the warning colour moved just far enough to read on the card as text.
    static QColor metaInk(const MetaLabel& label, const Theme& theme, const QColor& card);

    // One tag chip: where it goes within the tag strip (whose width is given) and the text it shows.
    struct Chip {
        QRect rect;
        QString text;
    };
    // The tags as chips 4 apart, in their order, running on to the next line where the strip's
    // width ends, so every tag shows; a tag wider than the strip alone ends in "…".
    static std::vector<Chip> chips(const QStringList& tags, int width);

    // A meta label placed on its line: its symbol's box and its (elided) text's box.
    struct PlacedLabel {
        MetaLabel label;
        QRect glyph;
        QRect text;
    };
    // Where a row's parts go for a given width, relative to the row's top left corner.
    struct Layout {
        QRect icon;
        QStringList nameLines;
        QStringList contentLines;
        std::vector<PlacedLabel> meta;
        std::vector<Chip> chips;
        int height = 0;
    };
    static Layout layout(const Snippet& snippet, int width);

    static constexpr int kPadding = 12;

private:

    const SnippetListModel& model_;
};
