/*
 * Takes a copy of the persisted surface first, then settles the surface, the chrome, the type
 * filter and the sort order in turn; it keeps no state of its own.
 */
#include "Marbletab/Views/Overlay/OverlayShowingReset.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"

void OverlayShowingReset::resetViewModel(ClipboardViewModel& viewModel, OverlaySettings& settings)
{
    using Kind = ClipboardViewModel::PersistedSurfaceKind;
    const ClipboardViewModel::PersistedSurface stored = viewModel.persistedSurface();
    const bool sticky = stored.kind == Kind::history     ? settings.stickyHistory()
                        : stored.kind == Kind::smartList ? settings.stickyLists()
                                                          : settings.stickySaved();
    // History goes to the reset even when it is sticky; a sticky kind that is neither History nor
    // a smart list is restored from its stored collection.
    if (sticky && stored.kind == Kind::smartList)
        viewModel.restoreSmartList(stored.smartList);
    else if (sticky && stored.kind != Kind::history)
        viewModel.restoreSurface(stored.collection);
    else
        viewModel.resetSurfaceToHistory();

    if (settings.resetChromeOnReopen())
        settings.setChromeOverride(0);
    // Read after the override has been reset, so a bar hidden for this showing cannot leave a
    // filter behind it.
    if (!(settings.rememberOverlayFilter() && settings.isChromeVisible(OverlaySettings::Chrome::filterBar)))
        viewModel.setActiveFilter(OverlayFilter::all);
    viewModel.setSortMode(SortMode::recency);
}
