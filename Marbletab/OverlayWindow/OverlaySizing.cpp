/*
 * Keeps the overlay's height, limits and position in step with its content, the stored size and
 * what the user does with the window. applyContentFit starts from a content height and
 * applyOverlayHeight from the stored one; both set the size limits and then go through
 * resizeAndPlace, which places the panel at its anchor or, after a manual move, holds its top-left
 * corner. Flags in state_ turn fits away during a live resize, a modal or a sheet, while the last
 * content height is kept for a later refit. Moves and resizes by the user are run by the window
 * system, so their end is found by polling the primary button. Delayed jobs hold a QPointer to
 * this object and check it before use.
 */
#include "Marbletab/OverlayWindow/OverlaySizing.h"

#include "Marbletab/OverlayWindow/OverlayDependencies.h"
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

TOVAN_LOGGING_CATEGORY(lcOverlaySizing, "AppDelegate")

namespace {

int points(double value)
{
    // Clamped before rounding, so the result fits an int and stays within the largest size Qt
    // accepts for a widget.
    return int(std::lround(std::clamp(value, 0.0, double(QWIDGETSIZE_MAX))));
}

} // namespace

OverlaySizing::OverlaySizing(const OverlayEnvironment& environment, OverlayDependencies& dependencies,
                             std::function<void()> closeOverlay)
    : env_(environment), deps_(dependencies), closeOverlay_(std::move(closeOverlay))
{
}

OverlaySizing::~OverlaySizing()
{
    cancelPendingJob();
    // The polls are scheduled directly on env_ and not through schedule(), so cancelPendingJob()
    // does not reach them.
    for (const std::shared_ptr<WorkItem>& poll : {liveResizePoll_, focusPoll_})
        if (poll)
            poll->cancel();
}

void OverlaySizing::cancelPendingJob()
{
    if (trailingRefit_)
        trailingRefit_->cancel();
    trailingRefit_.reset();
}

bool OverlaySizing::isPanelVisible() const
{
    return panel_ && panel_->isVisible();
}

bool OverlaySizing::hasSheet() const
{
    return panel_ && panel_->attachedSheet();
}

std::optional<QRectF> OverlaySizing::panelVisibleFrame(const ScreenSpace& space) const
{
    std::optional<ScreenFrame> screen = space.screenOf(space.frame(*panel_));
    if (!screen)
        screen = space.mainScreen();
    if (!screen)
        return std::nullopt;
    return screen->visibleFrame;
}

void OverlaySizing::applySizeLimits(const std::optional<QRectF>& visibleFrame, double fallbackHeight, double* minH,
                                    double* maxH)
{
    const double maxHeight = (visibleFrame ? visibleFrame->height() : fallbackHeight) - kScreenMargin;
    // The maximum wins over the minimum: with a maximum of 500 and a content minimum of 650, both
    // limits become 500, so the panel never gets a minimum above its maximum.
    const double minHeight = std::min(maxHeight, std::max(state_.lastMinimumContentHeight, kMinimumHeightFloor));
    if (panel_) {
        // Qt resizes a widget that is outside its new limits, so callers read the panel's frame
        // before they call this.
        panel_->setMinimumSize(OverlayPanel::kMinimumWidth, points(minHeight));
        panel_->setMaximumSize(QWIDGETSIZE_MAX, points(maxHeight));
    }
    if (minH)
        *minH = minHeight;
    if (maxH)
        *maxH = maxHeight;
}

// Like a window's content size: the bottom-left corner stays where it is.
void OverlaySizing::setContentSize(const ScreenSpace& space, const QSizeF& size)
{
    // In the y-up space topLeft() is the corner with the smallest y, which is the bottom-left one
    // on screen.
    space.setFrame(*panel_, QRectF(space.frame(*panel_).topLeft(), size));
}

void OverlaySizing::setOrigin(const ScreenSpace& space, const QPointF& origin)
{
    space.setFrame(*panel_, QRectF(origin, space.frame(*panel_).size()));
}

void OverlaySizing::keepManualPosition(const ScreenSpace& space, const QRectF& earlierFrame)
{
    // Read back from the panel, as the size it took is what the origin must match.
    const QSizeF size = space.frame(*panel_).size();
    setOrigin(space, OverlayPlacement::preservedOrigin(earlierFrame, size, panelVisibleFrame(space)));
}

void OverlaySizing::schedule(double delay, std::function<void()> job)
{
    // There is one slot for delayed fits, shared by the trailing refit and the drag poll; the
    // newer job replaces the older one.
    cancelPendingJob();
    trailingRefit_ = std::make_shared<WorkItem>(std::move(job));
    env_.schedule(delay, trailingRefit_);
}

void OverlaySizing::applyContentFit(double height, const std::optional<ScreenFrame>& screenOverride)
{
    if (!panel_)
        return;
    // Recorded before any early return, so a fit refused now can still be made up later with the
    // latest height.
    state_.lastContentFitHeight = height;
    cancelPendingJob();
    // The deferral comes last because it schedules a job as a side effect; the tests before it
    // keep that from happening when the fit is refused anyway.
    if (state_.isLiveResizing || state_.isOverlayModalPresented || hasSheet() || deferFitDuringManualDrag())
        return;

    const ScreenSpace space = env_.screens();
    // Taken before the limits are set, since these can already change the panel's size.
    const QRectF earlier = space.frame(*panel_);
    const std::optional<QRectF> visible = screenOverride ? screenOverride->visibleFrame : panelVisibleFrame(space);
    double minH = 0;
    double maxH = 0;
    applySizeLimits(visible, height, &minH, &maxH);

    const double persisted = OverlayPlacement::persistedOverlaySize(OverlayOrientation::vertical, *env_.settings).height();
    // The stored height is a ceiling for content. With a stored height of 600, a maximum of 900
    // and a lower limit of 200, content of 700 gives 600, content of 350 gives 350 and content of
    // 150 gives 200.
    const double cap = std::min(maxH, persisted);
    const double lower = std::min(maxH, std::max(minH, kMinimumHeightFloor));
    const double wanted = std::min(height, cap);
    // A NaN height fails the comparison and ends up as the lower limit.
    double target = std::min(lower <= wanted ? wanted : lower, maxH);
    // A panel by its anchor is no taller than the room on its side: a fit never takes it over the
    // line being typed, nor sizes it again and again to a height the placement takes back.
    if (isPanelVisible() && !state_.hasManualOverlayPosition)
        target = placement(space, state_.lastAnchorRect, unplacedSize(target), state_.lastResolvedSide).size.height();

    // The dead band; the counter and the clock stay as they are.
    if (!(earlier.height() < minH) && std::abs(target - earlier.height()) <= kDeadBand)
        return;

    const double now = env_.uptime();
    // The count starts over only after a pause longer than the window. The clock below also moves
    // on for fits that get postponed, so a steady stream of them keeps the count up.
    if (now - state_.lastContentFitTime > kCorrectionWindow)
        state_.contentFitCorrections = 0;
    state_.lastContentFitTime = now;

    // Stops content and panel from resizing each other without end. The count is tested before it
    // is raised, so a limit of 3 would let four fits through and postpone the fifth.
    if (state_.contentFitCorrections > kCorrectionLimit) {
        QPointer<OverlaySizing> self(this);
        // Uses the height stored when the job runs, not the one that led to it, so only the latest
        // request counts.
        schedule(kTrailingRefitDelay, [self] {
            if (self)
                self->applyContentFit(self->state_.lastContentFitHeight);
        });
        return;
    }

    ++state_.contentFitCorrections;
    // The remembered anchor and side are passed on, so a change in content height does not make
    // the panel jump across the line.
    resizeAndPlace(space, earlier, target, [this] { return state_.lastAnchorRect; }, state_.lastResolvedSide);
}

void OverlaySizing::applyOverlayHeight()
{
    if (!panel_)
        return;
    const QSizeF persisted = OverlayPlacement::persistedOverlaySize(OverlayOrientation::vertical, *env_.settings);
    if (state_.isLiveResizing || state_.isOverlayModalPresented || hasSheet() || deferFitDuringManualDrag())
        return;

    const ScreenSpace space = env_.screens();
    const QRectF earlier = space.frame(*panel_);
    double minH = 0;
    double maxH = 0;
    applySizeLimits(panelVisibleFrame(space), persisted.height(), &minH, &maxH);

    // Zero means no content height has been recorded yet, and the full stored height is used.
    const double desired = std::min(persisted.height(),
                                    state_.lastContentFitHeight > 0 ? state_.lastContentFitHeight : persisted.height());
    const double lower = std::min(maxH, std::max(state_.lastMinimumContentHeight, kMinimumHeightFloor));
    const double target = std::min(lower <= desired ? desired : lower, maxH);
    // No side is forced here: the anchor is asked for again, the side is chosen afresh, and the
    // result is remembered for the content fits that follow.
    if (const auto placement =
            resizeAndPlace(space, earlier, target, [this] { return deps_.anchorRect({}); }, std::nullopt))
        state_.lastResolvedSide = placement->side;
}

std::optional<OverlayPlacement::Placement> OverlaySizing::resizeAndPlace(
    const ScreenSpace& space, const QRectF& earlier, double height, const std::function<QRectF()>& anchor,
    std::optional<ResolvedSide> previousSide)
{
    // A hidden or manually moved panel takes only the new height. The anchor is not evaluated, and
    // the empty result tells the caller to leave the remembered side alone.
    if (!isPanelVisible() || state_.hasManualOverlayPosition) {
        space.setFrame(*panel_, QRectF(earlier.topLeft(), QSizeF(earlier.width(), height)));
        // The resize above held the bottom-left corner; this moves the panel so that its top-left
        // corner is back in place, within the visible frame.
        if (isPanelVisible())
            keepManualPosition(space, earlier);
        return std::nullopt;
    }
    const OverlayPlacement::Placement placed = placement(space, anchor(), unplacedSize(height), previousSide);
    space.setFrame(*panel_, QRectF(placed.origin, placed.size));
    return placed;
}

QSizeF OverlaySizing::unplacedSize(double height) const
{
    // The stored width and not the current one, so a panel that was narrowed beside its anchor can
    // become wide again.
    return {OverlayPlacement::persistedOverlaySize(OverlayOrientation::vertical, *env_.settings).width(), height};
}

OverlayPlacement::Placement OverlaySizing::placement(const ScreenSpace& space, const QRectF& anchor, const QSizeF& size,
                                                     std::optional<ResolvedSide> side) const
{
    // The minimum comes from the panel itself, so applySizeLimits() must run before this for the
    // current limits to count. The panel must exist.
    return OverlayPlacement::resolvedPlacement(anchor, size, OverlayOrientation::vertical, side,
                                               OverlayPlacement::sideSetting(*env_.settings), space,
                                               QSizeF(panel_->minimumSize()));
}

bool OverlaySizing::deferFitDuringManualDrag()
{
    if (!state_.hasManualOverlayPosition || !env_.primaryButtonDown())
        return false;
    QPointer<OverlaySizing> self(this);
    // The job calls applyOverlayHeight(), which comes back here first, so it repeats itself until
    // the button is up and then does the fit.
    schedule(kDragPollInterval, [self] {
        if (self && self->isPanelVisible())
            self->applyOverlayHeight();
    });
    return true;
}

void OverlaySizing::beginOverlayDrag(QWidget* source, const QMouseEvent& event)
{
    // Only a left press from a widget inside the visible panel starts a move, and not while a
    // sheet, a modal or a live resize is active.
    if (!panel_ || event.type() != QEvent::MouseButtonPress || event.button() != Qt::LeftButton || !source ||
        source->window() != panel_ || !panel_->isVisible() || hasSheet() || state_.isOverlayModalPresented ||
        state_.isLiveResizing)
        return;
    // From here on fits hold the top-left corner instead of returning the panel to its anchor.
    state_.hasManualOverlayPosition = true;
    cancelPendingJob();
    if (QWindow* window = panel_->windowHandle())
        window->startSystemMove();
}

void OverlaySizing::setOverlayModalPresented(bool presented, bool refit)
{
    if (state_.isOverlayModalPresented == presented)
        return;
    // Must change before the refit below, which applyContentFit() would otherwise refuse as still
    // modal.
    state_.isOverlayModalPresented = presented;
    cancelPendingJob();
    // A fresh count keeps earlier fits from postponing this refit.
    state_.contentFitCorrections = 0;
    if (!presented && refit && isPanelVisible() && state_.lastContentFitHeight > 0)
        applyContentFit(state_.lastContentFitHeight);
}

void OverlaySizing::refitAfterHistorySheet()
{
    state_.historySheetRefitPending = true;
    // Done at once if no sheet is attached; otherwise the pending flag stays set until
    // windowDidEndSheet() tries again.
    consumeHistorySheetRefit();
}

void OverlaySizing::consumeHistorySheetRefit()
{
    if (!state_.historySheetRefitPending)
        return;
    if (isPanelVisible()) {
        // Owed until the sheet has ended.
        if (hasSheet())
            return;
        state_.historySheetRefitPending = false;
        if (state_.lastContentFitHeight > 0) {
            state_.contentFitCorrections = 0;
            applyContentFit(state_.lastContentFitHeight);
        }
        return;
    }
    // A hidden panel has nothing to refit, so the request is dropped and does not surface at the
    // next show.
    state_.historySheetRefitPending = false;
}

void OverlaySizing::windowDidEndSheet()
{
    QPointer<OverlaySizing> self(this);
    // The job runs later, so it checks again that both this object and the panel still exist.
    deps_.enqueue([self] {
        if (self && self->panel_)
            self->consumeHistorySheetRefit();
    });
}

void OverlaySizing::beginLiveResize(Qt::Edges edges)
{
    if (!isPanelVisible() || state_.isLiveResizing)
        return;
    // Marked as resizing before the window system is asked, so fits are already refused when the
    // first size change arrives.
    windowWillStartLiveResize();
    QWindow* window = panel_->windowHandle();
    if (!window || !window->startSystemResize(edges)) {
        // If the resize cannot start, the end is run right away: the flag must not stay set, or
        // fits would remain blocked.
        windowDidEndLiveResize();
        return;
    }
    pollLiveResize();
}

void OverlaySizing::pollLiveResize()
{
    // The window manager holds the pointer while it resizes; the release never reaches us.
    QPointer<OverlaySizing> self(this);
    // Each tick stores a new item, so the member refers to the pending poll and the destructor can
    // cancel it.
    liveResizePoll_ = std::make_shared<WorkItem>([self] {
        if (!self)
            return;
        if (self->env_.primaryButtonDown())
            self->pollLiveResize();
        else
            self->windowDidEndLiveResize();
    });
    env_.schedule(kDragPollInterval, liveResizePoll_);
}

void OverlaySizing::windowWillStartLiveResize()
{
    state_.isLiveResizing = true;
    Q_EMIT liveResizeChanged(true);
    if (panel_)
        if (QWidget* focused = panel_->focusWidget())
            focused->clearFocus();
}

void OverlaySizing::windowDidEndLiveResize()
{
    state_.isLiveResizing = false;
    if (!panel_)
        return;
    const ScreenSpace space = env_.screens();
    const QRectF frame = space.frame(*panel_);
    double minH = 0;
    applySizeLimits(panelVisibleFrame(space), frame.height(), &minH);
    // Compares the height from before the limits were set. A frame at y = 300 with height 100 has
    // its top edge at 400; for a minimum of 150 it moves to y = 250, and the top edge stays at
    // 400.
    if (frame.height() < minH) {
        // Grown to the minimum with its top edge where it was.
        space.setFrame(*panel_, QRectF(frame.left(), frame.bottom() - minH, frame.width(), minH));
    }
    // After the correction, so the height that gets stored is the corrected one.
    persistOverlaySize(OverlayOrientation::vertical);
    Q_EMIT liveResizeChanged(false);
}

void OverlaySizing::persistOverlaySize(OverlayOrientation orientation)
{
    if (!panel_)
        return;
    // Reads the frame anew, since the caller may have just changed it.
    const QRectF frame = env_.screens().frame(*panel_);
    const auto [widthKey, heightKey] = OverlayPlacement::sizeKeys(orientation);
    env_.settings->set(widthKey, double(frame.width()));
    env_.settings->set(heightKey, double(frame.height()));
    qCInfo(lcOverlaySizing, "overlay resized + persisted (%s): {%g, %g}", qUtf8Printable(toString(orientation)),
           frame.width(), frame.height());
}

void OverlaySizing::windowDidResignKey()
{
    if (!isPanelVisible())
        return;
    QPointer<OverlaySizing> self(this);
    // The decision is left to a later job; by then the panel may be hidden, which
    // closeIfFocusLeft() checks again.
    deps_.enqueue([self] {
        if (self)
            self->closeIfFocusLeft();
    });
}

void OverlaySizing::closeIfFocusLeft()
{
    if (!isPanelVisible())
        return;
    // A move or resize through the window manager holds the keyboard until the button comes up,
    // and the focus comes back a moment after that. Just after a show, the window system can still
    // deliver the focus change of the showing before, or hand the focus over a moment late.
    const bool buttonDown = env_.primaryButtonDown();
    const bool settling = env_.uptime() - state_.lastShowTime < kFocusSettleTime;
    if (buttonDown || waitingForButton_ || settling) {
        // The flag gives one extra wait after a release. While the button is down it is set and
        // the poll repeats; the first poll after the release still finds it set, clears it and
        // waits kFocusReturnDelay; the next one decides, unless the panel was shown too recently.
        waitingForButton_ = buttonDown;
        QPointer<OverlaySizing> self(this);
        focusPoll_ = std::make_shared<WorkItem>([self] {
            if (self)
                self->closeIfFocusLeft();
        });
        env_.schedule(buttonDown ? kDragPollInterval : kFocusReturnDelay, focusPoll_);
        return;
    }
    // Focus that moved to another window of ours (settings, a sheet) keeps the overlay open.
    if (!QApplication::activeWindow() && !deps_.keepOpen())
        closeOverlay_();
}
