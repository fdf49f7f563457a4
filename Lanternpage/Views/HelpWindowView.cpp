/*
 * Puts the search field and topic list beside the reading pane and ties them to one model. Typed
 * text goes to the model, and the model's signals then bring the field, the selection and the page
 * up to date, so the widgets don't call each other.
 */
#include "Lanternpage/Views/HelpWindowView.h"

#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Views/HelpDetailView.h"
#include "Lanternpage/Views/HelpSidebarView.h"
#include "Platform/LineEditClearButton.h"

#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace lanternpage {

HelpWindowView::HelpWindowView(HelpViewModel& model, HelpMarkdownView::Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , search_(new QLineEdit)
    , sidebar_(new HelpSidebarView(model))
    , detail_(new HelpDetailView(std::move(dependencies), model.content().imageBaseURL))
{
    setMinimumSize(640, 420);
    search_->setObjectName(QStringLiteral("helpSearchField"));
    search_->setPlaceholderText(tr("Search Help"));
    platform::enableNamedClearButton(*search_, tr("Clear search"));
    // Set before the connections are made, so the initial text isn't sent back to the model.
    search_->setText(model_.searchText());

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("helpSidebarColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(8, 8, 0, 0);
    columnLayout->setSpacing(6);
    columnLayout->addWidget(search_);
    columnLayout->addWidget(sidebar_, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(column);
    splitter->addWidget(detail_);
    // Extra width goes to the reading pane; the list column keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(search_, &QLineEdit::textChanged, &model_, &HelpViewModel::setSearchText);
    connect(&model_, &HelpViewModel::searchTextChanged, this, [this] {
        // Setting the text moves the cursor to the end, so it is done only when the model's text
        // differs from the field's, not while the user types.
        if (search_->text() != model_.searchText())
            search_->setText(model_.searchText());
        // The selection is settled first, so the page shown fits the new filter. The page is then
        // updated in any case, as the terms to mark have changed even if the topic hasn't.
        model_.reconcileSelectionWithFilter();
        showDetail();
    });
    connect(&model_, &HelpViewModel::selectionChanged, this, &HelpWindowView::showDetail);
    connect(&model_, &HelpViewModel::contentChanged, this, &HelpWindowView::showDetail);
    showDetail();
}

void HelpWindowView::showDetail()
{
    detail_->showTopic(model_.selectedTopic(), model_.searchTerms());
}

} // namespace lanternpage
