#include "Marbletab/OverlayWindow/EventMonitor.h"

#include "Platform/DesktopEventMonitor.h"
#include "Platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

EventMonitor::EventMonitor(QList<int> buttons, std::function<void()> handler, std::function<bool()> isOnOwnItem)
    : buttons_(std::move(buttons)), handler_(std::move(handler)), isOnOwnItem_(std::move(isOnOwnItem))
{
}

EventMonitor::~EventMonitor()
{
    QObject::disconnect(monitor_);
}

void EventMonitor::start()
{
    platform::DesktopEventMonitor& desktop = platform::DesktopEventMonitor::shared();
    if (monitor_ || !desktop.canWatchButtons())
        return;
    monitor_ = QObject::connect(&desktop, &platform::DesktopEventMonitor::buttonPressed, &desktop,
                                [this](int button) {
                                    handlePress(button, isPointerOverOwnWindow() || (isOnOwnItem_ && isOnOwnItem_()));
                                });
}

void EventMonitor::handlePress(int button, bool onOwnWindow)
{
    if (onOwnWindow || !buttons_.contains(button) || !handler_)
        return;
    handler_();
}

bool EventMonitor::isPointerOverOwnWindow()
{
    const std::vector<quint64> underPointer = platform::WindowSystem::windowsUnderPointer();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWindow* window) {
        const quint64 id = platform::WindowSystem::windowId(window);
        return id && std::find(underPointer.cbegin(), underPointer.cend(), id) != underPointer.cend();
    });
}
