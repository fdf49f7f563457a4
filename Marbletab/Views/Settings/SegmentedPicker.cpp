/*
 * Shows one checkable button per option and keeps the selection in the buttons themselves, with no
 * separate field for it. A button's id in the group is its option's index, which is how clicks and
 * tags are matched. Real clicks and pick() take the same path and emit picked(), while
 * setCurrent() changes the selection silently.
 */
#include "Marbletab/Views/Settings/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SegmentedPicker::SegmentedPicker(const QString& label, const QList<Option>& options, QWidget* parent)
    : QWidget(parent)
    , options_(options)
    , group_(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(label, this);
    layout->addWidget(title);
    layout->addStretch(1);
    // Not exclusive, so that a stored value no option has can show no selection.
    group_->setExclusive(false);
    for (int i = 0; i < options_.size(); ++i) {
        auto* segment = new QPushButton(options_[i].first, this);
        segment->setCheckable(true);
        segment->setAccessibleName(options_[i].first);
        group_->addButton(segment, i);
        layout->addWidget(segment);
    }
    title->setBuddy(group_->button(0));
    // The group is not exclusive, so a click merely toggles its own segment. setCurrent() then
    // clears the others and checks the clicked one again if it was already selected. idClicked
    // does not fire for setChecked(), so this cannot loop.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        const QString tag = options_[id].second;
        setCurrent(tag);
        Q_EMIT picked(tag);
    });
}

void SegmentedPicker::setCurrent(const QString& tag)
{
    // Relies on distinct tags: two options sharing one would both be checked.
    for (int i = 0; i < options_.size(); ++i)
        group_->button(i)->setChecked(options_[i].second == tag);
}

QString SegmentedPicker::current() const
{
    for (int i = 0; i < options_.size(); ++i) {
        if (group_->button(i)->isChecked())
            return options_[i].second;
    }
    return {};
}

QStringList SegmentedPicker::titles() const
{
    QStringList titles;
    for (const Option& option : options_)
        titles.push_back(option.first);
    return titles;
}

void SegmentedPicker::pick(const QString& tag)
{
    for (int i = 0; i < options_.size(); ++i) {
        // A tag that no option has clicks nothing and reports nothing.
        if (options_[i].second == tag)
            group_->button(i)->click();
    }
}
