#pragma once

#include "Marbletab/Views/Onboarding/WelcomeView.h"

#include <QObject>
#include <QPointer>

#include <functional>

class WelcomePresentationCoordinator;

// Shows the welcome window: built on first use and kept for the life of the process (closing
// only hides it). Every showing starts a welcome session unless one runs and brings the window
// to the front; closing it in any way records the welcome as completed. The first showing waits
// for the accessibility answer, so the gate is right from the first frame. Only the user's own
// close records it: the windows the application closes as it quits (a termination request, the
// Quit command, the session ending) leave the welcome for the next launch. Main thread only.
class WelcomeWindowController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        WelcomeView::Dependencies view;
        WelcomePresentationCoordinator* coordinator = nullptr;
        // Restores and raises the window and gives it the focus (live: WindowSystem::bringToFront).
        std::function<void(QWidget* window)> activate;
        // Runs once on the new window (the shell adds its window-wide commands); may be empty.
        std::function<void(QWidget* window)> prepareWindow;
    };

    explicit WelcomeWindowController(Dependencies dependencies, QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    // `hotkeyDisplay` is used only when the window is built, until the shortcuts exist.
    void show(const QString& hotkeyDisplay);

    QWidget* window() const { return window_; }
    WelcomeView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const QString& hotkeyDisplay);
    void present();

    Dependencies d_;
    QPointer<QWidget> window_;
    QPointer<WelcomeView> view_;
    bool waitingForFirstAnswer_ = false;
    // The application's quit request has been seen: what closes now is not the user's doing.
    bool quitting_ = false;
};
