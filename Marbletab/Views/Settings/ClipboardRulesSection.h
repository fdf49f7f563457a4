#pragma once

#include <QPointer>
#include <QWidget>

class AddRuleSheet;
class QListWidget;
class QPushButton;
class SettingsRouter;
class SnippetManager;

// The capture rules of the library store, each switched on or off in place, and "Add Rule",
// which asks for a new one in a sheet. The list is always the store's own.
class ClipboardRulesSection : public QWidget {
    Q_OBJECT
public:
    ClipboardRulesSection(SnippetManager& library, SettingsRouter& router, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    // The sheet while it is up.
    AddRuleSheet* sheet() const;
    void openAddRuleSheet();

private:
    void refresh();
    void commit();

    SnippetManager& library_;
    QListWidget* list_;
    QPushButton* add_;
    QPointer<AddRuleSheet> sheet_;
};
