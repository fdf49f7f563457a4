#pragma once

#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Persistence/LibraryContext.h"

#include <QObject>

#include <memory>
#include <vector>

// The stored smart lists in the user's order, as the context's live objects; seeds the built-in
// "Current App" list. Every change saves at once through the save path. Main thread only.
class SmartListStore : public QObject {
    Q_OBJECT

public:
    // Reads the list at once.
    explicit SmartListStore(LibraryContext library, QObject* parent = nullptr);

    const std::vector<std::shared_ptr<SmartList>>& smartLists() const { return smartLists_; } // sortIndex ↑, createdAt ↑
    // A failed fetch publishes an empty list and returns false.
    bool refresh();

    void add(const std::shared_ptr<SmartList>& list);
    // Saves the list's edited fields.
    void update(const std::shared_ptr<SmartList>& list);
    // Built-in (system) lists are refused silently.
    void remove(const std::shared_ptr<SmartList>& list);

    // Adds the built-in list when the store is known to hold none.
    void seedBuiltIns();

Q_SIGNALS:
    // The list was replaced.
    void listChanged();
    // A field of a listed smart list changed and was saved.
    void edited();

private:
    LibraryContext library_;
    std::vector<std::shared_ptr<SmartList>> smartLists_;
};
