#include "Marbletab/OverlayWindow/PasteQueuePanelController.h"

#include "Marbletab/Models/PasteQueueHUDPosition.h"
#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayDependencies.h"
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"
#include "Marbletab/OverlayWindow/OverlayPlacement.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/PasteQueue/PasteQueueHUD.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QPointer>

#include <algorithm>

PasteQueuePanelController::PasteQueuePanelController(const OverlayEnvironment& environment,
                                                     OverlayDependencies& dependencies, Hooks hooks)
    : env_(environment), deps_(dependencies), hooks_(std::move(hooks))
{
}

PasteQueuePanelController::~PasteQueuePanelController() = default;

void PasteQueuePanelController::setupPasteQueuePanel()
{
    panel_ = std::make_unique<KeyableHUDPanel>();
    panel_->setLevel(FloatingPanel::kFloatingLevel);
    auto* hud = new PasteQueueHUD(*env_.pasteQueue);
    QPointer<PasteQueuePanelController> self(this);
    hud->setShellHooks({[self] { return self && self->panel_ && self->panel_->isVisible(); },
                        [self] {
                            if (self)
                                self->engagePasteQueueKeyboard();
                        }});
    connect(hud, &PasteQueueHUD::marbletabApplyPasteQueueSize, this, &PasteQueuePanelController::applyPasteQueueSize);
    connect(panel_.get(), &KeyableHUDPanel::fittingSizeChanged, this, &PasteQueuePanelController::applyPasteQueueSize);
    panel_->setContent(new ThemedContainer(*env_.themes, hud));
    panel_->resize(320, 80);
    connect(panel_.get(), &FloatingPanel::keyStatusChanged, this, [this](bool isKey) {
        if (isKey)
            pasteQueueHUDDidBecomeKey();
        else
            pasteQueueHUDDidResignKey();
    });
    if (hooks_.applyChrome)
        hooks_.applyChrome(*panel_);
}

void PasteQueuePanelController::showPasteQueueHUD()
{
    if (!panel_)
        setupPasteQueuePanel();
    applyPasteQueueSize();
    // A panel already on screen stays where it is: the user may have dragged it.
    if (!panel_->isVisible()) {
        const ScreenSpace space = env_.screens();
        const QSizeF size = space.frame(*panel_).size();
        space.setFrame(*panel_, QRectF(pasteQueueHUDOrigin(size), size));
    }
    panel_->orderFront(false);
}

void PasteQueuePanelController::closePasteQueueHUD()
{
    if (!panel_)
        return;
    panel_->setKeyboardModeEngaged(false);
    panel_->orderOut();
}

void PasteQueuePanelController::engagePasteQueueKeyboard()
{
    if (!panel_ || !panel_->isVisible() || !env_.pasteQueue->isActive())
        return;
    // The keyboard goes back here around each paste: the application in front, or, while our
    // own overlay is in front, the one it pastes into.
    std::optional<platform::RunningApp> front = deps_.frontmost();
    if (!front || deps_.isSelf(*front))
        front = hooks_.pasteTarget();
    keyboardReturnTarget_ = front;
    // The panel asks for the keyboard before the overlay goes: the window manager then has no
    // focus to hand on when the overlay is unmapped, and the first Space reaches the panel.
    panel_->setKeyboardModeEngaged(true);
    panel_->orderFront(true);
    hooks_.closeOverlay();
}

void PasteQueuePanelController::pasteQueueHUDDidBecomeKey()
{
    // Focus outside keyboard mode does not count: the panel cannot become key then.
    if (!panel_ || !panel_->canBecomeKey())
        return;
    QPointer<PasteQueuePanelController> self(this);
    LocalKeyMonitor::install(pasteQueueKeyMonitor_, [self](QWindow* window, const QKeyEvent& event) {
        return self && self->handleKey(window, event);
    });
    env_.pasteQueue->setKeyboardModeActive(true);
}

void PasteQueuePanelController::pasteQueueHUDDidResignKey()
{
    LocalKeyMonitor::remove(pasteQueueKeyMonitor_);
    env_.pasteQueue->setKeyboardModeActive(false);
    if (panel_)
        panel_->setKeyboardModeEngaged(false);
}

bool PasteQueuePanelController::handleKey(QWindow* window, const QKeyEvent& event)
{
    if (!panel_ || window != panel_->windowHandle() || !panel_->isKeyWindow())
        return false;
    if (event.modifiers() & Qt::ControlModifier)
        return false;
    PasteQueueManager& queue = *env_.pasteQueue;
    switch (event.key()) {
    case Qt::Key_Escape: queue.stop(); break;
    case Qt::Key_Space: pasteQueueKeyHandoff(); break;
    case Qt::Key_R: queue.setReversed(!queue.isReversed()); break;
    case Qt::Key_E: queue.setSendAfterEach(!queue.sendAfterEach()); break;
    case Qt::Key_S: queue.skipCurrent(); break;
    default: break;
    }
    // While the panel holds the keyboard, no key without Ctrl reaches anything else.
    return true;
}

void PasteQueuePanelController::pasteQueueKeyHandoff()
{
    PasteQueueManager& queue = *env_.pasteQueue;
    if (!panel_ || !panel_->isVisible() || !panel_->isKeyWindow()) {
        queue.emitNext();
        return;
    }
    if (queue.isBusy() || queue.cursor() >= queue.entries().size())
        return;
    // Out of the way before the keystroke; X11 does not reliably hand the focus back itself.
    panel_->orderOut();
    if (keyboardReturnTarget_)
        env_.activate(*keyboardReturnTarget_);
    QPointer<PasteQueuePanelController> self(this);
    deps_.enqueue([self] {
        if (self)
            self->emitOnceKeyboardIsBack(kHandBackPolls);
    });
}

void PasteQueuePanelController::emitOnceKeyboardIsBack(int pollsLeft)
{
    // The window manager hands the keyboard on in its own time; a paste sent before the window
    // the user works in has it would land nowhere (or be refused as a paste into ourselves).
    // Past the deadline the paste goes anyway, and the queue says why it was refused.
    const std::optional<platform::RunningApp> front = keyboardReturnTarget_ ? deps_.frontmost() : std::nullopt;
    const bool back = !keyboardReturnTarget_ || (front && front->pid == keyboardReturnTarget_->pid);
    QPointer<PasteQueuePanelController> self(this);
    if (!back && pollsLeft > 0) {
        env_.schedule(kHandBackPollInterval, std::make_shared<WorkItem>([self, pollsLeft] {
            if (self)
                self->emitOnceKeyboardIsBack(pollsLeft - 1);
        }));
        return;
    }
    env_.pasteQueue->emitNext();
    takeKeyboardOnceIdle();
}

void PasteQueuePanelController::takeKeyboardOnceIdle()
{
    QPointer<PasteQueuePanelController> self(this);
    env_.schedule(kRekeyDelay, std::make_shared<WorkItem>([self] {
        if (!self || !self->panel_)
            return;
        const PasteQueueManager& q = *self->env_.pasteQueue;
        if (q.cursor() >= q.entries().size())
            return;
        // Back only once the entry is written and pasted: a Space before that would find the
        // queue busy and do nothing.
        if (q.isBusy()) {
            self->takeKeyboardOnceIdle();
            return;
        }
        self->panel_->setKeyboardModeEngaged(true);
        self->panel_->orderFront(true);
    }));
}

void PasteQueuePanelController::applyPasteQueueSize()
{
    if (!panel_ || !panel_->content())
        return;
    const ScreenSpace space = env_.screens();
    const QRectF earlier = space.frame(*panel_);
    std::optional<ScreenFrame> screen = space.screenOf(earlier);
    if (!screen)
        screen = space.mainScreen();
    if (!screen)
        return;
    const QRectF v = screen->visibleFrame.adjusted(kScreenInset, kScreenInset, -kScreenInset, -kScreenInset);
    const QSize fitting = panel_->fittingSize();
    const double w = std::min(double(fitting.width()), v.width());
    const double h = std::min(double(fitting.height()), v.height());
    // In this space top() is the lowest edge and bottom() the highest.
    const double x = std::max(v.left(), std::min(earlier.left(), v.right() - w));
    const double y = std::max(v.top(), std::min(earlier.bottom() - h, v.bottom() - h));
    space.setFrame(*panel_, QRectF(x, y, w, h));
}

std::optional<QRectF> PasteQueuePanelController::focusedWindowRect()
{
    std::optional<platform::RunningApp> front = deps_.frontmost();
    if (!front || deps_.isSelf(*front))
        front = hooks_.pasteTarget();
    if (!front || !front->window)
        return std::nullopt;
    return env_.windowFrame(front->window);
}

QPointF PasteQueuePanelController::pasteQueueHUDOrigin(const QSizeF& panelSize)
{
    const double w = panelSize.width();
    const double h = panelSize.height();
    const ScreenSpace space = env_.screens();
    const PasteQueueHUDPosition position =
        fromString<PasteQueueHUDPosition>(SettingsKeys::pasteQueueHUDPosition.read(*env_.settings))
            .value_or(PasteQueueHUDPosition::nearWindow);

    const auto topRight = [&] {
        const std::optional<ScreenFrame> main = space.mainScreen();
        const QRectF v = main ? main->visibleFrame : QRectF();
        return QPointF(v.right() - w - kCornerOffset, v.bottom() - h - kCornerOffset);
    };
    // Placed like the overlay, though never made smaller: its card keeps its size.
    const auto nextTo = [&](const QRectF& anchor) {
        return OverlayPlacement::resolvedPlacement(anchor, panelSize, OverlayOrientation::vertical, std::nullopt,
                                                   OverlayPlacement::sideSetting(*env_.settings), space, panelSize)
            .origin;
    };

    switch (position) {
    case PasteQueueHUDPosition::nearWindow: {
        const std::optional<QRectF> r = focusedWindowRect();
        if (!r)
            return topRight();
        std::optional<ScreenFrame> screen = OverlayPlacement::screenForPoint(r->center(), space.screens());
        if (!screen)
            screen = space.mainScreen();
        const QRectF v = screen ? screen->visibleFrame : QRectF();
        const double x = std::max(v.left(), std::min(v.right() - w, r->right() - w - kCornerOffset));
        const double y = std::max(v.top(), std::min(v.bottom() - h, r->bottom() - h - kCornerOffset));
        return QPointF(x, y);
    }
    case PasteQueueHUDPosition::topRight:
        return topRight();
    case PasteQueueHUDPosition::nearCaret:
        return nextTo(env_.caretRect().value_or(QRectF(env_.mouseLocation(), QSizeF(0, 0))));
    case PasteQueueHUDPosition::nearMouse:
        return nextTo(QRectF(env_.mouseLocation(), QSizeF(0, 0)));
    }
    return topRight();
}
