/*
 * Runs the overlay's commands without keeping any state of its own: each command reads the
 * selection, the settings or the current surface when it is called. Targets come from the list
 * presenter, changes to items go through the view model and its clipboard manager, and clipboard
 * writes and pastes are left to the committer and the window. keyBindings() wraps the same public
 * methods in closures, so a key and a footer button with the same command take the same path.
 * Hooks in the dependencies may be empty and are tested before they are called. A command that
 * finds nothing to act on returns without a message, except for the paste queue toggle, which
 * explains itself in a toast.
 */
#include "Marbletab/Views/Overlay/OverlayCommands.h"

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/OverlayCommitter.h"
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"
#include "Marbletab/Views/Overlay/OverlayRegions.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"
#include "Marbletab/Views/Overlay/OverlayToast.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"
#include "Marbletab/Views/Overlay/PanelModalController.h"

namespace Modifier = chordwell::Modifier;

namespace {

// Builds the toast from the number of items that moved: 1 with saved true gives "Moved to Saved",
// 3 with saved false gives "3 items moved to History". A count of 0 or less gives an empty string,
// which applySaved() takes as the sign to show no toast.
QString saveToastMessage(bool saved, int count)
{
    if (count <= 0)
        return {};
    const QString place = saved ? QStringLiteral("Saved") : QStringLiteral("History");
    if (count == 1)
        return QStringLiteral("Moved to ") + place;
    return QString::number(count) + QStringLiteral(" items moved to ") + place;
}

// What the queue's key says while nothing is queued, and how to queue something.
QString emptyQueueMessage(const chordwell::CustomKeyboardShortcut& addToQueue)
{
    const QString empty = QStringLiteral("The paste queue is empty");
    // An unbound shortcut has no key to name, so the hint is left off and only the plain sentence
    // remains.
    if (addToQueue.isUnbound())
        return empty;
    return empty + QStringLiteral(": ") + addToQueue.resolvedDisplayName() + QStringLiteral(" adds the selected item");
}

} // namespace

// Every argument is kept as a reference and none is owned, so each of these objects has to outlive
// the commands and the callbacks made by keyBindings().
OverlayCommands::OverlayCommands(ContentView& content, ClipboardViewModel& viewModel, OverlaySettings& settings,
                                 const ContentViewDependencies& dependencies, OverlayWindowPort& window,
                                 OverlayCommitter& committer, OverlayToast& toast, OverlaySheets& sheets,
                                 PanelModalController& modal)
    : content_(content)
    , viewModel_(viewModel)
    , settings_(settings)
    , d_(dependencies)
    , window_(window)
    , committer_(committer)
    , toast_(toast)
    , sheets_(sheets)
    , modal_(modal)
{
}

KeyboardNavigationModifier::Callbacks OverlayCommands::keyBindings()
{
    using Flags = chordwell::ModifierFlags;
    // These locals are references, so a closure that captures one by reference reaches the view's
    // own object and not this stack frame. The callbacks can therefore be used after the method
    // has returned, for as long as those objects live.
    ContentView& content = content_;
    OverlayListPresenter& rows = content.listPresenter();
    OverlaySearch& search = content.search();
    OverlayRegions& regions = content.regions();
    KeyboardNavigationModifier::Callbacks c;
    c.onUpArrow = [&rows](Flags flags) { rows.moveSelection(true, flags & Modifier::shift); };
    c.onDownArrow = [&rows](Flags flags) { rows.moveSelection(false, flags & Modifier::shift); };
    c.onHome = [&rows] { rows.jumpSelection(true); };
    c.onEnd = [&rows] { rows.jumpSelection(false); };
    c.onEnter = [&content](Flags flags) { content.handleOverlayEnter(flags); };
    c.onSlash = [&search] { search.reveal(); };
    c.onEscape = [this] { window_.closeOverlay(); };
    c.onSpace = [this] { showPreview(); };
    c.onSelectFilter = [&regions](OverlayFilter filter) { regions.selectFilter(filter); };
    c.onDelete = [&rows] { rows.deleteSelectedItems(); };
    c.onUndo = [this] { undoDelete(); };
    c.onSettings = [this] { callIfSet(d_.openSettings); };
    c.onHelp = [this] { callIfSet(d_.openHelp); };
    c.onAddTag = [this, &rows] { sheets_.openAddTagSheet(rows.selectedItem()); };
    c.onAddToQueue = [this] { addToQueue(); };
    c.onToggleSaved = [this] { toggleSaved(); };
    c.onCopyItem = [this] { copySelected(); };
    c.onSelectAll = [&rows] { rows.toggleSelectAll(); };
    c.onPasteRow = [this](int row) { pasteRow(row); };
    c.onToggleClickPaste = [this] { toggleSingleClick(); };
    c.onToggleKeepOpen = [this] { toggleKeepOpen(); };
    c.onFooterToggle = [this](FooterToggle toggle) { handleFooterToggle(toggle); };
    c.onSelectSurface = [this](int surface) { selectSurface(surface); };
    c.onCycleSurface = [this](bool forward) { cycleSurface(forward); };
    c.onToggleChrome = [&content] { content.toggleAllChrome(); };
    c.onTypeAhead = [&search](const QString& text) { search.typeAhead(text); };
    // State questions such as this one are closures and not stored values, so the key decoding
    // gets the answer that holds at the moment of the key press.
    c.isSearchHidden = [this] { return settings_.isSearchHidden(); };
    // With no engine hook the answer is nullopt for any event, the same type of answer the hook
    // itself gives.
    c.engineAction = [this](const chordwell::KeyEventValue& event) {
        return d_.engineAction ? d_.engineAction(event) : std::nullopt;
    };
    OverlayTagCompletion& tags = search.tagCompletion();
    c.isTagCompleterOpen = [&tags] { return tags.isTagCompleterOpen(); };
    c.onCompleterMove = [&tags](bool down) { tags.moveCompleter(down); };
    c.onCompleterAccept = [&tags] { tags.acceptSelectedCompletion(); };
    c.onCompleterDismiss = [&tags] { tags.dismissCompleter(); };
    c.onCtrlHeldChanged = [&rows](bool held) { rows.setBadgesArmed(held); };
    c.isPanelModalOpen = [this] { return modal_.isOpen(); };
    c.onPanelModalDismiss = [this] { modal_.dismiss(); };
    return c;
}

void OverlayCommands::showPreview()
{
    // The preview takes the rows in drawn order, because selectedIndex is passed along with them
    // and has to point into the same sequence. pasteRow() counts in the view model's order
    // instead, so the two sources must not be swapped.
    const OverlaySelection::Rows rows = content_.listPresenter().displayRows();
    if (rows.count() == 0)
        return;
    QList<ItemPtr> items;
    items.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i)
        items.push_back(rows.at(i));
    window_.showPreview(content_.listPresenter().selection().selectedIndex, items);
}

void OverlayCommands::toggleSaved()
{
    // One reference item decides the direction for the whole group, so a mixed group ends up
    // uniform and is not flipped item by item. If the selected item is unsaved and two of three
    // targets are saved already, all three are passed on to be saved. Without a selected item the
    // first target is the reference, and with no target either nothing happens.
    const ItemList targets = content_.listPresenter().actionTargets();
    ItemPtr reference = content_.listPresenter().selectedItem();
    if (!reference && !targets.empty())
        reference = targets.front();
    if (reference)
        applySaved(targets, !viewModel_.isSaved(*reference));
}

void OverlayCommands::toggleSortMode()
{
    // Only recency leads to mru; from any other mode the toggle goes back to recency.
    viewModel_.setSortMode(viewModel_.sortMode() == SortMode::recency ? SortMode::mru : SortMode::recency);
}

void OverlayCommands::selectSurface(int surface)
{
    // The number must be 1, 2 or 3; any other value leaves the surface as it is. For 2 and 3 the
    // setting only chooses which target is tried first.
    switch (surface) {
    case 1: viewModel_.setReservoir(nullptr); break;
    case 2: {
        ClipboardViewModel::CollectionPtr target =
            settings_.savedOpensLastGroup() ? viewModel_.lastUsedReservoir() : nullptr;
        // This also catches the case where the last used group was asked for but there is none. If
        // the saved group is missing too, the current surface stays, since passing null to
        // setReservoir() would mean surface 1.
        if (!target)
            target = viewModel_.savedGroup();
        if (target)
            viewModel_.setReservoir(target);
        break;
    }
    case 3: {
        ClipboardViewModel::SmartListPtr target =
            settings_.listsOpensLastList() ? viewModel_.lastOpenedSmartList() : nullptr;
        // The current app's list stands in when the setting is off or no list was opened before;
        // without either, the surface does not change.
        if (!target)
            target = viewModel_.currentAppList();
        if (target)
            viewModel_.setSmartList(target);
        break;
    }
    default: break;
    }
}

void OverlayCommands::cycleSurface(bool forward)
{
    // The smart list is tested before the collection, and having neither counts as surface 1.
    // Forward, the formula gives 1 to 2, 2 to 3 and 3 to 1; backward, it gives 1 to 3, 3 to 2 and
    // 2 to 1. Adding 1 before the modulo in the backward case stands for going two steps forward,
    // which avoids a negative remainder.
    const int current = viewModel_.selectedSmartList() ? 3 : viewModel_.selectedCollection() ? 2 : 1;
    selectSurface(forward ? current % 3 + 1 : (current + 1) % 3 + 1);
}

void OverlayCommands::handleFooterToggle(FooterToggle toggle)
{
    switch (toggle) {
    case FooterToggle::privacy: {
        ClipboardManager& manager = viewModel_.clipboardManager();
        // The mode is read back from the manager for the message, so the notification names the
        // state that holds after the switch.
        manager.setPrivacyMode(!manager.isPrivacyMode());
        viewModel_.showNotification(manager.isPrivacyMode() ? QStringLiteral("Privacy Mode Enabled")
                                                            : QStringLiteral("Privacy Mode Disabled"));
        break;
    }
    case FooterToggle::sort: toggleSortMode(); break;
    case FooterToggle::snippets:
        // Without a hook to present snippets the flag is left alone, so it cannot be switched on
        // with nothing to show them.
        if (d_.presentSnippets)
            viewModel_.setShowSnippets(!viewModel_.showSnippets());
        break;
    case FooterToggle::pasteQueue:
        // With nothing queued the panel would only stand over the target, empty, until closed.
        if (!d_.isPasteQueueActive || !d_.isPasteQueueActive()) {
            // With no shortcut lookup the key counts as unbound, and the toast says only that the
            // queue is empty.
            toast_.show(emptyQueueMessage(d_.shortcut ? d_.shortcut(TovanShortcutAction::addToQueue)
                                                       : chordwell::CustomKeyboardShortcut::none()),
                        OverlayToast::Mark::none);
            break;
        }
        window_.showPasteQueueHUD();
        window_.engagePasteQueueKeyboard();
        break;
    }
}

void OverlayCommands::toggleKeepOpen()
{
    // keepOpenDidChange() carries no value, so the new setting has to be stored before the window
    // is told.
    settings_.setKeepOverlayOpen(!settings_.keepOverlayOpen());
    window_.keepOpenDidChange();
}

void OverlayCommands::toggleSingleClick()
{
    settings_.setSingleClickToPaste(!settings_.singleClickToPaste());
}

void OverlayCommands::pasteRow(int number)
{
    // Row numbers start at 1: row 1 is index 0, and with five items row 5 is the last. Row 0, a
    // negative row or row 6 is ignored.
    const ItemList& filtered = viewModel_.filteredItems();
    if (number >= 1 && number <= int(filtered.size()))
        content_.commitSingleItem(filtered[size_t(number - 1)]);
}

void OverlayCommands::addToQueue()
{
    const ItemList targets = content_.listPresenter().actionTargets();
    if (targets.empty())
        return;
    // The overlay stays up: the next rows are queued from it too, and no key meant for it may
    // land in the application behind.
    PasteQueueManager::shared().enqueue(QList<ItemPtr>(targets.begin(), targets.end()));
}

void OverlayCommands::copySelected()
{
    // Only the selected item is copied, even when several are marked; with none selected nothing
    // is written and no toast appears.
    if (ItemPtr item = content_.listPresenter().selectedItem())
        copyAndToast(item);
}

void OverlayCommands::copyAndToast(const ItemPtr& item)
{
    // The result arrives through a callback, so the toast waits for the real outcome. A superseded
    // write or one from an earlier showing never calls back, which leaves the else branch to
    // writes that failed.
    committer_.write(item, [this, item](ClipboardManager::WriteResult written) {
        if (written == ClipboardManager::WriteResult::written)
            toast_.show(QStringLiteral("Copied to clipboard"));
        else
            committer_.reportUnwritten(item, written);
    });
}

void OverlayCommands::applySaved(const ItemList& items, bool saved)
{
    // The toast counts what setSaved() returns and not the size of the list passed in, so a return
    // of 0 stays silent.
    const QString text = saveToastMessage(saved, viewModel_.setSaved(items, saved));
    if (!text.isEmpty())
        toast_.show(text);
}

void OverlayCommands::undoDelete()
{
    const int restored = viewModel_.clipboardManager().undoLastDelete();
    if (restored <= 0)
        return;
    // The restore happens in the clipboard manager, so the view model's filters are applied again
    // before the message announces the items.
    viewModel_.applyFilters();
    viewModel_.showNotification(restored == 1 ? QStringLiteral("Restored item")
                                              : QStringLiteral("Restored %1 items").arg(restored));
}
