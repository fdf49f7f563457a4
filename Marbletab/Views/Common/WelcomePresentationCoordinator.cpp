/*
 * Keeps one entry per tracked window and uses them to decide how long the welcome session lasts.
 * Entries are fed from two sides: an event filter on the application, installed by start(), reacts
 * to single windows, and reconcile() rereads the whole list of top-level windows. Apart from
 * terminate(), only reconcile() ends a session, once no entry is open. terminate() sets a flag
 * that is never cleared, after which no session can start.
 */
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"

#include "Marbletab/Utilities/WindowIdentifiers.h"
#include "Platform/WindowSystem.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

WelcomePresentationCoordinator::Dependencies WelcomePresentationCoordinator::Dependencies::live()
{
    Dependencies d;
    d.windows = [] { return QApplication::topLevelWidgets(); };
    d.isHidden = [] { return false; };
    // A zero timer runs the work once control is back in the event loop. With qApp as its context,
    // the work is dropped if the application object goes first.
    d.enqueue = [](std::function<void()> work) { QTimer::singleShot(0, qApp, std::move(work)); };
    d.raise = &platform::WindowSystem::bringToFront;
    return d;
}

WelcomePresentationCoordinator& WelcomePresentationCoordinator::shared()
{
    // Allocated and never deleted, so it is not torn down among the static objects at exit.
    static auto* coordinator = new WelcomePresentationCoordinator(Dependencies::live());
    return *coordinator;
}

WelcomePresentationCoordinator::WelcomePresentationCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
}

WelcomePresentationCoordinator::~WelcomePresentationCoordinator()
{
    // qApp is null once the application object is gone, which a coordinator may outlive.
    if (qApp)
        qApp->removeEventFilter(this);
    disconnect(eventLoopPass_);
}

bool WelcomePresentationCoordinator::isOrdinary(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) // panels, popups, tool tips, splash screens
        return false;
    if (window->windowModality() == Qt::WindowModal) // a sheet on another window
        return false;
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testAnyFlags(Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint))
        return false;
    if (flags.testFlag(Qt::FramelessWindowHint))
        return false;
    // Only the application's own named windows: not message boxes or file dialogs.
    const QString identifier = window->objectName();
    return !identifier.isEmpty() && identifier != WindowIdentifiers::overlay();
}

void WelcomePresentationCoordinator::purge()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->window)
            ++it;
        else
            it = entries_.erase(it);
    }
}

bool WelcomePresentationCoordinator::isTracked(const QWidget* window) const
{
    // These lookups are const and do not purge, so an entry whose window was deleted can still be
    // found here; its null pointer then makes the answer false.
    const auto it = entries_.constFind(window);
    return it != entries_.cend() && it->window;
}

bool WelcomePresentationCoordinator::isOpen(const QWidget* window) const
{
    const auto it = entries_.constFind(window);
    return it != entries_.cend() && it->window && it->open;
}

void WelcomePresentationCoordinator::start()
{
    // A second run would connect to the dispatcher twice and overwrite the one connection handle
    // that terminate() disconnects.
    if (observing_ || terminating_)
        return;
    observing_ = true;
    qApp->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        // aboutToBlock comes just before the loop goes to sleep, so a running session is checked
        // even when none of the watched events arrived. A pass that is already queued does the
        // same work, so this one stands back.
        eventLoopPass_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!terminating_ && sessionActive_ && !reconciliationPending_)
                reconcile();
        });
    }
}

void WelcomePresentationCoordinator::registerOpen(QWidget* window)
{
    if (terminating_ || !isOrdinary(window))
        return;
    purge();
    // Replaces an existing entry and so clears its retired mark: a window closed earlier and now
    // activated again counts as open.
    entries_.insert(window, {window, true, false});
}

void WelcomePresentationCoordinator::retire(QWidget* window)
{
    if (isOrdinary(window)) {
        purge();
        // The entry is marked, not removed. A window can still be visible while its close event is
        // being delivered, and reconcile() would add it back as open if it had no entry.
        entries_.insert(window, {window, false, true});
    }
    if (!terminating_)
        scheduleReconciliation();
}

void WelcomePresentationCoordinator::scheduleReconciliation()
{
    // Several events in one turn share a single queued pass.
    if (reconciliationPending_)
        return;
    reconciliationPending_ = true;
    QPointer<WelcomePresentationCoordinator> self(this);
    d_.enqueue([self] {
        if (!self)
            return;
        // Cleared before the pass runs, so that whatever happens during it can queue the next one.
        self->reconciliationPending_ = false;
        self->reconcile();
    });
}

void WelcomePresentationCoordinator::beginWelcomeSession(QWidget* window)
{
    if (terminating_)
        return;
    if (isOrdinary(window)) {
        purge();
        entries_.insert(window, {window, true, false});
    }
    // The window above is tracked even when a session already runs. A window that is not ordinary
    // gets no entry but still starts the session, which the next reconcile() ends unless something
    // else is open.
    if (sessionActive_)
        return;
    sessionActive_ = true;
}

void WelcomePresentationCoordinator::reconcile()
{
    if (terminating_)
        return;
    purge();
    for (QWidget* window : d_.windows()) {
        // Picks up windows that no event has reported yet. Those with an entry are left alone, so
        // retired ones stay retired.
        if (isOrdinary(window) && !entries_.contains(window) && (window->isVisible() || window->isMinimized()))
            entries_.insert(window, {window, true, false});
    }
    const bool hidden = d_.isHidden();
    for (Entry& entry : entries_) {
        if (entry.retired)
            continue;
        // Minimised counts as open. While the whole application is hidden its windows are not
        // visible either, so an open entry keeps its state then, but a closed one is not revived.
        entry.open = entry.window->isVisible() || entry.window->isMinimized() || (hidden && entry.open);
    }
    if (!sessionActive_)
        return;
    for (const Entry& entry : std::as_const(entries_)) {
        if (entry.open)
            return;
    }
    sessionActive_ = false;
}

bool WelcomePresentationCoordinator::restoreWindowOnReopen()
{
    if (!sessionActive_ || terminating_)
        return false;
    // Brings the open flags up to date first. If this ends the session, no entry is open, so
    // nothing is chosen below and the answer is false.
    reconcile();
    QWidget* chosen = nullptr;
    for (const Entry& entry : std::as_const(entries_)) {
        if (!entry.open || !entry.window)
            continue;
        if (entry.window->objectName() == welcomeID()) {
            chosen = entry.window;
            break;
        }
        // The hash has no order, so which of several other windows is kept here is arbitrary; the
        // loop goes on in case the welcome window follows.
        if (!chosen)
            chosen = entry.window;
    }
    if (!chosen)
        return false;
    d_.raise(chosen);
    return true;
}

void WelcomePresentationCoordinator::terminate()
{
    terminating_ = true;
    sessionActive_ = false;
    entries_.clear();
    if (qApp)
        qApp->removeEventFilter(this);
    disconnect(eventLoopPass_);
}

bool WelcomePresentationCoordinator::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::Close:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        // A filter on the application sees the events of every object in it, child widgets
        // included; only top-level widgets matter here.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            observed(static_cast<QWidget*>(watched), event->type());
        break;
    default:
        break;
    }
    // The base class returns false, so watching never holds an event back from its receiver.
    return QObject::eventFilter(watched, event);
}

void WelcomePresentationCoordinator::observed(QWidget* window, QEvent::Type type)
{
    if (terminating_)
        return;
    if (type == QEvent::Close)
        retire(window);
    else if (type == QEvent::WindowActivate)
        registerOpen(window);
    // After a close, retire() has already queued a pass and the pending flag stops a second. Show,
    // hide and state changes touch no entry themselves and rely on this pass.
    if (sessionActive_ && !terminating_ && !reconciliationPending_)
        scheduleReconciliation();
}
