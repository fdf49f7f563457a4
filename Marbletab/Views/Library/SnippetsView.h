#pragma once

#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Views/Library/PlaceholderFillView.h"
#include "Marbletab/Views/Library/SnippetEditView.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class SnippetListModel;
class SnippetManager;

// The snippets sheet over the overlay: the library's snippets, filtered by a search text, copied
// with one click (through the fill sheet when a snippet has placeholders), marked as favourites,
// deleted, and opened in the editor. Every change goes to the library store; the list follows
// the store. Main thread only.
class SnippetsView : public QDialog {
    Q_OBJECT
public:
    using SnippetPtr = std::shared_ptr<Snippet>;

    struct Dependencies {
        SnippetManager* snippets = nullptr;
        // Replaces the clipboard with one plain text. Not announced to capture: its next poll
        // takes the text like a copy made elsewhere.
        std::function<void(const QString& text)> writeText;

        static Dependencies live();
    };

    explicit SnippetsView(Dependencies dependencies, QWidget* parent = nullptr);

    // Shows the sheet window-modal over `parent`; it deletes itself when closed.
    static SnippetsView* present(QWidget* parent, Dependencies dependencies = Dependencies::live());

    // Its size, less on a screen without room for it (its form or list scrolls then).
    static constexpr QSize kSize{600, 500};
    QSize sizeHint() const override { return kSize; }

    // --- Actions --------------------------------------------------------------------------------
    // A click on a row: copies the snippet, or opens the fill sheet for its placeholders.
    void rowClicked(const SnippetPtr& snippet);
    void copy(const SnippetPtr& snippet);
    void toggleFavorite(const SnippetPtr& snippet);
    void edit(const SnippetPtr& snippet);
    void deleteSnippet(const SnippetPtr& snippet);
    void newSnippet();
    // The row's context menu as it would open now (not shown; deleted when closed).
    QMenu* contextMenu(const SnippetPtr& snippet);

    // --- Parts, for tests and screenshots --------------------------------------------------------
    QLineEdit* searchField() const { return searchField_; }
    QListView* list() const { return list_; }
    const SnippetListModel& listModel() const { return *listModel_; }
    QPushButton* newButton() const { return newButton_; }
    bool showsEmptyState() const;
    QPushButton* createFirstButton() const { return createFirstButton_; }
    SnippetEditView* editSheet() const { return editSheet_; }
    PlaceholderFillView* fillSheet() const { return fillSheet_; }
    const SnippetPtr& selectedSnippet() const { return selectedSnippet_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshList();
    void openEditor(const SnippetPtr& snippet);
    void copySnippet(const SnippetPtr& snippet);
    void copySnippetWithPlaceholders(const SnippetPtr& snippet, const QString& filledText);
    QWidget* buildEmptyState();

    Dependencies d_;
    QString searchText_;
    SnippetPtr selectedSnippet_;
    QLineEdit* searchField_;
    QPushButton* newButton_;
    QStackedWidget* stack_;
    QListView* list_;
    SnippetListModel* listModel_;
    QPushButton* createFirstButton_ = nullptr;
    QPointer<SnippetEditView> editSheet_;
    QPointer<PlaceholderFillView> fillSheet_;
};
