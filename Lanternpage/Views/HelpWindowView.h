#pragma once

#include "Lanternpage/Views/HelpMarkdownView.h"

#include <QWidget>

class QLineEdit;
class QSplitter;

namespace lanternpage {

class HelpDetailView;
class HelpSidebarView;
class HelpViewModel;

// The help window's content: the search field over the topic list on the left, the reading
// column on the right. Each change of the search text keeps the selection inside the filter.
class HelpWindowView : public QWidget {
    Q_OBJECT
public:
    HelpWindowView(HelpViewModel& model, HelpMarkdownView::Dependencies dependencies, QWidget* parent = nullptr);

    HelpViewModel& model() const { return model_; }
    QLineEdit* searchField() const { return search_; }
    HelpSidebarView* sidebar() const { return sidebar_; }
    HelpDetailView* detail() const { return detail_; }

private:
    void showDetail();

    HelpViewModel& model_;
    QLineEdit* search_;
    HelpSidebarView* sidebar_;
    HelpDetailView* detail_;
};

} // namespace lanternpage
