#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCompleter;
class QLineEdit;
class QPushButton;
class QStringListModel;

// The sheet that asks for one tag for one history item. While the user types, the tags already
// in use that contain the text are offered as completions. Add (or Return) adds the tag, trimmed
// of spaces and tabs, and closes; a blank field leaves the sheet open with Add disabled. Cancel
// (or Escape) closes without a change.
class AddTagSheet : public QDialog {
    Q_OBJECT
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    struct Dependencies {
        // Every tag in use, in the view model's order.
        std::function<QStringList()> allTags;
        // Adds the tag to the item; normalising it and reusing an existing tag's written form is
        // the view model's.
        std::function<void(const ItemPtr& item, const QString& tag)> addTag;
    };

    AddTagSheet(ItemPtr item, Dependencies dependencies, QWidget* parent = nullptr);

    // Shows the sheet window-modal over `parent`; it deletes itself once closed.
    static AddTagSheet* present(ItemPtr item, Dependencies dependencies, QWidget* parent);

    // The tags offered for what the field holds: all of them for a blank field, otherwise those
    // that contain the text ignoring case, in their order.
    static QStringList tagSuggestions(const QString& input, const QStringList& allTags);
    // The text with spaces and tabs trimmed from both ends; none when nothing is left.
    static std::optional<QString> trimmedTag(const QString& input);

    const ItemPtr& itemPendingTag() const { return item_; }
    QLineEdit* field() const { return field_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QStringList suggestions() const;

    // The Add button and Return in the field.
    void commitAddTag();

    static constexpr int kWidth = 320;
    static constexpr int kFieldWidth = 280;

private:
    void textChanged(const QString& text);

    ItemPtr item_;
    Dependencies d_;
    QLineEdit* field_;
    QPushButton* addButton_;
    QPushButton* cancelButton_;
    QStringListModel* suggestionModel_;
    QCompleter* completer_;
};
