/*
 * Works out the look of the three pills and the outcome of a tap from a snapshot of the view model
 * and two settings. Inputs::from() takes the snapshot, make() turns it into titles, symbols,
 * widths and targets, and the tap methods then read only what make() stored. The shortcut targets
 * come from the same two functions that make() uses for a pill whose surface is not shown, so
 * shortcut and idle pill agree.
 */
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>

namespace {

const QString kSavedSymbol = QStringLiteral("bookmark.fill");
const QString kListsSymbol = QStringLiteral("line.3.horizontal.decrease.circle");

} // namespace

SurfaceSwitcherModel::Inputs SurfaceSwitcherModel::Inputs::from(const ClipboardViewModel& viewModel,
                                                               const platform::UserDefaults& settings)
{
    Inputs inputs;
    inputs.selectedCollection = viewModel.selectedCollection();
    inputs.selectedSmartList = viewModel.selectedSmartList();
    inputs.savedGroup = viewModel.savedGroup();
    inputs.lastUsedReservoir = viewModel.lastUsedReservoir();
    inputs.currentAppList = viewModel.currentAppList();
    inputs.lastOpenedSmartList = viewModel.lastOpenedSmartList();
    inputs.frontmostAppContext = viewModel.frontmostAppContext();
    inputs.frontmostAppIcon = viewModel.frontmostAppIcon();
    inputs.savedOpensLastGroup = SettingsKeys::groupsOpenLastGroup.read(settings);
    inputs.listsOpensLastList = SettingsKeys::listsOpenLastList.read(settings);
    return inputs;
}

// The setting alone is not enough: without a last used group the choice falls back to the Saved
// group, which may itself be null.
SurfaceSwitcherModel::CollectionPtr SurfaceSwitcherModel::savedShortcutTarget(const Inputs& inputs)
{
    if (inputs.savedOpensLastGroup && inputs.lastUsedReservoir)
        return inputs.lastUsedReservoir;
    return inputs.savedGroup;
}

// Falls back to the current application's list when the setting is off or no list was opened yet;
// the result can be null.
SurfaceSwitcherModel::SmartListPtr SurfaceSwitcherModel::listsShortcutTarget(const Inputs& inputs)
{
    if (inputs.listsOpensLastList && inputs.lastOpenedSmartList)
        return inputs.lastOpenedSmartList;
    return inputs.currentAppList;
}

SurfaceSwitcherModel SurfaceSwitcherModel::make(const Inputs& inputs)
{
    SurfaceSwitcherModel model;

    const bool groupShown = inputs.selectedCollection != nullptr;
    const bool listShown = inputs.selectedSmartList != nullptr;

    // History has no selection of its own: it is active when neither a group nor a smart list is
    // selected.
    model.history.isActive = !groupShown && !listShown;
    model.history.title = QStringLiteral("History");
    model.history.symbol = QStringLiteral("clock");
    model.history.accessibleName = QCoreApplication::translate("Overlay", "History") +
                                   QCoreApplication::translate("Overlay", " surface");

    // Saved pill.
    model.savedTarget = groupShown ? inputs.selectedCollection : savedShortcutTarget(inputs);
    Pill& saved = model.saved;
    saved.isActive = groupShown;
    // A missing target counts as Saved, and testing it first keeps id() from being called on null.
    // An idle pill whose target is a group named "Work" gets the title "Work" and the accessible
    // name "Saved, opens Work".
    const bool targetIsSaved =
        !model.savedTarget || model.savedTarget->id() == ClipboardCollection::savedGroupID();
    saved.title = targetIsSaved ? QStringLiteral("Saved") : model.savedTarget->name();
    saved.symbol = targetIsSaved ? kSavedSymbol : model.savedTarget->icon();
    if (groupShown)
        saved.accessibleName = QStringLiteral("Saved, ") + saved.title + QStringLiteral(" selected");
    else if (targetIsSaved)
        saved.accessibleName = QStringLiteral("Saved");
    else
        saved.accessibleName = QStringLiteral("Saved, opens ") + saved.title;
    // The pill of the shown surface gets up to 160 for its title and priority 2, against 90 and 1
    // when idle, so it gives way last.
    saved.maxTitleWidth = groupShown ? kShownTitleWidth : kIdleTitleWidth;
    saved.layoutPriority = groupShown ? 2 : 1;

    // Lists pill.
    model.listsTarget = listShown ? inputs.selectedSmartList : listsShortcutTarget(inputs);
    Pill& lists = model.lists;
    lists.isActive = listShown;
    if (const SmartListPtr& target = model.listsTarget) {
        const bool followsApp = target->followsFrontmostApp();
        // An absent or empty application name leaves the list's own name as the title. The
        // optional is tested before it is read.
        const bool hasAppName = inputs.frontmostAppContext && !inputs.frontmostAppContext->isEmpty();
        lists.title = followsApp && hasAppName ? *inputs.frontmostAppContext : target->name();
        lists.symbol = target->icon();
        if (followsApp && inputs.frontmostAppIcon)
            lists.appIcon = inputs.frontmostAppIcon;
        if (listShown)
            lists.accessibleName = QStringLiteral("Lists, ") + lists.title + QStringLiteral(" selected");
        else
            lists.accessibleName = QStringLiteral("Lists, opens ") + lists.title;
    } else {
        lists.title = QStringLiteral("Lists");
        lists.symbol = kListsSymbol;
        lists.accessibleName = QStringLiteral("Lists");
    }
    lists.maxTitleWidth = listShown ? kShownTitleWidth : kIdleTitleWidth;
    lists.layoutPriority = listShown ? 2 : 1;
    return model;
}

// On the active pill the label acts like the chevron, since its group is already shown. With no
// group to open, the tap leads to History.
SurfaceSwitcherModel::Action SurfaceSwitcherModel::savedLabelTap() const
{
    if (saved.isActive)
        return savedChevronTap();
    if (savedTarget)
        return {Action::Kind::showGroup, savedTarget, {}};
    return historyTap();
}

// Unlike the Saved pill, a missing target opens the picker rather than History.
SurfaceSwitcherModel::Action SurfaceSwitcherModel::listsLabelTap() const
{
    if (lists.isActive || !listsTarget)
        return listsChevronTap();
    return {Action::Kind::showSmartList, {}, listsTarget};
}
