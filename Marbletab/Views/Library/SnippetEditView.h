#pragma once

#include "Marbletab/Views/Library/SnippetEditorModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The sheet that writes a new snippet or changes a stored one. It edits a working copy and hands
// a complete draft to its save action; a failing action keeps the sheet open with the input and
// one error line. Cancel (or Escape) closes without asking.
class SnippetEditView : public QDialog {
    Q_OBJECT
public:
    SnippetEditView(std::shared_ptr<Snippet> snippet, SnippetEditorModel::OnSave onSave, QWidget* parent = nullptr);

    // Its size, less on a screen without room for it (its form or list scrolls then).
    static constexpr QSize kSize{500, 600};
    QSize sizeHint() const override { return kSize; }

    const SnippetEditorModel& model() const { return model_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* categoryField() const { return categoryField_; }
    QLineEdit* tagsField() const { return tagsField_; }
    QCheckBox* favoriteToggle() const { return favoriteToggle_; }
    QPlainTextEdit* contentEditor() const { return contentEditor_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QWidget* placeholderSection() const { return placeholderSection_; }
    QLabel* errorLine() const { return errorLine_; }

    void save();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    SnippetEditorModel model_;
    SnippetEditorModel::OnSave onSave_;
    QLineEdit* nameField_;
    QLineEdit* categoryField_;
    QLineEdit* tagsField_;
    QCheckBox* favoriteToggle_;
    QPlainTextEdit* contentEditor_;
    QWidget* placeholderSection_;
    QLabel* placeholderCaption_;
    QVBoxLayout* placeholderRows_;
    QStringList shownPlaceholders_;
    QLabel* errorLine_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};
