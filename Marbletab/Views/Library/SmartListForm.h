#pragma once

#include "Marbletab/Models/SmartCriterion.h"
#include "Marbletab/Models/SmartList.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class SnippetManager;

// The "Manage Smart Lists" sheet's state: the rows and their delete confirmation above, and the
// builder's form below, which creates a list or edits the one opened from a row. Main thread
// only.
class SmartListForm : public QObject {
    Q_OBJECT
public:
    using ListPtr = std::shared_ptr<SmartList>;

    explicit SmartListForm(SnippetManager& snippets, QObject* parent = nullptr);

    // The store's lists but the one that follows the frontmost application, in the store's order.
    std::vector<ListPtr> rows() const;

    // --- Rows --------------------------------------------------------------------------------
    // Loads the list into the builder; nothing is stored until the builder saves.
    void beginEditing(const ListPtr& list);
    bool isConfirmingDelete(const SmartList& list) const { return confirmingDeleteID_ == list.id(); }
    void askToDelete(const ListPtr& list);
    void cancelDelete();
    void confirmDelete(const ListPtr& list);

    // --- Builder -----------------------------------------------------------------------------
    const std::optional<QUuid>& editingID() const { return editingID_; }
    QString title() const;
    QString primaryTitle() const;

    const QString& name() const { return name_; }
    void setName(const QString& name);
    const QString& icon() const { return icon_; }
    void setIcon(const QString& icon);
    const QString& color() const { return color_; }
    void setColor(const QString& color);
    SmartMatchMode matchMode() const { return matchMode_; }
    void setMatchMode(SmartMatchMode mode);

    const QList<SmartCriterion>& draft() const { return draft_; }
    // The user picks another field: its first operator and its starting value.
    void changeField(int index, CriterionField field);
    void setOperator(int index, CriterionOp op);
    void setValue(int index, const QString& value);
    void addCondition();
    void removeCondition(int index);
    bool canRemoveCondition() const { return draft_.size() > 1; }
    // Why the condition cannot be saved (a pattern that is no regular expression), or empty.
    QString conditionError(int index) const;
    // The patterns the last count found too slow on some items, which then did not match.
    void setSlowPatterns(const QStringList& patterns);
    // That the condition's pattern is one of those, or empty. It can still be saved.
    QString conditionWarning(int index) const;
    // A name with a visible character and no condition in error.
    bool canSave() const;
    // Updates the edited list in place, or adds a new one (also when the edited list is gone),
    // then starts the form over.
    void save();
    void resetForm();

    static SmartCriterion defaultCondition();
    // What a condition's value becomes when the user switches it to the field.
    static QString startValue(CriterionField field);

Q_SIGNALS:
    // The form or a row's confirmation changed.
    void changed();
    // The conditions or their mode changed: the match count is out of date.
    void conditionsChanged();

private:
    void editConditions();

    SnippetManager& snippets_;
    std::optional<QUuid> editingID_;
    QString name_;
    QString icon_;
    QString color_;
    SmartMatchMode matchMode_ = SmartMatchMode::all;
    QList<SmartCriterion> draft_;
    std::optional<QUuid> confirmingDeleteID_;
    QStringList slowPatterns_;
};
