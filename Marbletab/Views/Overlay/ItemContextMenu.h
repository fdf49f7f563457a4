#pragma once

#include "Marbletab/ViewModels/PastePreparation.h"
#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Overlay/ItemContextMenuModel.h"


#include <functional>

class ClipboardViewModel;
class PasteQueueManager;

// A history row's context menu: the entries of ItemContextMenuModel as a QMenu, each running its
// command on the item and targets captured when the menu was built. Settings and the Alt key are
// read when an entry is chosen.
class ItemContextMenu : public DestructiveMenu {
    Q_OBJECT
public:
    using ItemPtr = ItemContextMenuModel::ItemPtr;
    using ItemList = ItemContextMenuModel::ItemList;

    // What the commands call. forViewModel fills the view model's and the paste queue's part; the
    // overlay's root view supplies the rest. An empty `closeOverlay` means no application delegate
    // is reachable.
    struct Actions {
        // View model.
        std::function<void(const QString& text, const QString& detail)> copyTextWithFeedback;
        // Calls back with what was written (see ClipboardViewModel::commitBatch()).
        std::function<void(const ItemList& items, const ItemPtr& anchor,
                           std::function<void(const PastePreparation&)> done)>
            commitReversedBatch;
        std::function<bool(const ItemPtr& item, int presetIndex)> writeFormatted;
        std::function<bool(const ClipboardItem& item)> isSaved;
        std::function<void(const ItemList& items, const QUuid& groupID)> addToGroup;
        std::function<void(const ItemPtr& item)> edit;
        std::function<void(const ItemPtr& item, const QString& tag)> addTag;
        std::function<void(const ItemPtr& item, const QString& tag)> removeTag;
        std::function<void(const ItemList& items)> deleteItems;
        // Paste queue.
        std::function<void(const ItemList& items)> enqueue;
        // Root view.
        std::function<void(const ItemPtr& item)> copyAndToast;
        std::function<void(const ItemList& items, bool saved)> applySaved;
        std::function<PastePreparation(const ItemPtr& item, bool copied, bool shouldPaste)> singlePreparation;
        std::function<void(const PastePreparation& preparation)> completeOverlayCommit;
        // Selects the "Privacy & Rules" tab and opens the settings window (closing the overlay).
        std::function<void()> openPresetSettings;
        std::function<void(const ItemList& items)> presentGroupManagement;
        std::function<void(const ItemPtr& item)> openSplitCard;
        std::function<void(const ItemPtr& item)> openAddTagSheet;
        std::function<void()> undoDelete;
        // Read when an entry is chosen.
        std::function<bool()> autoPasteOnEnter;
        std::function<bool()> altHeld;

        static Actions forViewModel(ClipboardViewModel& viewModel, PasteQueueManager& queue);
    };

    ItemContextMenu(const std::vector<ItemContextMenuModel::Entry>& entries, ItemPtr item, ItemList targets,
                    Actions actions, QWidget* parent = nullptr);

    // Runs one command as if its entry had been chosen.
    void run(const ItemContextMenuModel::Entry& entry);

    static const QString kEmptyPresetDetail;

private:
    void addEntries(QMenu* menu, const std::vector<ItemContextMenuModel::Entry>& entries);

    ItemPtr item_;
    ItemList targets_;
    Actions actions_;
};
