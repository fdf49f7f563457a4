/*
 * Renders a SmartListForm and sends every edit back to it, keeping no draft of its own. A control
 * calls a setter of the form, the form emits changed(), and refresh() copies the form's state back
 * into the controls. Edits to the conditions or the match mode also emit conditionsChanged(),
 * which starts a recount; the counter's answer brings back the slow patterns and the number to
 * show. Condition rows are rebuilt when the sequence of their fields differs from shownFields_ and
 * are otherwise updated in place, so typing a value keeps its focus and cursor.
 */
#include "Marbletab/Views/Library/SmartListBuilderView.h"

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/AdaptiveGlassButton.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/ChoiceStrip.h"
#include "Marbletab/Views/Library/LibraryChoices.h"
#include "Marbletab/Views/Library/LibraryWidgets.h"
#include "Marbletab/Views/Library/SmartListMatchCounter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Choices = std::vector<std::pair<QString, QString>>;

// The pickers' choices (shown text, stored value), for the fields that pick.
Choices valueChoices(CriterionField field)
{
    // An empty result makes rebuildConditions() build a text field instead of a picker. The second
    // string of each pair is what goes into the criterion's value, and syncCondition() looks
    // choices up by it.
    switch (field) {
    case CriterionField::type: {
        Choices choices;
        for (ContentType type : allContentTypes)
            choices.emplace_back(label(type), toString(type));
        return choices;
    }
    case CriterionField::date: {
        Choices choices;
        for (DateWindow window : allDateWindows)
            choices.emplace_back(displayName(window), toString(window));
        return choices;
    }
    case CriterionField::saved:
        return {{QStringLiteral("Saved"), QStringLiteral("true")}, {QStringLiteral("Not saved"), QStringLiteral("false")}};
    default: return {};
    }
}

// A text field's title and width, or a picker's width.
std::pair<QString, int> valueEditor(CriterionField field)
{
    // For a text field the title serves as placeholder and accessible name; a picker uses it as
    // its accessible name alone.
    switch (field) {
    case CriterionField::type: return {QStringLiteral("Type"), 100};
    case CriterionField::app: return {QStringLiteral("App name"), 140};
    case CriterionField::content: return {QStringLiteral("Text or regex"), 140};
    case CriterionField::tag: return {QStringLiteral("Tag"), 140};
    case CriterionField::date: return {QStringLiteral("Date"), 140};
    case CriterionField::length: return {QStringLiteral("Count"), 80};
    case CriterionField::saved: return {QStringLiteral("Saved"), 110};
    }
    return {};
}

} // namespace

// The view stores plain references to the form and the counter, so both must outlive it.
SmartListBuilderView::SmartListBuilderView(SmartListForm& form, SmartListMatchCounter& counter, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , counter_(counter)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = LibraryWidgets::plainLabel(QString(), TextStyle::headline, this);
    column->addWidget(title_);
    nameField_ = new QLineEdit(this);
    nameField_->setPlaceholderText(QStringLiteral("List name"));
    nameField_->setAccessibleName(QStringLiteral("List name"));
    // textEdited is not emitted by setText(), so refresh() can write the name without echoing it
    // to the form.
    connect(nameField_, &QLineEdit::textEdited, &form_, &SmartListForm::setName);
    column->addWidget(nameField_);
    icons_ = new ChoiceStrip(ChoiceStrip::Kind::icons, LibraryChoices::iconChoices(), this);
    connect(icons_, &ChoiceStrip::picked, &form_, &SmartListForm::setIcon);
    column->addWidget(icons_);
    colors_ = new ChoiceStrip(ChoiceStrip::Kind::colors, LibraryChoices::colorChoices(), this);
    connect(colors_, &ChoiceStrip::picked, &form_, &SmartListForm::setColor);
    column->addWidget(colors_);

    auto* mode = new QHBoxLayout;
    mode->setSpacing(8);
    mode->addWidget(LibraryWidgets::plainLabel(QStringLiteral("Match"), TextStyle::body, this));
    matchMode_ = new SegmentedPicker(QString(), {{QStringLiteral("All"), toString(SmartMatchMode::all)},
                                                 {QStringLiteral("Any"), toString(SmartMatchMode::any)}},
                                     this);
    matchMode_->setAccessibleName(QStringLiteral("Match"));
    connect(matchMode_, &SegmentedPicker::picked, &form_, [this](const QString& tag) {
        // The picker hands over the mode as text; a tag that does not parse leaves the form's mode
        // as it was.
        if (const auto chosen = fromString<SmartMatchMode>(tag))
            form_.setMatchMode(*chosen);
    });
    mode->addWidget(matchMode_);
    mode->addWidget(LibraryWidgets::caption(QStringLiteral("of the following:"), this));
    mode->addStretch(1);
    column->addLayout(mode);

    conditions_ = new QVBoxLayout;
    conditions_->setSpacing(4);
    column->addLayout(conditions_);

    auto* add = new QToolButton(this);
    add->setText(QStringLiteral("Add condition"));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    add->setFont(textStyleFont(TextStyle::subheadline));
    connect(add, &QToolButton::clicked, &form_, &SmartListForm::addCondition);
    addCondition_ = add;
    column->addWidget(add, 0, Qt::AlignLeft);
    count_ = LibraryWidgets::caption(QString(), this);
    column->addWidget(count_);

    buttonRow_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    primary_ = new ProminentButton(QString(), buttonRow_);
    // A push button inside a QDialog is auto-default unless told otherwise, so Return in one of
    // the text fields could press it.
    primary_->setAutoDefault(false);
    connect(primary_, &QPushButton::clicked, &form_, &SmartListForm::save);
    cancel_ = LibraryWidgets::button(QStringLiteral("Cancel"), buttonRow_);
    // Cancel abandons the edit by returning the form to a blank new list; it does not close the
    // sheet.
    connect(cancel_, &QPushButton::clicked, &form_, &SmartListForm::resetForm);
    buttons->addWidget(primary_);
    buttons->addWidget(cancel_);

    connect(&form_, &SmartListForm::changed, this, &SmartListBuilderView::refresh);
    // Kept apart from changed() so that a new name, icon or colour does not start another count.
    connect(&form_, &SmartListForm::conditionsChanged, this,
            [this] { counter_.recount(form_.draft(), form_.matchMode()); });
    connect(&counter_, &SmartListMatchCounter::counted, this, [this] {
        // The form emits changed() if the set of slow patterns differs, which updates the rows'
        // warnings through refresh(). The count label is not part of refresh() and needs its own
        // call.
        form_.setSlowPatterns(counter_.patternsThatGaveUp());
        refreshCount();
    });
    // The form filled itself before these connections existed, so the first state and the first
    // count have to be asked for here.
    refresh();
    refreshCount();
    counter_.recount(form_.draft(), form_.matchMode());
}

QString SmartListBuilderView::countText(int count)
{
    return QCoreApplication::translate("SmartListBuilderView", "Matches %1 item(s)").arg(count);
}

bool SmartListBuilderView::event(QEvent* event)
{
    // Polish gives the first colours and the theme event each later change. The icons are tinted
    // with a resolved colour and the palettes hold one, so neither follows a new theme by itself.
    if (event->type() == ThemedContainer::themeChangeEvent() || event->type() == QEvent::Polish) {
        const Theme& theme = ThemedContainer::theme(this);
        addCondition_->setIcon(SymbolImage::tintedIcon(QStringLiteral("plus.circle"), QSize(14, 14), theme.accent.resolved()));
        QPalette palette = addCondition_->palette();
        palette.setColor(QPalette::ButtonText, theme.accent.resolved());
        addCondition_->setPalette(palette);
        shownFields_.clear(); // the rows' icons and error lines take the new colours
        // With shownFields_ empty, the comparison in refresh() differs for any draft that has a
        // condition, which forces new rows even though the fields are the same.
        refresh();
    }
    return QWidget::event(event);
}

void SmartListBuilderView::refresh()
{
    title_->setText(form_.title());
    // setText() moves the cursor to the end, so it is called just when the form's name came from
    // somewhere else, such as a reset. While the user types, the two texts are already equal.
    if (nameField_->text() != form_.name())
        nameField_->setText(form_.name());
    icons_->setChosen(form_.icon());
    colors_->setChosen(form_.color());
    matchMode_->setCurrent(toString(form_.matchMode()));
    // The sequence of fields decides which widgets the rows need. For a draft of type and content,
    // editing the pattern leaves the sequence alone and the rows stay; adding a tag condition
    // makes it type, content, tag and the rows are rebuilt.
    QList<CriterionField> fields;
    for (const SmartCriterion& criterion : form_.draft())
        fields << criterion.field;
    if (fields != shownFields_)
        rebuildConditions();
    // From here rows_ has one entry per condition of the draft, in the same order, which
    // syncCondition() needs for its indexing.
    for (int i = 0; i < int(rows_.size()); ++i)
        syncCondition(i);
    primary_->setText(form_.primaryTitle());
    primary_->setEnabled(form_.canSave());
    // Without a list being edited there is nothing to cancel, so just the primary button shows.
    cancel_->setVisible(form_.editingID().has_value());
}

void SmartListBuilderView::rebuildConditions()
{
    for (const ConditionRow& row : rows_) {
        // The row may be the sender of the edit that rebuilds it.
        row.field->parentWidget()->hide();
        // deleteLater() waits for the event loop, so the old container stays in the layout a
        // little longer. Hiding it first takes it out of sight, and a layout gives no room to a
        // hidden widget.
        row.field->parentWidget()->deleteLater();
    }
    rows_.clear();
    shownFields_.clear();
    const Theme& theme = ThemedContainer::theme(this);
    for (int index = 0; index < form_.draft().size(); ++index) {
        const SmartCriterion& criterion = form_.draft()[index];
        shownFields_ << criterion.field;
        auto* container = new QWidget(this);
        auto* column = new QVBoxLayout(container);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        ConditionRow row;
        row.field = new QComboBox(container);
        row.field->setFixedWidth(110);
        row.field->setAccessibleName(QStringLiteral("Field"));
        // The enum value is stored as item data. The handlers and syncCondition() go by that data,
        // so the order of the items does not matter.
        for (CriterionField field : allCriterionFields)
            row.field->addItem(displayName(field), int(field));
        // The captured index stays right because adding or removing a condition changes the length
        // of the field sequence, and so replaces every row along with its handlers. activated
        // reports the user's choices, not setCurrentIndex().
        connect(row.field, &QComboBox::activated, this, [this, index, combo = row.field](int chosen) {
            form_.changeField(index, CriterionField(combo->itemData(chosen).toInt()));
        });
        line->addWidget(row.field);
        row.op = new QComboBox(container);
        row.op->setFixedWidth(130);
        row.op->setAccessibleName(QStringLiteral("Op"));
        // The box offers just the operators of this row's field, which is one reason a changed
        // field needs a new row.
        for (CriterionOp op : operators(criterion.field))
            row.op->addItem(displayName(op), int(op));
        connect(row.op, &QComboBox::activated, this, [this, index, combo = row.op](int chosen) {
            form_.setOperator(index, CriterionOp(combo->itemData(chosen).toInt()));
        });
        line->addWidget(row.op);
        const auto [title, width] = valueEditor(criterion.field);
        const Choices choices = valueChoices(criterion.field);
        // Exactly one of choice and text is created and the other stays null; syncCondition()
        // tells the two kinds of row apart by that.
        if (!choices.empty()) {
            row.choice = new QComboBox(container);
            row.choice->setAccessibleName(title);
            row.choice->setFixedWidth(width);
            for (const auto& [text, value] : choices)
                row.choice->addItem(text, value);
            // The stored value goes to the form, not the shown text: picking "Not saved" sets
            // "false".
            connect(row.choice, &QComboBox::activated, this, [this, index, combo = row.choice](int chosen) {
                form_.setValue(index, combo->itemData(chosen).toString());
            });
            line->addWidget(row.choice);
        } else {
            row.text = new QLineEdit(container);
            row.text->setPlaceholderText(title);
            row.text->setAccessibleName(title);
            row.text->setFixedWidth(width);
            connect(row.text, &QLineEdit::textEdited, this,
                    [this, index](const QString& text) { form_.setValue(index, text); });
            line->addWidget(row.text);
        }
        auto* remove = new QToolButton(container);
        remove->setAutoRaise(true);
        remove->setIcon(SymbolImage::tintedIcon(QStringLiteral("minus.circle"), QSize(14, 14), theme.textSecondary.resolved()));
        remove->setAccessibleName(QStringLiteral("Remove condition"));
        remove->setToolTip(remove->accessibleName());
        connect(remove, &QToolButton::clicked, this, [this, index] { form_.removeCondition(index); });
        row.remove = remove;
        line->addWidget(remove);
        line->addStretch(1);
        column->addLayout(line);
        row.error = LibraryWidgets::plainLabel(QString(), TextStyle::caption, container);
        row.error->setWordWrap(true);
        QPalette palette = row.error->palette();
        palette.setColor(QPalette::WindowText, theme.danger.resolved());
        row.error->setPalette(palette);
        column->addWidget(row.error);
        conditions_->addWidget(container);
        // The new controls do not show the draft's values yet; refresh() calls syncCondition() for
        // each row straight afterwards.
        rows_.push_back(row);
    }
}

void SmartListBuilderView::syncCondition(int index)
{
    const SmartCriterion& criterion = form_.draft()[index];
    const ConditionRow& row = rows_[size_t(index)];
    // The values come from the form, so the box stays silent while it is set to them.
    const QSignalBlocker fieldBlocker(row.field);
    row.field->setCurrentIndex(row.field->findData(int(criterion.field)));
    const QSignalBlocker opBlocker(row.op);
    row.op->setCurrentIndex(row.op->findData(int(criterion.op)));
    if (row.choice) {
        // A stored value that is no choice shows none until one is picked.
        const QSignalBlocker choiceBlocker(row.choice);
        row.choice->setCurrentIndex(row.choice->findData(criterion.value));
    } else if (row.text->text() != criterion.value) {
        // As with the name, the text is written just when it differs, so that the cursor stays put
        // during typing.
        row.text->setText(criterion.value);
    }
    row.remove->setEnabled(form_.canRemoveCondition());
    // Both messages share one label. An invalid pattern's error comes first, and the warning about
    // a slow pattern shows when there is no error.
    QString error = form_.conditionError(index);
    if (error.isEmpty())
        error = form_.conditionWarning(index);
    row.error->setText(error);
    row.error->setVisible(!error.isEmpty());
}

void SmartListBuilderView::refreshCount()
{
    // No value means the count is still pending, which differs from zero: a finished count of 0
    // reads "Matches 0 item(s)".
    const std::optional<int> count = counter_.count();
    count_->setText(count ? countText(*count) : QStringLiteral("Counting matches\u2026"));
}
