/*
 * Turns groups and smart lists into plain row data for the two picker cards, without making any
 * widgets. Both builders put their rows together with the same small helpers and end with the same
 * footer shape, which differs only in its first title and its action. A row that stands for a
 * group or list holds a shared pointer to it, so the handler of a chosen row needs no lookup.
 * Names and icons are read once, during the call, so a model is a snapshot.
 */
#include "Marbletab/Views/Overlay/PanelPickerModel.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Row = PanelPickerModel::Row;

Row row(QString title, QString symbol, Row::Action action)
{
    Row r;
    r.kind = Row::Kind::row;
    r.action = action;
    r.title = std::move(title);
    r.symbol = std::move(symbol);
    return r;
}

Row divider()
{
    // A default Row is already a divider with no action, so this rests on the defaults in the
    // struct.
    return {};
}

std::vector<Row> actionRows(const QString& newTitle, Row::Action action)
{
    // Both rows carry the same action; only title and symbol tell them apart.
    return {divider(), row(newTitle, QStringLiteral("plus"), action),
            row(QStringLiteral("Manage…"), QStringLiteral("slider.horizontal.3"), action)};
}

} // namespace

PanelPickerModel PanelPickerModel::groups(const std::shared_ptr<ClipboardCollection>& savedGroup,
                                          const std::vector<std::shared_ptr<ClipboardCollection>>& namedGroups)
{
    PanelPickerModel model;
    // The body ends with 4 and the footer starts with 0, so the two stacked directly are 4 apart,
    // not 16.
    model.bodyInsets = {8, 8, 8, 4};
    model.footerInsets = {8, 0, 8, 8};
    model.minimumWidth = 200;
    if (savedGroup) {
        // The built-in group always reads "Saved", whatever it stores.
        Row saved = row(QStringLiteral("Saved"), QStringLiteral("bookmark.fill"), Row::Action::showGroup);
        saved.group = savedGroup;
        model.body.push_back(std::move(saved));
    }
    // The divider belongs to the named groups: it leads them even without the Saved row.
    if (!namedGroups.empty()) {
        model.body.push_back(divider());
        // Each named group is dereferenced, so none may be null; only savedGroup may be.
        for (const auto& group : namedGroups) {
            Row r = row(group->name(), group->icon(), Row::Action::showGroup);
            r.group = group;
            model.body.push_back(std::move(r));
        }
    }
    model.footer = actionRows(QStringLiteral("New Group…"), Row::Action::manageGroups);
    return model;
}

PanelPickerModel PanelPickerModel::lists(const std::vector<std::shared_ptr<SmartList>>& smartLists,
                                         const std::optional<QString>& frontmostAppContext)
{
    PanelPickerModel model;
    model.bodyInsets = {8, 8, 8, 4};
    model.footerInsets = {8, 0, 8, 8};
    model.minimumWidth = 220;

    // Only the first list that follows the frontmost application is offered, as Current App.
    const auto currentApp = std::find_if(smartLists.begin(), smartLists.end(),
                                         [](const auto& list) { return list->followsFrontmostApp(); });
    if (currentApp != smartLists.end()) {
        QString title = QStringLiteral("Current App");
        // A missing context and an empty one both leave the bare title; "Editor" gives "Current
        // App — Editor".
        if (frontmostAppContext && !frontmostAppContext->isEmpty())
            title += QStringLiteral(" — ") + *frontmostAppContext;
        Row r = row(title, QStringLiteral("app.dashed"), Row::Action::showSmartList);
        r.list = *currentApp;
        model.body.push_back(std::move(r));
        model.body.push_back(divider());
    }
    // Tracks whether any list that doesn't follow the frontmost application was added. With two
    // following lists and nothing else, the body is Current App, a divider and the note; the
    // second following list gets no row.
    bool anyOther = false;
    for (const auto& list : smartLists) {
        if (list->followsFrontmostApp())
            continue;
        anyOther = true;
        Row r = row(list->name(), list->icon(), Row::Action::showSmartList);
        r.list = list;
        model.body.push_back(std::move(r));
    }
    if (!anyOther) {
        Row note;
        note.kind = Row::Kind::note;
        note.title = QCoreApplication::translate("Overlay", "No smart lists yet");
        model.body.push_back(std::move(note));
    }
    model.footer = actionRows(QStringLiteral("New Smart List…"), Row::Action::manageSmartLists);
    return model;
}

PanelPickerModel PanelPickerModel::withFooterEnabled(bool enabled) const
{
    // Works on a copy, so the model it is called on stays as it was. The footer's divider gets the
    // flag too, which changes nothing on screen.
    PanelPickerModel model = *this;
    for (Row& row : model.footer)
        row.enabled = enabled;
    return model;
}
