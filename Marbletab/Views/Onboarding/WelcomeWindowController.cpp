/*
 * Creates the welcome window on demand, brings it forward and watches its close. The first show()
 * builds the window and asks for trust, and the answer triggers present(); later calls present it
 * directly. An event filter on the application notes a quit request, so that a close that follows
 * it is not recorded as the user's. present() clears that note again.
 */
#include "Marbletab/Views/Onboarding/WelcomeWindowController.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Platform/Logging.h"
#include "Platform/ScreenFit.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TOVAN_LOGGING_CATEGORY(lcWelcome, "Welcome")

WelcomeWindowController::WelcomeWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    // Sees the window's close and, before it, the quit request of a quitting application (which
    // closes every window first).
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WelcomeWindowController::~WelcomeWindowController()
{
    // The window has no parent to delete it. If it is already gone the QPointer is null, and
    // deleting null does nothing.
    delete window_;
}

void WelcomeWindowController::show(const QString& hotkeyDisplay)
{
    if (!window_) {
        build(hotkeyDisplay);
        waitingForFirstAnswer_ = true;
        // Connected before refresh() so the reply cannot be missed. The connection stays, and the
        // flag makes later answers pass without effect.
        connect(&view_->accessibility(), &AccessibilityCheck::answered, this, [this] {
            if (!waitingForFirstAnswer_)
                return;
            // Cleared before present(), because showing the view asks again and that answer would
            // otherwise present the window a second time.
            waitingForFirstAnswer_ = false;
            present();
        });
        view_->accessibility().refresh();
        return;
    }
    // A call made while the first answer is pending does nothing; that answer will show the
    // window.
    if (!waitingForFirstAnswer_)
        present();
}

void WelcomeWindowController::build(const QString& hotkeyDisplay)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setObjectName(WelcomePresentationCoordinator::welcomeID());
    window->setWindowTitle(QStringLiteral("Welcome to Tovan"));
    // window_ is not set until later in build(), so the callback holds its own weak pointer and
    // does nothing once the window is gone.
    QPointer<QWidget> guarded(window);
    view_ = new WelcomeView(hotkeyDisplay, [guarded] {
        if (guarded)
            guarded->close();
    }, d_.view);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ThemedContainer(ThemeManager::shared(), view_));
    // As tall as the content, not resizable, never beyond the screen.
    platform::ScreenFit::followContent(*window);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres by size: a 460 by 600 window on an available area of 1920 by 1080 at the origin
        // lands at (730, 240).
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    platform::ScreenFit::fitToScreen(*window);
    window_ = window;
    if (d_.prepareWindow)
        d_.prepareWindow(window);
}

void WelcomeWindowController::present()
{
    quitting_ = false; // a quit that a window refused is over
    // The coordinator may be null, but activate is called without a test and must be supplied.
    if (d_.coordinator)
        d_.coordinator->beginWelcomeSession(window_);
    d_.activate(window_);
    view_->getStartedButton()->setFocus();
    qCInfo(lcWelcome) << "Welcome window shown";
}

bool WelcomeWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, the filter sees events for its other objects too, so both
    // tests compare the receiver as well as the type.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        quitting_ = true;
    if (watched == window_ && event->type() == QEvent::Close && !quitting_) {
        if (d_.coordinator)
            d_.coordinator->retire(window_);
        if (d_.view.settings)
            d_.view.settings->set(QStringLiteral("hasCompletedWelcome"), true);
    }
    // Passing the event on leaves the close itself to go ahead; the filter just takes note of it.
    return QObject::eventFilter(watched, event);
}
