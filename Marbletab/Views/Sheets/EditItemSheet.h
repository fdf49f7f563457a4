#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The sheet that edits one history item's content (not an image's), note and source
// application. It works on copies of the three texts and writes them to the item only on Save,
// then hands the item on; Cancel changes nothing. It never closes itself: whoever shows it
// closes it from its two callbacks (present() does).
class EditItemSheet : public QDialog {
    Q_OBJECT
public:
    using OnSave = std::function<void(const std::shared_ptr<ClipboardItem>&)>;
    using OnCancel = std::function<void()>;

    EditItemSheet(std::shared_ptr<ClipboardItem> item, OnSave onSave, OnCancel onCancel, QWidget* parent = nullptr);

    // What the overlay does after a save.
    struct Dependencies {
        // Tells the history's observers that an item changed in place.
        std::function<void()> announceHistoryChange;
        // Saves the history store; a failure is reported by the save path itself.
        std::function<void()> flushHistory;
        // Re-runs the overlay's filters so the changed texts are matched and shown.
        std::function<void()> applyFilters;
        // Removes the files written from the item's old text, so none outlives the edit.
        std::function<void(const QUuid& itemID)> discardItemFiles;

        // The capture manager's change signal and the history store; no filters to re-run yet.
        static Dependencies live();
    };
    // Shows the sheet window-modal over `parent`: Save writes the item, announces the change,
    // saves, re-applies the filters and closes; Cancel (or Escape) closes.
    static EditItemSheet* present(std::shared_ptr<ClipboardItem> item, QWidget* parent,
                                  Dependencies dependencies = Dependencies::live());

    static constexpr int kWidth = 480;

    bool isImage() const { return isImage_; }
    // Save is enabled for images, and for other items whose content is not blank.
    bool canSave() const;

    QPlainTextEdit* contentEditor() const { return contentEditor_; }
    QPlainTextEdit* notesEditor() const { return notesEditor_; }
    QLineEdit* sourceEditor() const { return sourceEditor_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Escape and Cancel.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commit();
    void refreshColors();

    std::shared_ptr<ClipboardItem> item_;
    OnSave onSave_;
    OnCancel onCancel_;
    bool isImage_;
    QPlainTextEdit* contentEditor_ = nullptr;
    QWidget* imageNotice_ = nullptr;
    QPlainTextEdit* notesEditor_;
    QLineEdit* sourceEditor_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};
