/*
 * Decides which overlay regions show and pushes that state into the header, footer, dividers and
 * pickers. What shows is worked out from the settings, the search object and one local flag,
 * filterRevealed_, and refresh applies it all in one pass. selectFilter changes the state and
 * refreshes itself, while toggleAll only changes the state, so its caller must call refresh.
 */
#include "Marbletab/Views/Overlay/OverlayRegions.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/OverlayHeader.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/PanelPickerModel.h"
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"

#include <QWidget>

OverlayRegions::OverlayRegions(OverlaySearch& search, ClipboardViewModel& viewModel, OverlaySettings& settings,
                               const ContentViewDependencies& dependencies, QWidget& host, OverlayHeader& header,
                               QWidget& headerDivider, QWidget& footerDivider, FooterView& footer,
                               PanelFloatingLayer& floating)
    : search_(search)
    , viewModel_(viewModel)
    , settings_(settings)
    , d_(dependencies)
    , host_(host)
    , header_(header)
    , headerDivider_(headerDivider)
    , footerDivider_(footerDivider)
    , footer_(footer)
    , floating_(floating)
{
}

bool OverlayRegions::filterBarIsVisible() const
{
    return filterRevealed_ || settings_.isChromeVisible(OverlaySettings::Chrome::filterBar);
}

bool OverlayRegions::isToolbarVisible() const
{
    return settings_.isChromeVisible(OverlaySettings::Chrome::toolbar);
}

void OverlayRegions::refresh()
{
    const Theme& theme = ThemedContainer::theme(&host_);
    floating_.setPickerModels(PanelPickerModel::groups(viewModel_.savedGroup(), viewModel_.namedGroups())
                                  .withFooterEnabled(bool(d_.showGroupManagement)),
                              PanelPickerModel::lists(viewModel_.smartLists(), viewModel_.frontmostAppContext())
                                  .withFooterEnabled(bool(d_.presentSmartListManagement)));
    const bool search = search_.isVisible();
    // Emitted only on the change from shown to hidden, and before the header is rendered, so a
    // directly connected slot that clears the query has done so by the time it is read below.
    if (searchWasVisible_ && !search)
        Q_EMIT searchHidden();
    searchWasVisible_ = search;
    header_.render({settings_.isChromeVisible(OverlaySettings::Chrome::tabs),
                    SurfaceSwitcherModel::make(SurfaceSwitcherModel::Inputs::from(viewModel_, settings_.defaults())),
                    search, !search_.query().isEmpty(), filterBarIsVisible(), viewModel_.activeFilter()});
    const bool toolbar = isToolbarVisible();
    footerDivider_.setVisible(toolbar);
    footer_.setVisible(toolbar);
    for (QWidget* line : {&headerDivider_, &footerDivider_}) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, theme.hairline.resolved());
        line->setPalette(palette);
    }
    Q_EMIT refreshed();
}

void OverlayRegions::selectFilter(OverlayFilter filter)
{
    viewModel_.setActiveFilter(filter);
    viewModel_.applyFilters();
    // The reveal is recorded only where the settings hide the bar; where they show it, hiding it
    // later takes effect at the next refresh.
    if (!settings_.isChromeVisible(OverlaySettings::Chrome::filterBar))
        filterRevealed_ = true;
    refresh();
}

void OverlayRegions::toggleAll()
{
    using C = OverlaySettings::Chrome;
    // One visible region is enough: with just the toolbar showing the override becomes 1, and with
    // all four hidden it becomes 2.
    bool anyVisible = false;
    for (C element : {C::tabs, C::search, C::filterBar, C::toolbar})
        anyVisible = anyVisible || settings_.isChromeVisible(element);
    // A reveal left standing would keep its region on screen after the settings hide it, since
    // filterBarIsVisible accepts either.
    search_.forgetReveal();
    filterRevealed_ = false;
    settings_.setChromeOverride(anyVisible ? 1 : 2);
}
