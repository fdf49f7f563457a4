#pragma once

#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Persistence/LibraryContext.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The stored capture rules, highest priority first, as the context's live objects, and the text
// a capture keeps after them; seeds the built-in rules. Every change saves at once through the
// save path. Main thread only.
class CaptureRuleStore : public QObject {
    Q_OBJECT

public:
    // Reads the list at once.
    explicit CaptureRuleStore(LibraryContext library, QObject* parent = nullptr);

    const std::vector<std::shared_ptr<ClipboardRule>>& rules() const { return rules_; } // priority ↓
    // Whether the last fetch succeeded: an empty list may also mean "unreadable".
    bool readable() const { return readable_; }
    // A failed fetch publishes an empty list and returns false.
    bool refresh();

    void add(const std::shared_ptr<ClipboardRule>& rule);
    // Saves the rule's edited fields and re-sorts the list.
    void update(const std::shared_ptr<ClipboardRule>& rule);

    // The text after every enabled rule in order, or nothing when a rule blocks it.
    std::optional<QString> apply(const QString& text) const;

    // A list that could be read and is empty gets the built-in rules.
    void seedBuiltIns();

Q_SIGNALS:
    // The list was replaced.
    void listChanged();

private:
    LibraryContext library_;
    std::vector<std::shared_ptr<ClipboardRule>> rules_;
    bool readable_ = false;
};
