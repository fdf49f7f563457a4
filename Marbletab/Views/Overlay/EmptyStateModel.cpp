/*
 * Decides what stands in for an empty list. An active search comes first, then a type filter, then
 * the room itself, and glyphFor tests in the same order so that the glyph fits the kind. A message
 * or button left as nullopt is hidden by the view.
 */
#include "Marbletab/Views/Overlay/EmptyStateModel.h"

#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"

#include <QCoreApplication>

namespace {
// The model is no QObject, so this supplies the translation context that tr() would otherwise take
// from the class.
QString tr(const char* text)
{
    return QCoreApplication::translate("EmptyState", text);
}
} // namespace

QString EmptyStateModel::glyphFor(bool isSearchActive, OverlayFilter activeFilter)
{
    if (isSearchActive)
        return QStringLiteral("magnifyingglass");
    if (activeFilter == OverlayFilter::all)
        return QStringLiteral("doc.on.clipboard");
    return OverlayFilterSymbol::symbol(activeFilter);
}

// The name is used only for groups and smart lists; the history has a fixed title.
QString EmptyStateModel::roomTitle(const OverlayRoom& room)
{
    if (room.kind == OverlayRoom::Kind::history)
        return QStringLiteral("No clipboard history");
    return QStringLiteral("No items in ") + room.name;
}

EmptyStateModel EmptyStateModel::make(bool isSearchActive, OverlayFilter activeFilter, const OverlayRoom& room)
{
    EmptyStateModel model;
    model.glyph = glyphFor(isSearchActive, activeFilter);
    if (isSearchActive) {
        model.kind = Kind::search;
        model.title = tr("No matches anywhere");
        model.message = tr("Nothing in History, Saved groups, or Smart Lists matches this search");
        // The button only resets the type filter, so a search across all types gets none.
        if (activeFilter != OverlayFilter::all)
            model.buttonTitle = tr("Show All Types");
        return model;
    }
    // This state sets no message; its title and button say enough.
    if (activeFilter != OverlayFilter::all) {
        model.kind = Kind::filter;
        model.title = tr("No %1 items").arg(OverlayFilterSymbol::name(activeFilter));
        model.buttonTitle = tr("Show All");
        return model;
    }
    model.kind = Kind::room;
    model.title = roomTitle(room);
    // Without a default branch, compilers can warn when a new room kind has no case here.
    switch (room.kind) {
    case OverlayRoom::Kind::history: model.message = QStringLiteral("Copy something to get started"); break;
    case OverlayRoom::Kind::group: model.message = QStringLiteral("Save items to keep them here"); break;
    case OverlayRoom::Kind::smartList: model.message = QStringLiteral("Nothing matches this list yet"); break;
    }
    return model;
}
