/*
 * Keeps at most one pending request and one attached window, and presents the window once both are
 * there. A request and an attachment each try to schedule, so either may come first. The queued
 * call checks both again when it runs, because the request or the window may have changed by then.
 */
#include "Marbletab/Views/Settings/SettingsWindowPresenter.h"

#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"

#include <QEvent>
#include <QTimer>

SettingsWindowPresenter& SettingsWindowPresenter::shared()
{
    // Allocated once and never deleted, so it is still there for a window that detaches during
    // shutdown.
    static auto* presenter = new SettingsWindowPresenter(liveEnqueue(), livePresent());
    return *presenter;
}

SettingsWindowPresenter::SettingsWindowPresenter(Enqueue enqueue, Present present, QObject* parent)
    : QObject(parent)
    , enqueue_(std::move(enqueue))
    , present_(std::move(present))
{
}

SettingsWindowPresenter::Enqueue SettingsWindowPresenter::liveEnqueue()
{
    return [](std::function<void()> work) { QTimer::singleShot(0, std::move(work)); };
}

SettingsWindowPresenter::Present SettingsWindowPresenter::livePresent()
{
    return [](QWidget* window) {
        WelcomePresentationCoordinator::shared().registerOpen(window);
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    };
}

void SettingsWindowPresenter::requestPresentation(const std::function<void()>& openWindow)
{
    // Set before openWindow runs: a window made there may attach at once, and attaching schedules
    // only when a request is pending.
    requestID_ = QUuid::createUuid();
    if (openWindow)
        openWindow();
    schedulePresentation();
}

void SettingsWindowPresenter::schedulePresentation()
{
    if (!requestID_ || !window_)
        return;
    const QUuid request = *requestID_;
    QPointer<QWidget> target = window_;
    QPointer<SettingsWindowPresenter> self(this);
    enqueue_([self, request, target] {
        if (!self || self->requestID_ != request)
            return; // taken, replaced or dropped meanwhile
        if (!target || self->window_ != target)
            return;
        // Cleared before presenting, so if two calls were queued for one request, the second finds
        // no ID and returns.
        self->requestID_.reset();
        self->present_(target);
    });
}

void SettingsWindowPresenter::attach(QWidget* window)
{
    if (window_ == window)
        return;
    if (window_)
        detach(window_);
    window_ = window;
    window->installEventFilter(this);
    schedulePresentation();
}

void SettingsWindowPresenter::detach(QWidget* window)
{
    // A window that has been replaced must not detach its successor.
    if (!window_ || window_ != window)
        return;
    window_->removeEventFilter(this);
    requestID_.reset();
    window_ = nullptr;
}

bool SettingsWindowPresenter::eventFilter(QObject* watched, QEvent* event)
{
    // A window that closes drops the request a queued presentation would take; it stays attached.
    if (event->type() == QEvent::Close && watched == window_)
        requestID_.reset();
    return QObject::eventFilter(watched, event);
}
