/*
 * Creates the statistics window on demand, brings it forward and remembers its frame. show()
 * builds the window and its page if none is open, then registers and presents it; the frame's
 * closeEvent() calls back into windowWillClose(), which saves the geometry, retires the window and
 * forgets it. The window pointer is the one sign of whether a window is open, so it has to be
 * cleared on close.
 */
#include "Marbletab/Views/Statistics/AnalyticsWindowController.h"

#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Marbletab/Views/Common/WindowPresenter.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Statistics/AnalyticsView.h"
#include "Platform/ScreenFit.h"
#include "Platform/UserDefaults.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The window's frame: reports its close once.
class AnalyticsWindow : public QWidget {
public:
    explicit AnalyticsWindow(std::function<void(QWidget*)> willClose)
        : QWidget(nullptr, Qt::Window), willClose_(std::move(willClose))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The base class runs first, and a close that ends up refused is not reported.
        QWidget::closeEvent(event);
        // The callback is taken out of the member before it runs, so a second close event finds it
        // empty.
        if (event->isAccepted() && willClose_)
            std::exchange(willClose_, nullptr)(this);
    }

private:
    std::function<void(QWidget*)> willClose_;
};

} // namespace

AnalyticsWindowController::Dependencies AnalyticsWindowController::Dependencies::live()
{
    return {
        .manager = &AnalyticsManager::shared(),
        .settings = &platform::UserDefaults::standard(),
        .registerOpen = [](QWidget* window) { WelcomePresentationCoordinator::shared().registerOpen(window); },
        .retire = [](QWidget* window) { WelcomePresentationCoordinator::shared().retire(window); },
        .present = &WindowPresenter::present,
    };
}

AnalyticsWindowController& AnalyticsWindowController::shared()
{
    // Allocated and not deleted, so the destructor, which deletes a widget, does not run during
    // static destruction at exit.
    static auto* controller = new AnalyticsWindowController(Dependencies::live());
    return *controller;
}

AnalyticsWindowController::AnalyticsWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
}

AnalyticsWindowController::~AnalyticsWindowController()
{
    // The guarded pointer is null if the window has already gone, and deleting null does nothing.
    delete window_.data();
}

AnalyticsView* AnalyticsWindowController::view() const
{
    return view_;
}

void AnalyticsWindowController::show()
{
    if (!window_) {
        // The window has no parent and may outlive the controller, so the callback holds a guarded
        // pointer and checks it.
        QPointer<AnalyticsWindowController> self(this);
        auto* window = new AnalyticsWindow([self](QWidget* closing) {
            if (self)
                self->windowWillClose(closing);
        });
        // Qt deletes the window after its close event has been handled, so windowWillClose() can
        // still read its geometry.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(windowID());
        window->setWindowTitle(productWindowTitle(QStringLiteral("Analytics")));
        window->setMinimumSize(480, 360);
        view_ = new AnalyticsView(*d_.manager);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ThemedContainer(ThemeManager::shared(), view_));
        // Restoring fails when there is no usable saved frame, and the window is then centred at
        // 700 × 600. On an available area of 1920 × 1080 starting at 0,0, the centres are 959,539
        // and 349,299, which puts it at 610,240.
        if (!window->restoreGeometry(SettingsKeys::statisticsWindowGeometry.read(*d_.settings))) {
            window->resize(700, 600);
            if (QScreen* screen = window->screen())
                window->move(screen->availableGeometry().center() - window->rect().center());
        }
        // Comes after both branches, so a restored frame is fitted to the screen as well as a
        // default one.
        platform::ScreenFit::fitToScreen(*window);
        window_ = window;
    }
    // Reached for a new window and for one already open, so registerOpen can be called more than
    // once for the same window.
    d_.registerOpen(window_);
    d_.present(window_);
}

void AnalyticsWindowController::windowWillClose(QWidget* window)
{
    if (window != window_)
        return;
    // The geometry is read while the window still exists.
    SettingsKeys::statisticsWindowGeometry.write(*d_.settings, window->saveGeometry());
    d_.retire(window);
    // Cleared by hand because the deletion comes later; a show() in between would otherwise
    // present the closing window instead of building a new one.
    window_ = nullptr;
    view_ = nullptr;
}
