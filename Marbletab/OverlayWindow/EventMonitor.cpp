#include "Marbletab/OverlayWindow/EventMonitor.h"

#include "Platform/DesktopEventMonitor.h"
#include "Platform/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>

// The server times of the last presses any window of ours received.
class EventMonitor::OwnPresses : public QObject {
public:
    OwnPresses() { QCoreApplication::instance()->installEventFilter(this); }

    // The server stamps the desktop's copy of a press and the window's copy separately, and the
    // two can be a millisecond apart; presses of a hand are far more apart than the slack.
    bool contains(quint32 time) const
    {
        return std::any_of(times_.cbegin(), times_.cend(), [time](quint32 own) {
            return own != 0 && std::abs(qint32(time - own)) <= kSameEventSlackMs;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each press reaches the window first and then its widget; the window's copy is enough.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            times_[next_] = quint32(static_cast<QMouseEvent*>(event)->timestamp());
            next_ = (next_ + 1) % times_.size();
        }
        return false;
    }

private:
    static constexpr qint32 kSameEventSlackMs = 5;
    std::array<quint32, 8> times_{};
    std::size_t next_ = 0;
};

EventMonitor::EventMonitor(QList<int> buttons, std::function<void()> handler, std::function<bool()> isOnOwnItem)
    : buttons_(std::move(buttons)), handler_(std::move(handler)), isOnOwnItem_(std::move(isOnOwnItem)),
      ownPresses_(std::make_unique<OwnPresses>())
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
                                [this](int button, quint32 time) { handleDesktopPress(button, time); });
}

void EventMonitor::handlePress(int button, bool onOwnWindow)
{
    if (onOwnWindow || !buttons_.contains(button) || !handler_)
        return;
    handler_();
}

void EventMonitor::handleDesktopPress(int button, quint32 time)
{
    handlePress(button, ownPresses_->contains(time) || isPointerOverOwnWindow() || (isOnOwnItem_ && isOnOwnItem_()));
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
