/*
 * Ties the life of one window to the request it serves. `show` records the request, builds window,
 * model and view if none is open, then presents the window. The model's callbacks lead back here:
 * a created group reaches the waiting callback, a dismissal goes through `close`. An accepted
 * close event ends in `windowWillClose`, which forgets request, model and window, so the next
 * `show` starts from nothing.
 */
#include "Marbletab/Views/Library/GroupManagementWindowController.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowPresenter.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Library/GroupManagementView.h"
#include "Platform/ScreenFit.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The window's frame: reports its close, and moves with a drag on its background.
class GroupWindow : public QWidget {
public:
    explicit GroupWindow(std::function<void()> willClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint)
        , willClose_(std::move(willClose))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        // Runs after the base class, since an event that was ignored leaves the window open. The
        // exchange empties the member first, so the report goes out at most once.
        if (event->isAccepted() && willClose_)
            std::exchange(willClose_, nullptr)();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // `windowHandle()` is null until the native window exists.
        if (event->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    }

private:
    std::function<void()> willClose_;
};

} // namespace

GroupManagementWindowController::Dependencies GroupManagementWindowController::Dependencies::live()
{
    Dependencies d;
    d.model = &GroupManagementModel::Dependencies::live;
    d.present = &WindowPresenter::present;
    return d;
}

GroupManagementWindowController::GroupManagementWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
}

GroupManagementWindowController::~GroupManagementWindowController()
{
    // A plain delete sends no close event, so `windowWillClose` does not run here; with no window
    // open this deletes null.
    delete window_.data();
}

GroupManagementWindowController& GroupManagementWindowController::shared()
{
    static auto* controller = new GroupManagementWindowController(Dependencies::live());
    return *controller;
}

void GroupManagementWindowController::show(int pendingAddCount, GroupCreated onGroupCreated)
{
    // A call without waiting items leaves an earlier request alone: `show(3, f)` followed by
    // `show(0, g)` on the open window still has 3 waiting and `f` to call, and `g` is dropped.
    if (pendingAddCount > 0) {
        request_.pendingAddCount = pendingAddCount;
        request_.onCreated = std::move(onGroupCreated);
        if (model_)
            model_->setPendingAddCount(pendingAddCount);
    }
    if (!window_) {
        // A closed window is deleted later and is no longer reachable through `window_`, so it can
        // outlive the controller; the callbacks check for that.
        QPointer<GroupManagementWindowController> self(this);
        auto* window = new GroupWindow([self] {
            if (self)
                self->windowWillClose();
        });
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(windowID());
        window->setWindowTitle(productWindowTitle(QStringLiteral("Manage Groups")));
        model_ = new GroupManagementModel(d_.model ? d_.model() : GroupManagementModel::Dependencies::live(), window);
        model_->setPendingAddCount(request_.pendingAddCount);
        model_->onGroupCreated = [self](const QUuid& id) {
            if (!self)
                return;
            // Used once: the next group created here is just a group.
            if (GroupCreated callback = std::exchange(self->request_.onCreated, nullptr))
                callback(id);
        };
        model_->onDismiss = [self] {
            if (self)
                self->close();
        };
        view_ = new GroupManagementView(*model_, true);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ThemedContainer(ThemeManager::shared(), view_));
        // As tall as its content, not resizable, never beyond the screen.
        platform::ScreenFit::followContent(*window);
        window_ = window;
        // For a 480 by 600 window on a 1920 by 1040 area at the origin: (959, 519) - (239, 299) =
        // (720, 220).
        if (QScreen* screen = window->screen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        platform::ScreenFit::fitToScreen(*window);
    }
    if (d_.present)
        d_.present(window_);
}

void GroupManagementWindowController::close()
{
    if (window_)
        window_->close();
}

void GroupManagementWindowController::windowWillClose()
{
    // The window still exists at this point, as it is inside its close event. Clearing the
    // pointers now makes a `show` that follows at once build a new window instead of presenting
    // the dying one.
    request_ = Request();
    model_ = nullptr;
    window_.clear();
}
