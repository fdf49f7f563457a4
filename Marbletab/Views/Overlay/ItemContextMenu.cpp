/*
 * Turns a tree of menu entries into a QMenu and carries out the chosen one. addEntries recurses
 * into submenus and connects the buttons at every depth to run on the top menu, which holds the
 * item, the targets and the Actions. run works only through those functions: forViewModel fills
 * some, the owner sets the others, and a command whose required function is unset does nothing.
 */
#include "Marbletab/Views/Overlay/ItemContextMenu.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Common/PlainToolTip.h"

#include <QStyle>

namespace {

using Entry = ItemContextMenuModel::Entry;
using Command = ItemContextMenuModel::Command;

} // namespace

const QString ItemContextMenu::kEmptyPresetDetail =
    QStringLiteral("Nothing copied — this preset produced empty text. Choose another preset");

// The functions capture both arguments by reference, so the view model and the queue must outlive
// the returned Actions and every menu that holds a copy.
ItemContextMenu::Actions ItemContextMenu::Actions::forViewModel(ClipboardViewModel& viewModel, PasteQueueManager& queue)
{
    Actions actions;
    actions.copyTextWithFeedback = [&viewModel](const QString& text, const QString& detail) {
        viewModel.copyTextWithFeedback(text, detail);
    };
    actions.commitReversedBatch = [&viewModel](const ItemList& items, const ItemPtr& anchor,
                                               std::function<void(const PastePreparation&)> done) {
        viewModel.commitBatch(items, anchor, false, ClipboardViewModel::BatchPasteOrder::reversed, std::move(done));
    };
    actions.writeFormatted = [&viewModel](const ItemPtr& item, int presetIndex) {
        const auto& presets = viewModel.snippetManager().presets();
        // The index dates from when the menu was built, and the presets may have changed since.
        // The negative test comes first because the cast to size_t would turn -1 into a huge
        // number. False tells run that nothing was written.
        if (presetIndex < 0 || size_t(presetIndex) >= presets.size())
            return false;
        return viewModel.writeFormatted(item, *presets[size_t(presetIndex)]);
    };
    actions.isSaved = [&viewModel](const ClipboardItem& item) { return viewModel.isSaved(item); };
    actions.addToGroup = [&viewModel](const ItemList& items, const QUuid& id) { viewModel.addToGroup(items, id); };
    actions.edit = [&viewModel](const ItemPtr& item) { viewModel.setEditingItem(item); };
    actions.addTag = [&viewModel](const ItemPtr& item, const QString& tag) { viewModel.addTag(item, tag); };
    actions.removeTag = [&viewModel](const ItemPtr& item, const QString& tag) { viewModel.removeTag(item, tag); };
    actions.deleteItems = [&viewModel](const ItemList& items) { viewModel.deleteItems(items); };
    actions.enqueue = [&queue](const ItemList& items) { queue.enqueue(QList<ItemPtr>(items.begin(), items.end())); };
    return actions;
}

ItemContextMenu::ItemContextMenu(const std::vector<Entry>& entries, ItemPtr item, ItemList targets, Actions actions,
                                 QWidget* parent)
    : DestructiveMenu(parent)
    , item_(std::move(item))
    , targets_(std::move(targets))
    , actions_(std::move(actions))
{
    // QMenu does not show its actions' tooltips by default, and the setting is per menu, so
    // addEntries repeats it for each submenu.
    setToolTipsVisible(true);
    addEntries(this, entries);
}

void ItemContextMenu::addEntries(QMenu* menu, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case Entry::Kind::divider: menu->addSeparator(); break;
        case Entry::Kind::submenu: {
            // QMenu reads a single ampersand as a mnemonic marker, and titles such as "Transform &
            // Copy" contain one, so titles pass through Mnemonics::literal first.
            QMenu* child = menu->addMenu(Mnemonics::literal(entry.title));
            child->setToolTipsVisible(true);
            addEntries(child, entry.children);
            break;
        }
        case Entry::Kind::button: {
            // Text after a tab is the menu's shortcut column; the shortcut itself stays with the
            // overlay's key handling, so nothing is registered twice.
            QString text = Mnemonics::literal(entry.title);
            if (!entry.shortcutText.isEmpty())
                text += QLatin1Char('\t') + entry.shortcutText;
            QAction* action = menu->addAction(text);
            if (!entry.symbol.isEmpty()) {
                // Symbols are drawn in the menu's text colour, so they read in light and dark.
                const int side = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
                action->setIcon(SymbolImage::tintedIcon(entry.symbol, QSize(side, side),
                                                        menu->palette().color(QPalette::WindowText)));
            }
            if (!entry.toolTip.isEmpty())
                action->setToolTip(plainToolTip(entry.toolTip));
            action->setEnabled(entry.enabled);
            if (entry.destructive)
                DestructiveMenu::markDestructive(action);
            // The entry is captured by value, because the vector the menu was built from may be
            // gone by the time the action fires.
            connect(action, &QAction::triggered, this, [this, entry] { run(entry); });
            break;
        }
        }
    }
}

void ItemContextMenu::run(const Entry& entry)
{
    // Calls a function only if it is set, as calling an empty std::function throws. A returned
    // value is dropped, so commands that need one call their function directly.
    const auto call = [](const auto& function, auto&&... arguments) {
        if (function)
            function(std::forward<decltype(arguments)>(arguments)...);
    };
    // Commands on content or tags, editing and splitting use the right-clicked item alone, even
    // with several targets. Saving, grouping, queueing, reverse pasting and deleting use all the
    // targets.
    switch (entry.command) {
    case Command::copy: call(actions_.copyAndToast, item_); break;
    case Command::copyPlainText: call(actions_.copyTextWithFeedback, item_->content(), QStringLiteral("Plain text")); break;
    case Command::pasteReversed: {
        // A single target has no order to reverse. Both functions are checked before the batch
        // starts, so it is not committed with no way to complete it.
        if (targets_.size() < 2 || !actions_.commitReversedBatch || !actions_.completeOverlayCommit)
            break;
        // The callback holds copies of the two functions it needs instead of the menu, so it does
        // not depend on the menu still existing when the batch reports back.
        actions_.commitReversedBatch(targets_, item_,
                                     [autoPaste = actions_.autoPasteOnEnter,
                                      complete = actions_.completeOverlayCommit](PastePreparation preparation) {
                                         // The setting can only turn pasting off: a batch that
                                         // reports shouldPaste as false stays that way, and an
                                         // unset autoPasteOnEnter counts as off.
                                         preparation.shouldPaste = preparation.shouldPaste && autoPaste && autoPaste();
                                         complete(preparation);
                                     });
        break;
    }
    case Command::transform:
        // The entry's title, such as "snake_case", doubles as the feedback's detail.
        call(actions_.copyTextWithFeedback, ItemContextMenuModel::transformed(entry.transform, item_->content()),
             entry.title);
        break;
    case Command::formatPreset: {
        // All three functions are checked before anything is written, so the preset's output is
        // not written without the overlay being completed afterwards.
        if (!actions_.writeFormatted || !actions_.singlePreparation || !actions_.completeOverlayCommit)
            break;
        // Holding Alt while choosing the entry copies without pasting. An unset altHeld counts as
        // not held.
        const bool shouldPaste = !(actions_.altHeld && actions_.altHeld());
        const bool written = actions_.writeFormatted(item_, entry.presetIndex);
        PastePreparation preparation = actions_.singlePreparation(item_, written, shouldPaste);
        // The overlay is completed even when nothing was written, with this detail replacing the
        // one from singlePreparation.
        if (!written)
            preparation.detail = kEmptyPresetDetail;
        actions_.completeOverlayCommit(preparation);
        break;
    }
    case Command::editPresets: call(actions_.openPresetSettings); break;
    // The clicked item decides for all targets: if it is unsaved, every target is set to saved,
    // including those that already are, so a mixed selection ends up uniform.
    case Command::toggleSaved:
        // The saved state is read again now, from the right-clicked item.
        if (actions_.isSaved)
            call(actions_.applySaved, targets_, !actions_.isSaved(*item_));
        break;
    case Command::addToGroup: call(actions_.addToGroup, targets_, entry.groupID); break;
    case Command::newGroup: call(actions_.presentGroupManagement, targets_); break;
    case Command::addToQueue: call(actions_.enqueue, targets_); break;
    case Command::splitIntoQueue: call(actions_.openSplitCard, item_); break;
    case Command::edit: call(actions_.edit, item_); break;
    case Command::newTag: call(actions_.openAddTagSheet, item_); break;
    case Command::addTag: call(actions_.addTag, item_, entry.tag); break;
    case Command::removeTag: call(actions_.removeTag, item_, entry.tag); break;
    case Command::remove: call(actions_.deleteItems, targets_); break;
    case Command::undoDelete: call(actions_.undoDelete); break;
    case Command::none: break;
    }
}
