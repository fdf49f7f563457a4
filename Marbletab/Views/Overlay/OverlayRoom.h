#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/SmartList.h"

#include <QString>

#include <memory>

// What the overlay list shows, as named to the user: History, a group (the Saved group
// included) or a smart list, with the name its readers show.
struct OverlayRoom {
    enum class Kind { history, group, smartList };
    Kind kind = Kind::history;
    // The group's or the list's stored name (for a list that follows the frontmost application
    // too); empty for History.
    QString name;

    // A shown smart list wins over a shown group.
    static OverlayRoom current(const std::shared_ptr<ClipboardCollection>& selectedCollection,
                               const std::shared_ptr<SmartList>& selectedSmartList);

    // "History", or the payload.
    QString displayName() const;

    friend bool operator==(const OverlayRoom&, const OverlayRoom&) = default;
};
