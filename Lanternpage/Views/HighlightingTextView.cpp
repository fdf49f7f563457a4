/*
 * Shows a topic's text and lays the search marks over it as extra selections, which leave the
 * document itself unchanged. display() compares its input with the last one and, on a difference,
 * has applyHighlight() set the text, build the marks and then scroll.
 */
#include "Lanternpage/Views/HighlightingTextView.h"

#include "Lanternpage/ViewModel/HelpViewModel.h"

#include <QScrollBar>

namespace lanternpage {

namespace {

constexpr int kPointSize = 14;
constexpr int kInset = 20;
const QColor kMatchColor(255, 204, 0, 140);

} // namespace

HighlightingTextView::HighlightingTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("helpHighlightedText"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setDocumentMargin(kInset);
}

void HighlightingTextView::display(const QString& text, const QString& query)
{
    // The null character keeps the two parts apart: query "ab" with text "c" and query "a" with
    // text "bc" would otherwise give the same key.
    const QString key = query + QChar(0) + text;
    if (lastKey_ == key)
        return;
    lastKey_ = key;
    applyHighlight(text, query);
}

void HighlightingTextView::applyHighlight(const QString& text, const QString& query)
{
    QFont font = this->font();
    font.setPointSize(kPointSize);
    document()->setDefaultFont(font);
    // The text goes in before the marks are built, since their cursors hold positions in this
    // document.
    setPlainText(text);

    QList<ExtraSelection> marks;
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty()) {
        for (const HighlightedText::Range& range : HelpViewModel::matchRanges(trimmed, text)) {
            ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            mark.cursor.setPosition(int(range.start));
            mark.cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
            mark.format.setBackground(kMatchColor);
            marks.append(mark);
        }
    }
    // Set even when the list is empty, which clears the marks of the previous query.
    setExtraSelections(marks);
    if (!marks.isEmpty()) {
        // Qt has no find indicator: the first match is selected and brought into view.
        setTextCursor(marks.first().cursor);
        ensureCursorVisible();
    } else {
        verticalScrollBar()->setValue(0);
    }
}

QList<QPair<int, int>> HighlightingTextView::highlightedRanges() const
{
    QList<QPair<int, int>> ranges;
    // A stretch from 4 to 9 comes back as the pair (4, 5): start and length.
    for (const ExtraSelection& mark : extraSelections())
        ranges.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd() - mark.cursor.selectionStart()});
    return ranges;
}

} // namespace lanternpage
