/*
 * Shows the model's topics as a tree, or one of two placeholders, and keeps the tree's current row
 * in step with the model's selection. A change of search text or content rebuilds the rows, while
 * a change of selection only moves the current row. Both set applyingSelection_ while they alter
 * the tree, so that those changes aren't written back to the model as if a row had been chosen.
 */
#include "Lanternpage/Views/HelpSidebarView.h"

#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Views/HelpPlaceholderView.h"
#include "Lanternpage/Views/HelpTopicRowDelegate.h"

#include <QHash>
#include <QHeaderView>
#include <QTreeWidget>

namespace lanternpage {

HelpSidebarView::HelpSidebarView(HelpViewModel& model, QWidget* parent)
    : QStackedWidget(parent)
    , model_(model)
    , list_(new QTreeWidget)
    , noTopics_(new HelpPlaceholderView(QStringLiteral("questionmark.circle"), tr("No Help Topics"),
                                        tr("This app hasn't provided any help content yet.")))
    , noResults_(new HelpPlaceholderView(QStringLiteral("magnifyingglass"), QString(),
                                         tr("Check the spelling or try a new search.")))
{
    setObjectName(QStringLiteral("helpSidebar"));
    setMinimumWidth(200);
    list_->setObjectName(QStringLiteral("helpTopicList"));
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    // Groups can't be folded by hand; rebuild expands them all, so no topic stays hidden under its
    // header.
    list_->setItemsExpandable(false);
    list_->setIndentation(10);
    list_->setFrameShape(QFrame::NoFrame);
    // The view doesn't take ownership of a delegate, so the list is made its parent.
    list_->setItemDelegate(new HelpTopicRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    addWidget(list_);
    addWidget(noTopics_);
    addWidget(noResults_);

    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (applyingSelection_ || !current)
            return;
        // Group headers carry no topic ID, so landing on one leaves the model's selection as it
        // is.
        const QVariant id = current->data(0, HelpTopicRowDelegate::topicIDRole);
        if (id.isValid())
            model_.setSelection(id.toString());
    });
    connect(&model_, &HelpViewModel::searchTextChanged, this, &HelpSidebarView::rebuild);
    connect(&model_, &HelpViewModel::contentChanged, this, &HelpSidebarView::rebuild);
    connect(&model_, &HelpViewModel::selectionChanged, this, &HelpSidebarView::showSelection);
    // The connections above report only later changes, so the first fill is made here.
    rebuild();
}

void HelpSidebarView::rebuild()
{
    // Both early returns leave the old rows in the hidden tree. That does no harm to the display,
    // as the tree is brought back only at the end of a full rebuild.
    if (model_.isEmpty()) {
        setCurrentWidget(noTopics_);
        return;
    }
    if (model_.hasNoSearchResults()) {
        noResults_->setTitle(tr("No Results for \u201c%1\u201d").arg(model_.searchText()));
        setCurrentWidget(noResults_);
        return;
    }
    // The hits, indexed once per rebuild rather than searched for every row.
    QHash<QString, const HelpSearchHit*> hits;
    for (const HelpSearchHit& hit : model_.searchHits())
        hits.insert(hit.topic.id, &hit);
    const QColor accent = palette().color(QPalette::Highlight);

    // Clearing and filling the tree can change its current item; without the flag a passing row
    // could become the model's selection.
    applyingSelection_ = true;
    list_->clear();
    for (const HelpTopicGroup& group : model_.filteredGroups()) {
        QTreeWidgetItem* parent = nullptr;
        if (!group.name.isEmpty()) {
            parent = new QTreeWidgetItem(list_, {group.name});
            // Enabled but not selectable, so a header is drawn normally and can't be picked.
            parent->setFlags(Qt::ItemIsEnabled);
            QFont header = list_->font();
            header.setBold(true);
            parent->setFont(0, header);
            parent->setForeground(0, palette().color(QPalette::PlaceholderText));
        }
        for (const HelpTopic& topic : group.topics) {
            // Topics of a group without a name have no header to hang from and become top-level
            // rows.
            auto* row = parent ? new QTreeWidgetItem(parent, {topic.title}) : new QTreeWidgetItem(list_, {topic.title});
            row->setData(0, HelpTopicRowDelegate::topicIDRole, topic.id);
            row->setToolTip(0, topic.title);
            // A row without a hit gets no title HTML, and the delegate then draws it as a plain
            // title.
            if (const HelpSearchHit* hit = model_.isSearching() ? hits.value(topic.id) : nullptr) {
                row->setData(0, HelpTopicRowDelegate::titleHtmlRole, hit->highlightedTitle.toHtml(accent));
                if (hit->snippet)
                    row->setData(0, HelpTopicRowDelegate::snippetHtmlRole, hit->snippet->toHtml(accent));
            }
        }
    }
    list_->expandAll();
    applyingSelection_ = false;
    // The rows are all new, so the selection has to be applied again. This call sets and clears
    // the flag itself, which is why the flag can be released first.
    showSelection();
    setCurrentWidget(list_);
}

void HelpSidebarView::showSelection()
{
    applyingSelection_ = true;
    QTreeWidgetItem* selected = nullptr;
    if (const std::optional<QString>& id = model_.selection()) {
        for (QTreeWidgetItemIterator it(list_); *it && !selected; ++it) {
            if ((*it)->data(0, HelpTopicRowDelegate::topicIDRole).toString() == *id)
                selected = *it;
        }
    }
    // Null when the model has no selection or its topic isn't among the rows; the tree then has no
    // current row.
    list_->setCurrentItem(selected);
    if (!selected)
        list_->clearSelection();
    applyingSelection_ = false;
}

} // namespace lanternpage
