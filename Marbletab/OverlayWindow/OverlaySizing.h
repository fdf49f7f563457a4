#pragma once

#include "Marbletab/OverlayWindow/OverlayPlacement.h"
#include "Marbletab/Utilities/ScreenSpace.h"
#include "Marbletab/Utilities/WorkItem.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

#include "Marbletab/OverlayWindow/OverlayPanel.h"
class QMouseEvent;
class QWidget;
struct OverlayDependencies;
struct OverlayEnvironment;

// Fits the overlay's height to what its content asks for, between the content's minimum and the
// height the user last chose (never beyond the screen), and follows the user's own resizing and
// moving. Fitting pauses while a card, a sheet, a resize or a drag is in progress. A layout that
// reacts to its own resize cannot make the window oscillate: targets within a 4 pt dead band
// are ignored, and after 12 resizes within a burst one trailing refit settles it.
class OverlaySizing : public QObject {
    Q_OBJECT
public:
    // The state the show and close of the overlay reset and read.
    struct State {
        // The height most recently asked for by a fit (0: none yet), also when it was skipped.
        double lastContentFitHeight = 0;
        // The smallest height the content reported.
        double lastMinimumContentHeight = 120;
        bool historySheetRefitPending = false;
        bool isLiveResizing = false;
        // The user moved the panel since it was last shown: fits keep its top-left corner.
        bool hasManualOverlayPosition = false;
        bool isOverlayModalPresented = false;
        int contentFitCorrections = 0;
        double lastContentFitTime = 0;
        QRectF lastAnchorRect;
        ResolvedSide lastResolvedSide = ResolvedSide::below;
        // Uptime of the last show (or return after a sheet), for the focus settling after it.
        double lastShowTime = -1;
    };

    static constexpr double kScreenMargin = 16;
    static constexpr double kMinimumHeightFloor = 120;
    static constexpr double kDeadBand = 4;
    static constexpr double kCorrectionWindow = 0.2;
    static constexpr int kCorrectionLimit = 11;
    static constexpr double kTrailingRefitDelay = 0.25;
    static constexpr double kDragPollInterval = 0.05;
    // After a move or resize through the window manager, the wait for the focus to come back.
    static constexpr double kFocusReturnDelay = 0.25;
    // How long after a show a lost focus is looked at again before the overlay closes.
    static constexpr double kFocusSettleTime = 0.5;

    // `closeOverlay` is asked to close it once the focus has gone to another application.
    OverlaySizing(const OverlayEnvironment& environment, OverlayDependencies& dependencies,
                  std::function<void()> closeOverlay);
    ~OverlaySizing() override;

    void setPanel(OverlayPanel* panel) { panel_ = panel; }
    State& state() { return state_; }
    const State& state() const { return state_; }
    // The pending trailing refit or drag poll.
    const std::shared_ptr<WorkItem>& pendingJob() const { return trailingRefit_; }
    void cancelPendingJob();

    // The panel's size limits for a screen's visible frame (none: `fallbackHeight` stands for
    // the visible height): height between min(maxH, max(minimum, 120)) and visible − 16.
    void applySizeLimits(const std::optional<QRectF>& visibleFrame, double fallbackHeight, double* minH = nullptr,
                         double* maxH = nullptr);

    // The panel's size of `height` before a placement narrows it beside an anchor: the width is
    // the one the user chose.
    QSizeF unplacedSize(double height) const;
    // Where a panel of `size` goes by `anchor` (on `side`, else where the setting and the room say),
    // and how tall it is there; the panel's minimum height is the content's.
    OverlayPlacement::Placement placement(const ScreenSpace& space, const QRectF& anchor, const QSizeF& size,
                                          std::optional<ResolvedSide> side) const;

    // The content reported a height; `screenOverride` bounds it instead of the panel's screen.
    void applyContentFit(double height, const std::optional<ScreenFrame>& screenOverride = std::nullopt);
    // The stored height changed (a preset): fit to it and place the panel afresh.
    void applyOverlayHeight();
    // True, with a poll 0.05 s later, while a hand-moved panel still has the button down.
    bool deferFitDuringManualDrag();
    // A left press on the panel's drag strip or background (from `source`): the window manager
    // moves the panel.
    void beginOverlayDrag(QWidget* source, const QMouseEvent& event);
    void setOverlayModalPresented(bool presented, bool refit);
    void refitAfterHistorySheet();
    void consumeHistorySheetRefit();
    void windowDidEndSheet();
    // A press on an edge grip: the window manager resizes the panel; the end of the resize is the
    // primary button going up.
    void beginLiveResize(Qt::Edges edges);
    void windowWillStartLiveResize();
    void windowDidEndLiveResize();
    void persistOverlaySize(OverlayOrientation orientation);
    // The panel lost the keyboard: close it on the next turn when no window of ours has it and
    // keep-open is off (once the primary button is up: a move or resize holds the keyboard).
    void windowDidResignKey();

Q_SIGNALS:
    // A user resize starts or ends.
    void liveResizeChanged(bool resizing);

private:
    bool isPanelVisible() const;
    bool hasSheet() const;
    // The visible frame of the panel's screen, else of the main screen.
    std::optional<QRectF> panelVisibleFrame(const ScreenSpace& space) const;
    void setContentSize(const ScreenSpace& space, const QSizeF& size);
    void setOrigin(const ScreenSpace& space, const QPointF& origin);
    void keepManualPosition(const ScreenSpace& space, const QRectF& earlierFrame);
    // Gives the panel its new height from `earlier`, then, while it is shown, keeps it where the
    // user dragged it or places it by the anchor again, as tall as the room there allows; the
    // anchor is read only then, since it may ask for the caret. The placement made, if any.
    std::optional<OverlayPlacement::Placement> resizeAndPlace(const ScreenSpace& space, const QRectF& earlier,
                                                              double height, const std::function<QRectF()>& anchor,
                                                              std::optional<ResolvedSide> previousSide);
    void schedule(double delay, std::function<void()> job);
    void pollLiveResize();
    void closeIfFocusLeft();

    const OverlayEnvironment& env_;
    OverlayDependencies& deps_;
    std::function<void()> closeOverlay_;
    QPointer<OverlayPanel> panel_;
    State state_;
    std::shared_ptr<WorkItem> trailingRefit_;
    std::shared_ptr<WorkItem> liveResizePoll_;
    std::shared_ptr<WorkItem> focusPoll_;
    bool waitingForButton_ = false;
};
