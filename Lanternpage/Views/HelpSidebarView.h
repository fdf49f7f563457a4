#pragma once

#include <QStackedWidget>

class QTreeWidget;

namespace lanternpage {

class HelpPlaceholderView;
class HelpViewModel;

// The topic list: the topics in their groups (ungrouped ones without a header), or while
// searching only the matching ones with marked titles and snippets. Its selection follows the
// model's and sets it. Placeholders stand in for content without topics and for a search that
// finds nothing.
class HelpSidebarView : public QStackedWidget {
    Q_OBJECT
public:
    explicit HelpSidebarView(HelpViewModel& model, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    HelpPlaceholderView* emptyContentPlaceholder() const { return noTopics_; }
    HelpPlaceholderView* noResultsPlaceholder() const { return noResults_; }

private:
    void rebuild();
    void showSelection();

    HelpViewModel& model_;
    QTreeWidget* list_;
    HelpPlaceholderView* noTopics_;
    HelpPlaceholderView* noResults_;
    bool applyingSelection_ = false;
};

} // namespace lanternpage
