#pragma once

#include "Marbletab/ViewModels/HistoryMirror.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace platform {
class UserDefaults;
}

// Which surface the settings remember.
enum class PersistedSurfaceKind { history, saved, group, smartList };
struct PersistedSurface {
    PersistedSurfaceKind kind = PersistedSurfaceKind::history;
    HistoryMirror::CollectionPtr collection;
    HistoryMirror::SmartListPtr smartList;
};

// The surface the overlay shows: the History (no selection), a group, or a smart list with the
// application the Current App list follows; what it is called and holds, and which one the
// settings remember. Its owner tells observers of a change.
class SurfaceSelection {
public:
    using ItemList = HistoryMirror::ItemList;
    using CollectionPtr = HistoryMirror::CollectionPtr;
    using SmartListPtr = HistoryMirror::SmartListPtr;

    // The surface keys live in `settings`.
    SurfaceSelection(HistoryMirror& history, platform::UserDefaults* settings);

    const CollectionPtr& collection() const { return collection_; }
    const SmartListPtr& smartList() const { return smartList_; }
    void select(const CollectionPtr& collection, const SmartListPtr& list);
    // Whether the selected group, or smart list, is no longer among the mirrored ones (a
    // selection stays while one with its id exists).
    bool collectionGone() const;
    bool smartListGone() const;

    const std::optional<QString>& frontmostApp() const { return frontmostApp_; }
    const std::optional<QIcon>& frontmostAppIcon() const { return frontmostAppIcon_; }
    void setFrontmostApp(const std::optional<QString>& name, const std::optional<QIcon>& icon);

    // The selected group's members, or the unsaved history (also while a smart list is shown),
    // in history order.
    const ItemList& items() const;
    // Their number, without listing them.
    int count() const;
    QString name() const;

    CollectionPtr lastUsedReservoir() const;
    SmartListPtr lastOpenedSmartList() const;
    PersistedSurface persisted() const;
    // Remembers a group (none: the History), or a smart list, as the surface to show again.
    void rememberGroup(const CollectionPtr& collection);
    void rememberSmartList(const SmartListPtr& list);

private:
    HistoryMirror& history_;
    platform::UserDefaults* settings_;
    CollectionPtr collection_;
    SmartListPtr smartList_;
    std::optional<QString> frontmostApp_;
    std::optional<QIcon> frontmostAppIcon_;
    // The lists above, valid for one revision of the mirror.
    mutable quint64 itemsRevision_ = 0;
    mutable ItemList items_;
    mutable quint64 countRevision_ = 0;
    mutable int count_ = 0;
};
