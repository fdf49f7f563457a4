/*
 * Opens the overlay's dialogs over the host's window and wires them back to the view model, the
 * window port and the toast through callbacks. The snippets sheet and the item editor follow view
 * model state: a change signal opens them, and their destruction resets that state. The others
 * open on direct calls. The constructor's arguments are held by reference and used by later
 * callbacks, so they must outlive this object.
 */
#include "Marbletab/Views/Overlay/OverlaySheets.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Library/GroupManagementPresenter.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/ItemContextMenuModel.h"
#include "Marbletab/Views/Overlay/OverlayToast.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"
#include "Marbletab/Views/Sheets/AddTagSheet.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Sheets/EditItemSheet.h"
#include "Marbletab/Views/Sheets/SplitIntoQueuePopover.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

OverlaySheets::OverlaySheets(QWidget& host, ClipboardViewModel& viewModel, const ContentViewDependencies& dependencies,
                             OverlayWindowPort& window, OverlayToast& toast)
    : host_(host), viewModel_(viewModel), d_(dependencies), window_(window), toast_(toast)
{
    connect(&viewModel_, &ClipboardViewModel::showSnippetsChanged, this, &OverlaySheets::showSnippetsChanged);
    connect(&viewModel_, &ClipboardViewModel::editingItemChanged, this, &OverlaySheets::editingItemChanged);
}

OverlaySheets::~OverlaySheets()
{
    // Deleting in the destructor's body lets the destroyed handler still run and reset the flag;
    // QObject's own destructor would already have cut that connection. With no sheet open this
    // deletes null, which does nothing.
    delete snippetsSheet_.data();
}

void OverlaySheets::overlayDidShow(platform::UserDefaults& defaults)
{
    // The dialog test comes first, so takeMigrationPrompt() is not called while a dialog is open
    // and the prompt is left for a later showing. The zero timer opens the sheet from the event
    // loop, after the current call has returned, and is dropped if this object dies first.
    if (!host_.window()->findChild<QDialog*>() && ClearHistoryPicker::takeMigrationPrompt(defaults))
        QTimer::singleShot(0, this, [this] { presentClearHistory(true); });
}

void OverlaySheets::presentClearHistory(bool migration)
{
    ClearHistoryPicker::Dependencies d = ClearHistoryPicker::Dependencies::live();
    d.showToast = [this](const QString& text) { toast_.show(text); };
    d.refitOverlay = [this] { window_.refitAfterHistorySheet(); };
    // Collected when the picker asks, so it reflects the items listed at that moment.
    d.unpinnedItems = [this] {
        ItemList unpinned;
        for (const ItemPtr& item : viewModel_.items())
            if (!item->isPinned())
                unpinned.push_back(item);
        return unpinned;
    };
    d.missingFileItemIDs = [this](std::function<void(QList<QUuid>)> completion) {
        viewModel_.clipboardManager().missingFileItemIDs(std::move(completion));
    };
    d.clearHistory = [this](const QSet<QUuid>& ids) { return viewModel_.clearHistory(ids); };
    ClearHistoryPicker::present(host_.window(), migration, std::move(d));
}

void OverlaySheets::presentGroupManagement(const ItemList& adding)
{
    if (!d_.showGroupManagement)
        return;
    // The presenter is a temporary that ends with this statement, so nothing it opens may keep a
    // pointer to it.
    GroupManagementPresenter(GroupManagementPresenter::Dependencies::forViewModel(viewModel_, d_.showGroupManagement))
        .present(adding);
}

void OverlaySheets::presentSmartListManagement()
{
    if (d_.presentSmartListManagement)
        d_.presentSmartListManagement(host_.window());
}

void OverlaySheets::openAddTagSheet(const ItemPtr& item)
{
    if (!item || !ItemContextMenuModel::isInStore(*item))
        return;
    // The QPointer is null if the earlier sheet has already been destroyed, so it is never deleted
    // twice.
    delete addTagSheet_;
    AddTagSheet::Dependencies d;
    d.allTags = [this] { return viewModel_.allTags(); };
    d.addTag = [this](const ItemPtr& target, const QString& tag) { viewModel_.addTag(target, tag); };
    addTagSheet_ = AddTagSheet::present(item, std::move(d), host_.window());
}

// Gives null again once the sheet is destroyed.
AddTagSheet* OverlaySheets::addTagSheet() const
{
    return addTagSheet_;
}

QWidget* OverlaySheets::makeSplitCard(const ItemPtr& item, std::function<void()> dismiss)
{
    SplitIntoQueuePopover::Dependencies d = SplitIntoQueuePopover::Dependencies::live();
    d.closeOverlay = [this] { window_.closeOverlay(); };
    // Created without a parent, so the caller has to give it one or delete it.
    auto* card = new SplitIntoQueuePopover(item, std::move(d));
    connect(card, &SplitIntoQueuePopover::dismissed, this, [dismiss = std::move(dismiss)] { dismiss(); });
    return card;
}

void OverlaySheets::showSnippetsChanged()
{
    if (!viewModel_.showSnippets()) {
        if (snippetsSheet_)
            snippetsSheet_->close();
        return;
    }
    // A flag set again while the sheet is open does not open a second one.
    if (snippetsSheet_ || !d_.presentSnippets)
        return;
    snippetsSheet_ = d_.presentSnippets(host_.window());
    // If nothing was opened, no destroyed signal will come to reset the flag, so it is cleared
    // here.
    if (!snippetsSheet_) {
        viewModel_.setShowSnippets(false);
        return;
    }
    // Tied to destruction, so the flag is reset however the sheet goes away.
    connect(snippetsSheet_, &QObject::destroyed, this, [this] { viewModel_.setShowSnippets(false); });
}

void OverlaySheets::editingItemChanged()
{
    const ItemPtr item = viewModel_.editingItem();
    // Also reached when the handler below sets the item to null, and then there is nothing to
    // open.
    if (!item)
        return;
    EditItemSheet::Dependencies d = EditItemSheet::Dependencies::live();
    d.applyFilters = [this] { viewModel_.applyFilters(); };
    EditItemSheet* sheet = EditItemSheet::present(item, host_.window(), std::move(d));
    connect(sheet, &QObject::destroyed, this, [this] { viewModel_.setEditingItem(nullptr); });
}
