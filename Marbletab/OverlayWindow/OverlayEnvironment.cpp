/*
 * Binds the overlay's view of the desktop to the shared services and the platform layer. The
 * settings, theme and queue pointers are borrowed from shared instances; the rest are callables
 * that query the desktop at each call. Qt positions and window frames pass through the current
 * ScreenSpace, so callers receive y-up coordinates.
 */
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"

#include "Marbletab/Services/CaretLocator.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Platform/DesktopEventMonitor.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowSystem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cmath>

OverlayEnvironment OverlayEnvironment::live()
{
    OverlayEnvironment e;
    e.settings = &platform::UserDefaults::standard();
    e.themes = &ThemeManager::shared();
    e.pasteQueue = &PasteQueueManager::shared();
    // Stored as a function, not a snapshot, so a changed screen layout is seen on the next call.
    e.screens = &ScreenSpace::current;
    e.mouseLocation = [] { return ScreenSpace::current().fromQt(QPointF(QCursor::pos())); };
    e.primaryButtonDown = [] {
        // The pointer's state misses a press while a window manager moves or resizes a window.
        platform::DesktopEventMonitor& desktop = platform::DesktopEventMonitor::shared();
        return desktop.canWatchButtons() ? desktop.isPrimaryButtonDown() : platform::WindowSystem::isPrimaryButtonDown();
    };
    e.uptime = [] {
        // The steady clock never runs backwards, so differences between two readings survive a
        // change of the system time. Only such differences are meaningful.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    e.schedule = [](double delay, std::shared_ptr<WorkItem> item) {
        // The lambda holds the shared pointer, which keeps the item alive until the timer fires
        // even if the caller drops its own.
        QTimer::singleShot(int(std::lround(delay * 1000)), QCoreApplication::instance(),
                           [item = std::move(item)] { item->perform(); });
    };
    e.reduceTransparency = [] { return !platform::DesktopEventMonitor::shared().isCompositorRunning(); };
    e.caretRect = [] { return CaretLocator::currentCaretRect(); };
    e.windowFrame = [](quint64 window) -> std::optional<QRectF> {
        const std::optional<QRect> frame = platform::WindowSystem::frameOfWindow(window);
        // A window whose frame cannot be read stays nullopt instead of becoming an empty
        // rectangle.
        if (!frame)
            return std::nullopt;
        return ScreenSpace::current().fromQt(QRectF(*frame));
    };
    e.appIcon = [](const platform::RunningApp& app) {
        const QImage image = platform::Workspace::shared().icon(app);
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    };
    e.activate = [](const platform::RunningApp& app) { platform::Workspace::shared().activate(app); };
    e.makeRootView = [](OverlayWindowPort& window) {
        // Uses the same standard store as the settings field above.
        return new ContentView(window, nullptr, platform::UserDefaults::standard());
    };
    return e;
}
