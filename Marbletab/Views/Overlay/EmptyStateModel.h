#pragma once

#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/Views/Overlay/OverlayRoom.h"

#include <QString>

#include <optional>

// What the overlay shows in place of an empty list: a search that found nothing, else a type
// filter that leaves nothing, else an empty room; its glyph, title, message and button.
struct EmptyStateModel {
    enum class Kind { search, filter, room };
    Kind kind = Kind::room;
    QString glyph;
    QString title;
    std::optional<QString> message;
    // The link-styled button that sets the type filter back to all.
    std::optional<QString> buttonTitle;

    static EmptyStateModel make(bool isSearchActive, OverlayFilter activeFilter, const OverlayRoom& room);
    // The glyph of the state in force.
    static QString glyphFor(bool isSearchActive, OverlayFilter activeFilter);
    // The room state's title.
    static QString roomTitle(const OverlayRoom& room);

    friend bool operator==(const EmptyStateModel&, const EmptyStateModel&) = default;
};
