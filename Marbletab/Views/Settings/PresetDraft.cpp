/*
 * Edits a preset's name and step list in memory, apart from the preset they came from. The
 * constructor copies the name and steps, the list methods change only the rows, and save() is the
 * one place that writes back to the preset or creates a new one.
 */
#include "Marbletab/Views/Settings/PresetDraft.h"

#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <algorithm>

const QString& PresetDraft::sample()
{
    static const QString text = QStringLiteral("  Hello   World Example \n");
    return text;
}

PresetDraft::PresetDraft(std::shared_ptr<FormatPreset> preset)
    : preset_(std::move(preset))
{
    if (!preset_)
        return;
    name_ = preset_->name();
    for (TransformStep step : preset_->steps())
        append(step);
}

QList<TransformStep> PresetDraft::steps() const
{
    QList<TransformStep> steps;
    for (const Row& row : rows_)
        steps.push_back(row.step);
    return steps;
}

void PresetDraft::append(TransformStep step)
{
    rows_.push_back({QUuid::createUuid(), step});
}

void PresetDraft::remove(const QUuid& row)
{
    rows_.removeIf([&](const Row& r) { return r.id == row; });
}

void PresetDraft::move(const QList<int>& source, int destination)
{
    QList<Row> moved;
    QList<Row> before;
    QList<Row> after;
    // Unmoved rows are split around `destination` by their old indices, and the moved ones go
    // between. For rows A B C D, source {0} and destination 3 give before = B C, moved = A and
    // after = D, so B C A D.
    for (int i = 0; i < rows_.size(); ++i) {
        if (source.contains(i))
            moved.push_back(rows_[i]);
        else
            (i < destination ? before : after).push_back(rows_[i]);
    }
    rows_ = before + moved + after;
}

void PresetDraft::moveUp(int index)
{
    if (index > 0 && index < rows_.size())
        move({index}, index - 1);
}

void PresetDraft::moveDown(int index)
{
    // Destinations count in the old order, so index + 1 would leave the row where it is. From 0 in
    // A B, destination 2 gives B A.
    if (index >= 0 && index + 1 < rows_.size())
        move({index}, index + 2);
}

QString PresetDraft::preview() const
{
    QString text = sample();
    for (const Row& row : rows_)
        text = applyTransformStep(row.step, text);
    return text;
}

bool PresetDraft::canSave() const
{
    return !trimmedSpacesAndTabs(name_).isEmpty();
}

bool PresetDraft::save(SnippetManager& library) const
{
    if (!canSave())
        return false;
    const QString name = trimmedSpacesAndTabs(name_);
    if (preset_) {
        preset_->setName(name);
        preset_->setSteps(steps());
        library.updatePreset(preset_);
    } else {
        // At the end of the list as shown: its length, not the largest index plus one.
        library.addPreset(std::make_shared<FormatPreset>(QUuid::createUuid(), name, steps(),
                                                         qint64(library.presets().size())));
    }
    return true;
}
