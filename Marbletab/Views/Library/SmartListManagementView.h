#pragma once

#include "Marbletab/Views/Library/SmartListForm.h"
#include "Marbletab/Views/Library/SmartListMatchCounter.h"

#include <QDialog>
#include <QUuid>

#include <optional>

class LibraryRowDelegate;
class LibraryRowModel;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class SmartListBuilderView;
class SnippetManager;

// The "Manage Smart Lists" sheet over the overlay: the user's smart lists, each opened in the
// builder below or deleted after asking in its row, and the builder that creates or edits one.
// Every presentation starts with an empty builder. Main thread only.
class SmartListManagementView : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        SnippetManager* snippets = nullptr;
        SmartListMatchCounter::Dependencies counter;

        static Dependencies live();
    };

    explicit SmartListManagementView(Dependencies dependencies, QWidget* parent = nullptr);

    // Shows the sheet window-modal over `parent`; it deletes itself when closed.
    static SmartListManagementView* present(QWidget* parent, Dependencies dependencies = Dependencies::live());

    static constexpr int kWidth = 520;

    SmartListForm& form() { return form_; }
    SmartListMatchCounter& counter() { return counter_; }
    // Parts, for tests and screenshots.
    QListView* list() const { return list_; }
    const LibraryRowModel& rows() const { return *rows_; }
    bool showsEmptyNote() const;
    SmartListBuilderView* builder() const { return builder_; }
    QPushButton* doneButton() const { return doneButton_; }
    QWidget* confirmationWidget() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshRows();
    QWidget* makeConfirmation(const SmartListForm::ListPtr& list);
    SmartListForm::ListPtr listAt(int row) const;

    Dependencies d_;
    SmartListForm form_;
    SmartListMatchCounter counter_;
    LibraryRowModel* rows_;
    LibraryRowDelegate* delegate_;
    QStackedWidget* listStack_;
    QListView* list_;
    SmartListBuilderView* builder_;
    QPushButton* doneButton_;
    std::optional<QUuid> confirming_;
};
