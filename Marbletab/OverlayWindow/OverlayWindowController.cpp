#include "Marbletab/OverlayWindow/OverlayWindowController.h"

#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayChrome.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayPlacement.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Platform/DesktopEventMonitor.h"
#include "Platform/Logging.h"
#include "Platform/TimingLog.h"

#include <QDialog>
#include <QWindow>

TOVAN_LOGGING_CATEGORY(lcOverlayWindow, "AppDelegate")

namespace {

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

// The geometry texts of the log lines: "{x, y}" and "{{x, y}, {w, h}}".
QString describePoint(const QPointF& p)
{
    return QStringLiteral("{%1, %2}").arg(p.x()).arg(p.y());
}

QString describeFrame(const QRectF& r)
{
    return QStringLiteral("{%1, {%2, %3}}").arg(describePoint(r.topLeft())).arg(r.width()).arg(r.height());
}

} // namespace

OverlayWindowController::OverlayWindowController(OverlayEnvironment environment, OverlayDependencies dependencies,
                                                 OverlayPanel* panel)
    : env_(std::move(environment))
    , deps_(std::move(dependencies))
    , overlayPanel_(panel)
    , sizing_(env_, deps_,
              [this] {
                  // Right after a window above the overlay closed, the window manager can hand the
                  // keyboard to the application behind: the stacking takes it back instead.
                  if (!stacking_ || !stacking_->keyboardComesBack())
                      closeOverlay();
              })
    , pasteQueuePanel_(env_, deps_,
                       {[this] { closeOverlay(); }, [this] { return pasteTargetApp(); },
                        [this](KeyableHUDPanel& hud) {
                            const Theme& theme = env_.themes->selected();
                            OverlayChrome::pushHairlineBorder(&hud, false, theme);
                            OverlayChrome::applyBackdrop(&hud, theme, env_.reduceTransparency());
                        }})
    , preview_(env_, deps_, [this] { return overlayPanel_.data(); })
{
    sizing_.setPanel(panel);
    // The sizing's and the preview's news for the content.
    connect(&sizing_, &OverlaySizing::liveResizeChanged, this, &OverlayWindowPort::liveResizeChanged);
    connect(&preview_, &PreviewController::previewIndexChanged, this, &OverlayWindowPort::previewDidMove);
}

OverlayWindowController::~OverlayWindowController() = default;

QWidget* OverlayWindowController::rootView() const
{
    return overlayPanel_ ? overlayPanel_->rootView() : nullptr;
}

// --- Creation ------------------------------------------------------------------------------------

void OverlayWindowController::setupOverlayPanel()
{
    const ScreenSpace space = env_.screens();
    const QSizeF size = OverlayPlacement::persistedOverlaySize(OverlayOrientation::vertical, *env_.settings);
    if (!overlayPanel_) {
        ownedPanel_ = std::make_unique<OverlayPanel>();
        overlayPanel_ = ownedPanel_.get();
    }
    OverlayPanel& panel = *overlayPanel_;
    panel.setLevel(FloatingPanel::kFloatingLevel);
    panel.setRootView(new ThemedContainer(*env_.themes, env_.makeRootView(*this)));
    // Hidden at the origin with the stored size until the first show places it.
    space.setFrame(panel, QRectF(QPointF(0, 0), size));
    sizing_.setPanel(&panel);
    platform::TimingLog::watch(&panel);

    connect(&panel, &FloatingPanel::keyStatusChanged, this, [this](bool isKey) {
        if (!isKey)
            sizing_.windowDidResignKey();
    });
    connect(&panel, &OverlayPanel::resizeRequested, this, [this](Qt::Edges edges) { sizing_.beginLiveResize(edges); });
    connect(&panel, &OverlayPanel::moveRequested, this,
            [this](QMouseEvent* event) { sizing_.beginOverlayDrag(overlayPanel_, *event); });
    connect(&panel, &OverlayPanel::sheetEnded, this, [this] {
        sizing_.windowDidEndSheet();
        takeKeyboardBack();
    });
    stacking_ = std::make_unique<OverlayWindowStacking>(
        &panel, [this] { takeKeyboardBack(); }, [this] { sizing_.windowDidResignKey(); });

    // The queue model reaches its panel through us.
    PasteQueueManager::Dependencies queueDependencies = env_.pasteQueue->dependencies();
    QPointer<OverlayWindowController> self(this);
    queueDependencies.showPanel = [self] {
        if (self)
            self->pasteQueuePanel_.showPasteQueueHUD();
    };
    queueDependencies.hidePanel = [self] {
        if (self)
            self->pasteQueuePanel_.closePasteQueueHUD();
    };
    env_.pasteQueue->setDependencies(std::move(queueDependencies));

    refreshChrome();
    // Theme changes reach the chrome on the next turn, once the new theme is in place.
    connect(env_.themes, &ThemeManager::themeChanged, this, [this, self] {
        deps_.enqueue([self] {
            if (!self)
                return;
            self->refreshChrome();
            self->applyBackdrops();
        });
    });
    applyBackdrops();
}

void OverlayWindowController::takeKeyboardBack()
{
    // The window manager gives the keyboard to whatever lies below a closed window, which need
    // not be the overlay still on screen: it takes it back, with the control that had it. Until it
    // has it, a focus loss is the one of that window's end, as after a show.
    if (overlayPanel_ && overlayPanel_->isVisible()) {
        sizing_.state().lastShowTime = env_.uptime();
        overlayPanel_->orderFront(true);
    }
}

void OverlayWindowController::installOutsideClickMonitor(std::function<bool()> isOnShellItem)
{
    QPointer<OverlayWindowController> self(this);
    eventMonitor_ = std::make_unique<EventMonitor>(
        QList<int>{1, 3},
        [self] {
            if (self)
                self->handleOutsideClick();
        },
        std::move(isOnShellItem));
    eventMonitor_->start();
}

void OverlayWindowController::observeWorkspace()
{
    platform::DesktopEventMonitor& desktop = platform::DesktopEventMonitor::shared();
    connect(&desktop, &platform::DesktopEventMonitor::currentDesktopChanged, this,
            &OverlayWindowController::activeSpaceDidChange);
    connect(&desktop, &platform::DesktopEventMonitor::compositorChanged, this,
            &OverlayWindowController::reduceTransparencyDidChange);
}

// --- Showing and closing ---------------------------------------------------------------------

void OverlayWindowController::frontSheet()
{
    overlayPanel_->orderFront(false);
    if (QDialog* sheet = overlayPanel_->attachedSheet()) {
        sheet->raise();
        sheet->activateWindow();
    }
}

void OverlayWindowController::toggleOverlay()
{
    if (!overlayPanel_) {
        qCInfo(lcOverlayWindow, "toggleOverlay: no overlay panel");
        return;
    }
    // The hot key never closes an overlay that shows a sheet.
    if (overlayPanel_->attachedSheet()) {
        frontSheet();
        return;
    }
    const QWindow* window = overlayPanel_->windowHandle();
    qCInfo(lcOverlayWindow, "toggleOverlay: isVisible=%s isOnScreen=%s frame=%s", yesNo(overlayPanel_->isVisible()),
           yesNo(window && window->isExposed()), qUtf8Printable(describeFrame(env_.screens().frame(*overlayPanel_))));
    if (overlayPanel_->isVisible())
        closeOverlay();
    else
        showOverlay();
}

void OverlayWindowController::showOverlay()
{
    if (!overlayPanel_) {
        qCInfo(lcOverlayWindow, "showOverlay: no overlay panel");
        return;
    }
    if (overlayPanel_->attachedSheet()) {
        frontSheet();
        return;
    }
    OverlayPanel& panel = *overlayPanel_;
    OverlaySizing::State& state = sizing_.state();
    state.historySheetRefitPending = false;
    state.contentFitCorrections = 0;
    sizing_.cancelPendingJob();
    state.isOverlayModalPresented = false;
    // A new show always re-anchors, also after the user moved the panel.
    state.hasManualOverlayPosition = false;
    state.lastShowTime = env_.uptime();

    // The application in front before the overlay takes the keyboard is the paste target.
    std::optional<platform::RunningApp> target = deps_.frontmost();
    if (target && deps_.isSelf(*target))
        target.reset();
    overlayPasteSession_.open(target);
    OverlayShowing showing;
    if (target) {
        showing.frontmostApp = target->name;
        if (const QIcon icon = env_.appIcon(*target); !icon.isNull())
            showing.frontmostIcon = icon;
    }

    // A caret found after the budget still counts while nothing of this showing is on screen.
    QPointer<OverlayWindowController> self(this);
    const quint64 number = ++showings_;
    const QRectF anchor = deps_.anchorRect([self, number](QRectF caret) {
        if (self && self->showings_ == number)
            self->moveToLateCaret(caret);
    });
    const OverlayPlacement::Placement placement = placeAt(anchor);
    showing.reversed = placement.side == ResolvedSide::above;

    // Floating again whatever hid it before (a preview lowers it).
    panel.setLevel(FloatingPanel::kFloatingLevel);
    panel.orderFront(true);
    deps_.refreshChrome(*this);
    qCInfo(lcOverlayWindow, "showOverlay: ordered front. origin=%s side=%s isVisible=%s level=%d",
           qUtf8Printable(describePoint(placement.origin)), qUtf8Printable(toString(placement.side)),
           yesNo(panel.isVisible()), panel.level());
    Q_EMIT overlayDidShow(showing);
}

OverlayPlacement::Placement OverlayWindowController::placeAt(const QRectF& anchor)
{
    OverlayPanel& panel = *overlayPanel_;
    OverlaySizing::State& state = sizing_.state();
    const ScreenSpace space = env_.screens();
    const std::optional<ScreenFrame> screen = OverlayPlacement::screenForPoint(anchor.center(), space.screens());
    if (screen) {
        double maxH = 0;
        sizing_.applySizeLimits(screen->visibleFrame, 0, nullptr, &maxH);
        const QRectF frame = space.frame(panel);
        if (frame.height() > maxH)
            space.setFrame(panel, QRectF(frame.topLeft(), QSizeF(frame.width(), maxH)));
    }
    // Still hidden: the fit only resizes.
    if (state.lastContentFitHeight > 0)
        sizing_.applyContentFit(state.lastContentFitHeight, screen);

    const OverlayPlacement::Placement placement =
        sizing_.placement(space, anchor, sizing_.unplacedSize(space.frame(panel).height()), std::nullopt);
    state.lastResolvedSide = placement.side;
    state.lastAnchorRect = anchor;
    space.setFrame(panel, QRectF(placement.origin, placement.size));
    return placement;
}

void OverlayWindowController::moveToLateCaret(const QRectF& caret)
{
    const QWindow* window = overlayPanel_ ? overlayPanel_->windowHandle() : nullptr;
    OverlaySizing::State& state = sizing_.state();
    if (!window || !overlayPanel_->isVisible() || window->isExposed() || state.hasManualOverlayPosition)
        return;
    // The list's order follows the side it opened on: a move to the other side would turn it over.
    const ScreenSpace space = env_.screens();
    const OverlayPlacement::Placement placement =
        sizing_.placement(space, caret, sizing_.unplacedSize(space.frame(*overlayPanel_).height()), std::nullopt);
    if (placement.side != state.lastResolvedSide)
        return;
    qCInfo(lcOverlayWindow, "showOverlay: the caret came before the first paint; moving there");
    placeAt(caret);
}

void OverlayWindowController::closeOverlay()
{
    if (overlayPanel_ && overlayPanel_->attachedSheet())
        return;
    sizing_.state().historySheetRefitPending = false;
    sizing_.cancelPendingJob();
    qCInfo(lcOverlayWindow, "closeOverlay");
    overlayPasteSession_.close();
    if (overlayPanel_)
        overlayPanel_->orderOut();
    sizing_.setOverlayModalPresented(false, false);
}

void OverlayWindowController::activeSpaceDidChange()
{
    if (!overlayPanel_ || !overlayPanel_->isVisible() || deps_.keepOpen())
        return;
    qCInfo(lcOverlayWindow, "desktop switched: closing overlay so the next hotkey opens fresh");
    closeOverlay();
}

void OverlayWindowController::handleOutsideClick()
{
    if (overlayPanel_ && overlayPanel_->isVisible() && !deps_.keepOpen())
        closeOverlay();
}

// --- Pasting -------------------------------------------------------------------------------------

void OverlayWindowController::performOverlayPaste(bool shouldPaste,
                                                  std::function<void(AutoPasteService::Outcome)> completion)
{
    using Outcome = AutoPasteService::Outcome;
    const std::optional<Session::Request> request = overlayPasteSession_.beginRequest();
    if (!request) {
        // An overlay on screen without a session (back from a preview after its session ended)
        // knows no target: the item is on the clipboard, and the user is told so.
        if (!deps_.keepOpen())
            closeOverlay();
        completion(shouldPaste ? Outcome::refused(AutoPasteService::Refusal::noFrontmostApp) : Outcome::copied());
        return;
    }
    const bool keepOpen = deps_.keepOpen();
    // Decided before anything is hidden.
    const bool reopen = keepOpen && overlayPanel_ && overlayPanel_->isVisible();

    if (!shouldPaste) {
        if (!keepOpen && overlayPanel_)
            overlayPanel_->orderOut();
        completion(Outcome::copied());
        return;
    }
    // Out of the way so the keystroke reaches the target; the session stays open.
    if (overlayPanel_)
        overlayPanel_->orderOut();
    QPointer<OverlayWindowController> self(this);
    deps_.enqueue([self, request = *request, completion = std::move(completion), reopen] {
        if (!self || !self->overlayPasteSession_.isCurrent(request)) {
            completion(Outcome::cancelled());
            return;
        }
        const auto isCurrent = [self, request] { return self && self->overlayPasteSession_.isCurrent(request); };
        self->deps_.paste(request.target, isCurrent, [isCurrent, completion](Outcome outcome) {
            completion(isCurrent() ? outcome : Outcome::cancelled());
        });
        if (!reopen || !self)
            return;
        self->deps_.scheduleReopen(0.25, [self, isCurrent] {
            if (!isCurrent() || !self->deps_.keepOpen() || !self->overlayPanel_ ||
                self->overlayPanel_->attachedSheet())
                return;
            // Where it was: no new placement, session or did-show.
            self->overlayPanel_->orderFront(true);
        });
    });
}

// --- The content's other calls -----------------------------------------------------------------

void OverlayWindowController::showPreview(int index, const QList<std::shared_ptr<ClipboardItem>>& items)
{
    preview_.showPreview(index, items);
}

void OverlayWindowController::showPasteQueueHUD()
{
    pasteQueuePanel_.showPasteQueueHUD();
}

void OverlayWindowController::engagePasteQueueKeyboard()
{
    pasteQueuePanel_.engagePasteQueueKeyboard();
}

void OverlayWindowController::beginOverlayDrag(QWidget* source, const QMouseEvent& event)
{
    sizing_.beginOverlayDrag(source, event);
}

void OverlayWindowController::setOverlayModalPresented(bool presented, bool refit)
{
    sizing_.setOverlayModalPresented(presented, refit);
}

void OverlayWindowController::refitAfterHistorySheet()
{
    sizing_.refitAfterHistorySheet();
}

void OverlayWindowController::fitContentHeight(const OverlayContentHeights::Fit& fit)
{
    sizing_.state().lastMinimumContentHeight = fit.minimumHeight;
    sizing_.applyContentFit(fit.height);
}

void OverlayWindowController::keepOpenDidChange()
{
    refreshChrome();
}

void OverlayWindowController::applyOverlayHeight()
{
    sizing_.applyOverlayHeight();
}

// --- Chrome ----------------------------------------------------------------------------------------

void OverlayWindowController::refreshChrome()
{
    const Theme& theme = env_.themes->selected();
    OverlayChrome::pushHairlineBorder(overlayPanel_, deps_.keepOpen(), theme);
    OverlayChrome::pushHairlineBorder(pasteQueuePanel_.panel(), false, theme);
}

void OverlayWindowController::applyBackdrops()
{
    const Theme& theme = env_.themes->selected();
    const bool reduceTransparency = env_.reduceTransparency();
    OverlayChrome::applyOverlayGlass(overlayPanel_, theme, reduceTransparency);
    // The queue panel's fill and corners follow the theme and the compositor too.
    OverlayChrome::applyBackdrop(pasteQueuePanel_.panel(), theme, reduceTransparency);
}

void OverlayWindowController::reduceTransparencyDidChange()
{
    applyBackdrops();
}
