#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class FormatPreset;
class PresetEditSheet;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class SettingsRouter;
class SnippetManager;

// The library's format presets in their order: added and edited in the preset editor, moved and
// deleted here, directly in the library store. The list is always the store's own.
class FormatPresetsSection : public QWidget {
    Q_OBJECT
public:
    FormatPresetsSection(SnippetManager& library, SettingsRouter& router, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QLabel* emptyCaption() const { return empty_; }
    // The editor while it is up.
    PresetEditSheet* editor() const;
    // The context menu of the row at `index`, as right-clicking it would show.
    QMenu* rowMenu(int index);

    // Opens the editor for a new preset (nullptr) or for `preset`.
    void openEditor(const std::shared_ptr<FormatPreset>& preset);
    // Deletes the presets shown at the positions, one after the other.
    void deletePresets(const QList<int>& positions);

private:
    void refresh();

    SnippetManager& library_;
    QListWidget* list_;
    QPushButton* add_;
    QLabel* empty_;
    QPointer<PresetEditSheet> editor_;
};
