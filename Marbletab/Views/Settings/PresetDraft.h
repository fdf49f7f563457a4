#pragma once

#include "Marbletab/Models/TransformStep.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

class FormatPreset;
class SnippetManager;

// The format preset editor's working copy: a name and an ordered list of steps, each row with an
// identity of its own so the same step can stand in the list twice. Nothing reaches the store
// before save().
class PresetDraft {
public:
    struct Row {
        QUuid id;
        TransformStep step;
    };

    // The fixed text the preview runs the steps over.
    static const QString& sample();

    // Empty for a new preset; the preset's name and steps to edit one.
    explicit PresetDraft(std::shared_ptr<FormatPreset> preset = nullptr);

    bool isNew() const { return !preset_; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    const QList<Row>& rows() const { return rows_; }
    QList<TransformStep> steps() const;

    void append(TransformStep step);
    void remove(const QUuid& row);
    // List-move semantics: the rows at `source` land, in their order, before the row that stood at
    // `destination` (at the end for the row count).
    void move(const QList<int>& source, int destination);
    void moveUp(int index);
    void moveDown(int index);

    // The sample after the steps, first to last.
    QString preview() const;
    // False while the name, trimmed of spaces and tabs, is empty.
    bool canSave() const;
    // Writes the edited preset, or inserts a new one at the end, then saves and refetches the
    // store's list. False (and nothing stored) when the name is blank.
    bool save(SnippetManager& library) const;

private:
    std::shared_ptr<FormatPreset> preset_;
    QString name_;
    QList<Row> rows_;
};
