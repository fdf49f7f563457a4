#pragma once

#include "Marbletab/Models/Snippet.h"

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
    // The category, then "N uses" and "N fields" where they apply.
    static std::vector<MetaLabel> metaLabels(const Snippet& snippet);

    // One tag chip: where it goes within the tag strip (whose width is given) and the text it shows.
    struct Chip {
        QRect rect;
        QString text;
    };
    // The tags as chips 4 apart, in their order, running on to the next line where the strip's
    // width ends, so every tag shows; a tag wider than the strip alone ends in "…".
    static std::vector<Chip> chips(const QStringList& tags, int width);

    static constexpr int kPadding = 12;

private:
    struct Layout;
    Layout layout(const Snippet& snippet, int width) const;

    const SnippetListModel& model_;
};
