/*
 * Turns menu models into Qt menus and routes the chosen commands to whoever carries them out. For
 * the More menu, showMoreMenu takes the model from moreMenu, addEntries makes actions of its
 * entries, and a triggered action comes back through perform. The context menu instead gets its
 * callbacks wired up front and is handed back for the caller to show. Those callbacks hold this
 * object, so it must outlive an open context menu.
 */
#include "Marbletab/Views/Overlay/OverlayMenus.h"

#include "Lanternpage/Integration/LanternpageCommands.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/OverlayCommitter.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"

#include <QWidget>

OverlayMenus::OverlayMenus(QWidget& host, ClipboardViewModel& viewModel, OverlaySettings& settings,
                           const ContentViewDependencies& dependencies, OverlayWindowPort& window,
                           OverlaySheets& sheets, OverlayCommitter& committer, Commands commands)
    : host_(host)
    , viewModel_(viewModel)
    , settings_(settings)
    , d_(dependencies)
    , window_(window)
    , sheets_(sheets)
    , committer_(committer)
    , commands_(std::move(commands))
{
}

MoreMenuModel OverlayMenus::moreMenu() const
{
    MoreMenuModel::Inputs in;
    in.singleClickToPaste = settings_.singleClickToPaste();
    in.allowQuit = settings_.allowQuit();
    in.isPasteQueueActive = d_.isPasteQueueActive();
    in.shortcutText = [this](TovanShortcutAction action) { return d_.shortcut(action).resolvedDisplayName(); };
    in.helpShortcut = lanternpage::LanternpageCommands::shortcut().toString(QKeySequence::NativeText);
    MoreMenuModel model = MoreMenuModel::make(in);
    // The check only narrows: an entry the model already disabled stays disabled. The loop covers
    // the top level, so entries inside a submenu keep the state the model gave them.
    for (MoreMenuModel::Entry& entry : model.entries)
        entry.enabled = entry.enabled && canPerform(entry.command);
    return model;
}

// A command that rests on a hook in the dependencies is allowed only while that hook is set; the
// others go through the overlay's own collaborators and need none.
bool OverlayMenus::canPerform(MoreMenuModel::Command command) const
{
    using C = MoreMenuModel::Command;
    switch (command) {
    case C::help: return bool(d_.openHelp);
    case C::settings: return bool(d_.openSettings);
    case C::welcome: return bool(d_.showWelcome);
    case C::checkForUpdates: return bool(d_.checkForUpdates);
    case C::analytics: return bool(d_.showAnalytics);
    case C::restart: return bool(d_.restart);
    case C::quit: return bool(d_.quit);
    case C::none:
    case C::toggleSingleClick:
    case C::pasteQueue:
    case C::exportHistory:
    case C::clearHistory: return true;
    }
    return true;
}

void OverlayMenus::perform(const MoreMenuModel::Entry& entry)
{
    using C = MoreMenuModel::Command;
    switch (entry.command) {
    case C::none: break;
    // Flips the setting as it is now, not the entry's checked state, which dates from when the
    // model was built.
    case C::toggleSingleClick: settings_.setSingleClickToPaste(!settings_.singleClickToPaste()); break;
    case C::pasteQueue: window_.showPasteQueueHUD(); break;
    case C::help: callIfSet(d_.openHelp); break;
    case C::settings: callIfSet(d_.openSettings); break;
    case C::welcome: callIfSet(d_.showWelcome); break;
    case C::checkForUpdates: callIfSet(d_.checkForUpdates, host_.window()); break;
    case C::exportHistory:
        // An export entry without a format does nothing; with one, success and failure alike are
        // reported through the notice.
        if (entry.format) {
            const ClipboardViewModel::ExportNotice notice = viewModel_.exportHistory(*entry.format, false, false);
            commands_.showNotice(notice.text, notice.failed);
        }
        break;
    case C::analytics: callIfSet(d_.showAnalytics); break;
    case C::clearHistory: sheets_.presentClearHistory(false); break;
    case C::restart: callIfSet(d_.restart); break;
    case C::quit: callIfSet(d_.quit); break;
    }
}

void OverlayMenus::addEntries(QMenu* menu, const std::vector<MoreMenuModel::Entry>& entries)
{
    menu->setToolTipsVisible(true);
    for (const MoreMenuModel::Entry& entry : entries) {
        if (entry.isSeparator) {
            menu->addSeparator();
            continue;
        }
        // An entry with a submenu contributes only its title; its own command, enabled and checked
        // states and tooltip are not used.
        if (!entry.submenu.empty()) {
            addEntries(menu->addMenu(entry.title), entry.submenu);
            continue;
        }
        // The entry is captured by value because showMoreMenu's model is a temporary, gone before
        // the user picks anything. Passing this as context ends the connection with this object.
        QAction* action = menu->addAction(entry.title, this, [this, entry] { perform(entry); });
        action->setEnabled(entry.enabled);
        if (entry.destructive)
            DestructiveMenu::markDestructive(action);
        action->setToolTip(entry.toolTip);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(*entry.checked);
        }
        // QMenu shows text after a tab in its shortcut column. This is display only: setShortcut
        // would bind the key as well.
        if (!entry.shortcut.isEmpty())
            action->setText(entry.title + u'\t' + entry.shortcut);
    }
}

void OverlayMenus::showMoreMenu(const QPoint& globalPos)
{
    auto* menu = new DestructiveMenu(&host_);
    // popup returns at once, so the menu has to free itself; otherwise each opening would leave
    // one more child on the host.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addEntries(menu, moreMenu().entries);
    menu->popup(globalPos);
}

ItemContextMenu* OverlayMenus::itemContextMenu(const ItemPtr& item, const OverlaySelection& selection)
{
    // One list supplies both the count the menu model is built with and the items the menu acts
    // on, so the two agree.
    const ItemList targets =
        ItemContextMenuModel::contextTargets(item, selection.multiSelection, viewModel_.filteredItems());
    ItemContextMenuModel::Inputs inputs =
        ItemContextMenuModel::Inputs::from(*item, int(targets.size()), viewModel_,
                                           viewModel_.clipboardManager().canUndoDelete(), d_.shortcut);
    inputs.canManageGroups = bool(d_.showGroupManagement);
    inputs.canEditPresets = bool(d_.openPresetSettings);

    // Starts from the view model's own actions, then overrides those that need the overlay, its
    // sheets or its committer.
    ItemContextMenu::Actions a = ItemContextMenu::Actions::forViewModel(viewModel_, PasteQueueManager::shared());
    a.copyAndToast = commands_.copyAndToast;
    a.applySaved = commands_.applySaved;
    a.singlePreparation = [](const ItemPtr& target, bool copied, bool shouldPaste) {
        return OverlayCommitter::singlePreparation(target, OverlayCommitter::writtenOrRefused(copied), shouldPaste);
    };
    a.completeOverlayCommit = [this](const PastePreparation& preparation) { committer_.complete(preparation); };
    a.openPresetSettings = d_.openPresetSettings;
    if (d_.showGroupManagement)
        a.presentGroupManagement = [this](const ItemList& items) { sheets_.presentGroupManagement(items); };
    a.openSplitCard = commands_.openSplitCard;
    a.openAddTagSheet = [this](const ItemPtr& target) { sheets_.openAddTagSheet(target); };
    a.undoDelete = commands_.undoDelete;
    // Read when called, so a setting changed after the menu was built still counts.
    a.autoPasteOnEnter = [this] { return settings_.autoPasteOnEnter(); };
    a.altHeld = d_.isAltHeld;

    auto* menu = new ItemContextMenu(ItemContextMenuModel::build(inputs), item, targets, std::move(a), &host_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}
