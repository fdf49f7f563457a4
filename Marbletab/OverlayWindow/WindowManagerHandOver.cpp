/*
 * Tracks whether a key, a click or a foreign activation request has followed the latest close.
 * windowClosed() takes the mark and starts the timer, the desktop's reports reach asked(), and
 * keyboardComesBack() answers from what they left in asked_. The timer, the owner and the
 * destructor all finish through end(), which turns the watching off again. Functions left empty in
 * Dependencies are skipped.
 */
#include "Marbletab/OverlayWindow/WindowManagerHandOver.h"

#include "Platform/DesktopEventMonitor.h"
#include "Platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

WindowManagerHandOver::Dependencies WindowManagerHandOver::Dependencies::live()
{
    using platform::DesktopEventMonitor;
    Dependencies d;
    d.mark = [] { return DesktopEventMonitor::shared().mark(); };
    d.cameAfter = &DesktopEventMonitor::cameAfter;
    d.catchUp = [] { DesktopEventMonitor::shared().catchUp(); };
    d.watch = [](bool on) { DesktopEventMonitor::shared().setWatchingRequests(on); };
    d.isOwnWindow = [](quint64 window) {
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.cbegin(), windows.cend(),
                           [window](const QWindow* own) { return platform::WindowSystem::windowId(own) == window; });
    };
    return d;
}

WindowManagerHandOver::WindowManagerHandOver(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
    moment_.setSingleShot(true);
    moment_.setInterval(kMomentMs);
    connect(&moment_, &QTimer::timeout, this, &WindowManagerHandOver::end);
    using platform::DesktopEventMonitor;
    // These connections last as long as the object; reports outside the moment are dropped in
    // asked().
    DesktopEventMonitor& desktop = DesktopEventMonitor::shared();
    connect(&desktop, &DesktopEventMonitor::buttonPressed, this,
            [this](int, quint32, quint32 order) { pressed(order); });
    connect(&desktop, &DesktopEventMonitor::keyPressed, this, &WindowManagerHandOver::pressed);
    connect(&desktop, &DesktopEventMonitor::activationRequested, this, &WindowManagerHandOver::activationRequested);
}

WindowManagerHandOver::~WindowManagerHandOver()
{
    // The monitor is shared and outlives this object, so a watch still on has to be switched off
    // here.
    end();
}

void WindowManagerHandOver::windowClosed()
{
    // A second close within the moment renews the mark and the timer but does not switch the watch
    // on twice, so one switch-off is enough. Watching starts before the mark is taken, so no press
    // after the mark is missed.
    if (!watching_ && d_.watch)
        d_.watch(true);
    watching_ = true;
    closedAt_ = d_.mark ? d_.mark() : 0;
    asked_ = false;
    moment_.start();
}

void WindowManagerHandOver::end()
{
    moment_.stop();
    if (watching_ && d_.watch)
        d_.watch(false);
    watching_ = false;
}

bool WindowManagerHandOver::keyboardComesBack()
{
    if (!moment_.isActive())
        return false;
    if (d_.catchUp)
        d_.catchUp();
    // Catching up can deliver a press that sets asked_, so both conditions are read after it.
    return moment_.isActive() && !asked_;
}

void WindowManagerHandOver::pressed(quint32 order)
{
    asked(order);
}

void WindowManagerHandOver::activationRequested(quint64 window, quint32 order)
{
    if (!d_.isOwnWindow || !d_.isOwnWindow(window))
        asked(order);
}

void WindowManagerHandOver::asked(quint32 order)
{
    // The Escape that closed the window may be reported late, but its order lies before closedAt_,
    // so it does not count. Once set, asked_ holds until the next close.
    if (moment_.isActive() && d_.cameAfter && d_.cameAfter(order, closedAt_))
        asked_ = true;
}
