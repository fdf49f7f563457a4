#pragma once

#include "Marbletab/Views/Settings/PresetDraft.h"
#include "Marbletab/Views/Settings/SettingsSheet.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

// The format preset editor: a name, the steps applied top to bottom (added from "Add Step",
// removed, moved by the context menu or by dragging) and a live preview on a fixed sample. "Save"
// writes the preset into the library store; "Cancel" changes nothing.
class PresetEditSheet : public SettingsSheet {
    Q_OBJECT
public:
    PresetEditSheet(SnippetManager& library, std::shared_ptr<FormatPreset> preset, QWidget* parent = nullptr);

    const PresetDraft& draft() const { return draft_; }
    QLineEdit* nameField() const { return name_; }
    QListWidget* stepList() const { return steps_; }
    QLabel* emptyCaption() const { return empty_; }
    QToolButton* addStepButton() const { return addStep_; }
    QLabel* previewLabel() const { return preview_; }
    // The context menu of the row at `index`, as right-clicking it would show.
    QMenu* rowMenu(int index);

    void addStep(TransformStep step);
    void save();

private:
    void rebuild();
    void refreshPreview();

    SnippetManager& library_;
    PresetDraft draft_;
    QLineEdit* name_;
    QListWidget* steps_;
    QLabel* empty_;
    QToolButton* addStep_;
    QLabel* preview_;
};
