#pragma once

#include <QString>
#include <QTextEdit>

#include <optional>

namespace lanternpage {

// A topic as read-only plain text with every match of the search marked in yellow, scrolled to
// the first match (which is selected), or to the top when nothing matches. Text and marks are
// rebuilt only when the text or the query changed.
class HighlightingTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit HighlightingTextView(QWidget* parent = nullptr);

    // `query` is the raw search text; the view trims it.
    void display(const QString& text, const QString& query);
    // Forgets what was applied, as a fresh view would (another topic).
    void reset() { lastKey_.reset(); }

    // The marked stretches, for tests.
    QList<QPair<int, int>> highlightedRanges() const;

private:
    void applyHighlight(const QString& text, const QString& query);

    std::optional<QString> lastKey_;
};

} // namespace lanternpage
