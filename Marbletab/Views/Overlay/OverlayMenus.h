#pragma once

#include "Marbletab/Views/Overlay/MoreMenuModel.h"
#include "Marbletab/Views/Overlay/OverlaySelection.h"

#include <QObject>

#include <functional>

class ClipboardViewModel;
class ItemContextMenu;
class OverlayCommitter;
class OverlaySettings;
class OverlaySheets;
class OverlayWindowPort;
class QMenu;
class QPoint;
class QWidget;
struct ContentViewDependencies;

// The overlay's menus: the More menu (from the action bar, the footer and the header), and a
// row's context menu. Each is built as it would open now, with every entry whose window or shell
// entry is missing disabled, and its commands carried out here or by the collaborator they belong to.
class OverlayMenus : public QObject {
    Q_OBJECT
public:
    using ItemPtr = OverlaySelection::ItemPtr;
    using ItemList = OverlaySelection::ItemList;

    // What the menus ask of the content itself.
    struct Commands {
        std::function<void(const ItemPtr& item)> copyAndToast;
        std::function<void(const ItemList& items, bool saved)> applySaved;
        std::function<void()> undoDelete;
        std::function<void(const ItemPtr& item)> openSplitCard;
        // A notice of the overlay's own (an export's result).
        std::function<void(const QString& text, bool failed)> showNotice;
    };

    // Menus open as children of `host`.
    OverlayMenus(QWidget& host, ClipboardViewModel& viewModel, OverlaySettings& settings,
                 const ContentViewDependencies& dependencies, OverlayWindowPort& window, OverlaySheets& sheets,
                 OverlayCommitter& committer, Commands commands);

    // The More menu as it would open now, and one of its commands.
    MoreMenuModel moreMenu() const;
    void perform(const MoreMenuModel::Entry& entry);
    // Pops the More menu up at a point on the screen.
    void showMoreMenu(const QPoint& globalPos);

    // The row's context menu as it would open now (not shown; deleted when closed), acting on the
    // multi-selection when the row is in it.
    ItemContextMenu* itemContextMenu(const ItemPtr& item, const OverlaySelection& selection);

private:
    // Whether a More menu command has what it needs (its window, its shell entry).
    bool canPerform(MoreMenuModel::Command command) const;
    void addEntries(QMenu* menu, const std::vector<MoreMenuModel::Entry>& entries);

    QWidget& host_;
    ClipboardViewModel& viewModel_;
    OverlaySettings& settings_;
    const ContentViewDependencies& d_;
    OverlayWindowPort& window_;
    OverlaySheets& sheets_;
    OverlayCommitter& committer_;
    Commands commands_;
};
