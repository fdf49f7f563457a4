/*
 * Holds the draft of one smart list, new or copied from an existing one, and hands it to the
 * SnippetManager on save(). An empty editingID_ means a new list; it decides the titles and
 * whether save() adds or updates. Name, icon and colour edits emit changed(), while edits to the
 * match mode and the conditions go through editConditions(), which emits conditionsChanged() too.
 * Saving ends in resetForm(), which leaves a blank draft with one default condition.
 */
#include "Marbletab/Views/Library/SmartListForm.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Utilities/RegexFactory.h"
#include "Marbletab/Views/Library/LibraryChoices.h"

SmartListForm::SmartListForm(SnippetManager& snippets, QObject* parent)
    : QObject(parent)
    , snippets_(snippets)
{
    // Its signals go out before anyone can connect, so a view has to read the first state itself.
    resetForm();
}

std::vector<SmartListForm::ListPtr> SmartListForm::rows() const
{
    std::vector<ListPtr> rows;
    for (const auto& list : snippets_.smartLists()) {
        // Lists that follow the frontmost app are left out, so a position in this result is not a
        // position in smartLists().
        if (!list->followsFrontmostApp())
            rows.push_back(list);
    }
    return rows;
}

void SmartListForm::beginEditing(const ListPtr& list)
{
    editingID_ = list->id();
    name_ = list->name();
    icon_ = list->icon();
    color_ = list->color();
    matchMode_ = list->matchMode();
    draft_ = list->criteria();
    // A list stored without criteria still opens with one condition to edit.
    if (draft_.isEmpty())
        draft_ = {defaultCondition()};
    editConditions();
}

void SmartListForm::askToDelete(const ListPtr& list)
{
    confirmingDeleteID_ = list->id();
    Q_EMIT changed();
}

void SmartListForm::cancelDelete()
{
    confirmingDeleteID_.reset();
    Q_EMIT changed();
}

void SmartListForm::confirmDelete(const ListPtr& list)
{
    // Read before the deletion, because `list` is a reference and may name an element of the
    // manager's own vector.
    const QUuid id = list->id();
    snippets_.deleteSmartList(list);
    confirmingDeleteID_.reset();
    // Deleting the list being edited leaves the draft without a target, so the form starts over.
    // resetForm() emits changed() itself, hence the else.
    if (editingID_ == id)
        resetForm();
    else
        Q_EMIT changed();
}

QString SmartListForm::title() const
{
    return editingID_ ? QStringLiteral("Edit Smart List") : QStringLiteral("New Smart List");
}

QString SmartListForm::primaryTitle() const
{
    return editingID_ ? QStringLiteral("Save") : QStringLiteral("Add");
}

void SmartListForm::setName(const QString& name)
{
    name_ = name;
    Q_EMIT changed();
}

void SmartListForm::setIcon(const QString& icon)
{
    icon_ = icon;
    Q_EMIT changed();
}

void SmartListForm::setColor(const QString& color)
{
    color_ = color;
    Q_EMIT changed();
}

void SmartListForm::setMatchMode(SmartMatchMode mode)
{
    matchMode_ = mode;
    editConditions();
}

void SmartListForm::changeField(int index, CriterionField field)
{
    if (index < 0 || index >= draft_.size())
        return;
    SmartCriterion& criterion = draft_[index];
    criterion.field = field;
    // The old operator and value may not suit the new field, so both are replaced: switching to
    // length gives its first operator and the value "10". operators() must return at least one
    // entry here.
    criterion.op = operators(field).first();
    criterion.value = startValue(field);
    editConditions();
}

void SmartListForm::setOperator(int index, CriterionOp op)
{
    if (index < 0 || index >= draft_.size())
        return;
    draft_[index].op = op;
    editConditions();
}

void SmartListForm::setValue(int index, const QString& value)
{
    if (index < 0 || index >= draft_.size())
        return;
    draft_[index].value = value;
    editConditions();
}

void SmartListForm::addCondition()
{
    draft_.append(defaultCondition());
    editConditions();
}

void SmartListForm::removeCondition(int index)
{
    if (!canRemoveCondition() || index < 0 || index >= draft_.size())
        return;
    draft_.removeAt(index);
    editConditions();
}

QString SmartListForm::conditionError(int index) const
{
    if (index < 0 || index >= draft_.size())
        return {};
    const SmartCriterion& criterion = draft_[index];
    // Only a content condition that matches a regular expression can have an error, so other
    // conditions never block saving.
    if (criterion.field != CriterionField::content || criterion.op != CriterionOp::matchesRegex)
        return {};
    const QRegularExpression regex = makeRegex(criterion.value);
    if (regex.isValid())
        return {};
    return QStringLiteral("Not a valid regular expression: %1").arg(regex.errorString());
}

void SmartListForm::setSlowPatterns(const QStringList& patterns)
{
    if (patterns == slowPatterns_)
        return;
    slowPatterns_ = patterns;
    // Emits changed() alone: conditionsChanged() would start another recount, whose result leads
    // back here.
    Q_EMIT changed();
}

QString SmartListForm::conditionWarning(int index) const
{
    if (index < 0 || index >= draft_.size())
        return {};
    const SmartCriterion& criterion = draft_[index];
    // Slow patterns are matched by their text, not by row, so the warning follows a condition when
    // rows are removed and goes once the pattern is edited to one not listed.
    if (criterion.field != CriterionField::content || criterion.op != CriterionOp::matchesRegex
        || !slowPatterns_.contains(criterion.value))
        return {};
    return QStringLiteral("This pattern is too slow on some items and doesn’t match them. Try a simpler pattern.");
}

bool SmartListForm::canSave() const
{
    // A name made of spaces counts as empty. Slow patterns are not checked here; they warn but do
    // not prevent saving.
    if (name_.trimmed().isEmpty())
        return false;
    for (int i = 0; i < draft_.size(); ++i) {
        if (!conditionError(i).isEmpty())
            return false;
    }
    return true;
}

void SmartListForm::save()
{
    if (!canSave())
        return;
    const QString name = name_.trimmed();
    const std::vector<ListPtr>& lists = snippets_.smartLists();
    // With no editingID_ the comparison is false for every list, so the search ends at end().
    const auto edited = std::find_if(lists.begin(), lists.end(),
                                     [this](const ListPtr& list) { return editingID_ == list->id(); });
    if (editingID_ && edited != lists.end()) {
        const ListPtr& list = *edited;
        list->setName(name);
        list->setIcon(icon_);
        list->setColor(color_);
        list->setMatchModeRaw(toString(matchMode_));
        list->setCriteria(draft_);
        snippets_.updateSmartList(list);
    } else {
        // Also reached when the edited list is no longer among the manager's lists; the draft is
        // then added as a new one.
        snippets_.addSmartList(std::make_shared<SmartList>(name, draft_, matchMode_, icon_, color_));
    }
    resetForm();
}

void SmartListForm::resetForm()
{
    // A pending delete confirmation and the known slow patterns are left untouched.
    editingID_.reset();
    name_.clear();
    icon_ = LibraryChoices::defaultSmartListIcon();
    color_ = LibraryChoices::defaultColor();
    matchMode_ = SmartMatchMode::all;
    draft_ = {defaultCondition()};
    editConditions();
}

SmartCriterion SmartListForm::defaultCondition()
{
    // The value agrees with startValue() for the type field.
    return {CriterionField::type, CriterionOp::is_, QStringLiteral("text")};
}

QString SmartListForm::startValue(CriterionField field)
{
    switch (field) {
    case CriterionField::type: return QStringLiteral("text");
    case CriterionField::date: return QStringLiteral("today");
    case CriterionField::length: return QStringLiteral("10");
    case CriterionField::saved: return QStringLiteral("true");
    case CriterionField::app:
    case CriterionField::content:
    case CriterionField::tag: return {};
    }
    return {};
}

void SmartListForm::editConditions()
{
    // changed() goes first, so a view connected to both signals shows the new draft before it
    // starts counting matches.
    Q_EMIT changed();
    Q_EMIT conditionsChanged();
}
