#pragma once

#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Persistence/LibraryContext.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

// The stored format presets in the user's order, as the context's live objects; seeds the
// built-in presets. Every change saves at once through the save path. Main thread only.
class FormatPresetStore : public QObject {
    Q_OBJECT

public:
    // Reads the list at once.
    explicit FormatPresetStore(LibraryContext library, QObject* parent = nullptr);

    // sortIndex ↑; presets that share an index (after a deletion) by creation, then id.
    const std::vector<std::shared_ptr<FormatPreset>>& presets() const { return presets_; }
    // A failed fetch publishes an empty list and returns false.
    bool refresh();

    void add(const std::shared_ptr<FormatPreset>& preset);
    // Saves the preset's edited fields and re-sorts the list.
    void update(const std::shared_ptr<FormatPreset>& preset);
    void remove(const std::shared_ptr<FormatPreset>& preset);
    // A list move: `source` positions go before position `destination` of the list before the move.
    void move(const QList<int>& source, int destination);

    // A list that could be read and is empty gets the built-in presets.
    void seedBuiltIns();

Q_SIGNALS:
    // The list was replaced.
    void listChanged();

private:
    LibraryContext library_;
    std::vector<std::shared_ptr<FormatPreset>> presets_;
    // Whether the last fetch succeeded: an unreadable list is never taken for an empty one.
    bool readable_ = false;
};
