/*
 * Feeds the footer and its action bar from the view model and the settings, and sends their
 * signals on to the commands and menus. Nothing here watches for changes: refresh() has to be
 * called, and it builds both models anew each time. The count card gets its model separately, when
 * the pointer enters the count.
 */
#include "Marbletab/Views/Overlay/OverlayFooter.h"

#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/ActionBarView.h"
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"
#include "Marbletab/Views/Overlay/CountDetailCard.h"
#include "Marbletab/Views/Overlay/DiskUsageEstimator.h"
#include "Marbletab/Views/Overlay/FooterCounters.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/OverlayCommands.h"
#include "Marbletab/Views/Overlay/OverlayMenus.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"

OverlayFooter::OverlayFooter(FooterView& view, QWidget& host, ClipboardViewModel& viewModel,
                             const OverlaySettings& settings, const ContentViewDependencies& dependencies,
                             OverlayCommands& commands, OverlayMenus& menus, PanelFloatingLayer& floating)
    : view_(view)
    , host_(host)
    , viewModel_(viewModel)
    , settings_(settings)
    , d_(dependencies)
    , floating_(floating)
    , actionBar_(new ActionBarView)
{
    view_.setActionBar(actionBar_);
    // The closures hold the menus and commands by reference, so both must outlive the connections,
    // which end with this object.
    connect(&view_, &FooterView::chromeMenuRequested, this, [&menus](const QPoint& at) { menus.showMoreMenu(at); });
    connect(&view_, &FooterView::countHoverChanged, this, &OverlayFooter::setCountCardShown);
    connect(actionBar_, &ActionBarView::moreRequested, this, [&menus](const QPoint& at) { menus.showMoreMenu(at); });
    connect(actionBar_, &ActionBarView::triggered, this, [this, &commands](ActionBarModel::Control control) {
        using C = ActionBarModel::Control;
        switch (control) {
        case C::keepOpen: commands.toggleKeepOpen(); break;
        case C::singleClick: commands.toggleSingleClick(); break;
        case C::sort: commands.toggleSortMode(); break;
        case C::snippets: commands.handleFooterToggle(FooterToggle::snippets); break;
        case C::privacy: commands.handleFooterToggle(FooterToggle::privacy); break;
        case C::settings: callIfSet(d_.openSettings); break;
        // The menu needs a position, which only moreRequested carries, so it is opened from that
        // connection.
        case C::more: break;
        }
    });
}

void OverlayFooter::refresh()
{
    // A footer hidden inside a visible host is skipped. When the host is hidden too, the refresh
    // goes on, because isVisible() is false for any child of a hidden window and the footer should
    // be current when it appears.
    if (!view_.isVisible() && host_.isVisible())
        return;
    view_.setModel(FooterModel::make(viewModel_, FooterCounters(QDateTime::currentDateTimeUtc(), Calendar::current())));
    ActionBarModel::Inputs in;
    in.keepOverlayOpen = settings_.keepOverlayOpen();
    in.singleClickToPaste = settings_.singleClickToPaste();
    in.sortMode = viewModel_.sortMode();
    in.isPrivacyMode = viewModel_.isPrivacyMode();
    const auto shortcutText = [this](TovanShortcutAction action) { return d_.shortcut(action).resolvedDisplayName(); };
    in.keepOpenShortcut = shortcutText(TovanShortcutAction::toggleKeepOpen);
    in.clickPasteShortcut = shortcutText(TovanShortcutAction::toggleClickPaste);
    in.snippetsShortcut = shortcutText(TovanShortcutAction::toggleSnippets);
    // The bar learns only whether the hook exists, which tells it if the control has something to
    // open.
    in.canShowSnippets = bool(d_.presentSnippets);
    in.canOpenSettings = bool(d_.openSettings);
    actionBar_->setModel(ActionBarModel::make(in));
}

void OverlayFooter::setCountCardShown(bool shown)
{
    // The card's figures, disk usage included, are worked out only on showing and are set before
    // the card appears; hiding skips that work.
    if (shown) {
        const FooterCounters counters(QDateTime::currentDateTimeUtc(), Calendar::current());
        floating_.countCard()->setModel(
            CountDetailModel::make(CountDetailModel::Inputs::from(viewModel_, counters, DiskUsageEstimator())));
    }
    floating_.setCountCardShown(shown);
}
