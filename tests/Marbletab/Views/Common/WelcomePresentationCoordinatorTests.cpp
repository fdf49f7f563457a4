// Which windows count, when the welcome session starts and ends, what a reopen raises, and that
// retirements are reconciled once per turn.
#include "Marbletab/Utilities/WindowIdentifiers.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// The coordinator over recorded operations: queued work and raised windows.
struct Harness {
    QList<QWidget*> windows;
    bool hidden = false;
    std::deque<std::function<void()>> queued;
    QList<QWidget*> raised;
    WelcomePresentationCoordinator coordinator{{
        [this] { return windows; },
        [this] { return hidden; },
        [this](std::function<void()> work) { queued.push_back(std::move(work)); },
        [this](QWidget* window) { raised << window; },
    }};

    void runQueued()
    {
        while (!queued.empty()) {
            auto work = std::move(queued.front());
            queued.pop_front();
            work();
        }
    }
};

std::unique_ptr<QWidget> window(const QString& identifier, Qt::WindowFlags flags = Qt::Window)
{
    auto widget = std::make_unique<QWidget>(nullptr, flags);
    widget->setObjectName(identifier);
    return widget;
}

} // namespace

TEST(WelcomePresentationCoordinator, OnlyTheAppsOwnTitledNormalWindowsAreOrdinary)
{
    QWidget parent;
    auto sheet = std::make_unique<QDialog>(&parent);
    sheet->setObjectName("sheet");
    sheet->setWindowModality(Qt::WindowModal);
    const std::pair<std::unique_ptr<QWidget>, bool> cases[] = {
        {window(WelcomePresentationCoordinator::settingsID()), true},
        {window("Lanternpage.HelpWindow", Qt::Dialog), true},
        {window(""), false},  // message boxes, file dialogs
        {window(WindowIdentifiers::overlay()), false},
        {window("panel", Qt::Tool), false},
        {window("popup", Qt::Popup), false},
        {window("floating", Qt::Window | Qt::WindowStaysOnTopHint), false},
        {window("bare", Qt::Window | Qt::FramelessWindowHint), false},
        {std::move(sheet), false},
    };
    for (const auto& [widget, ordinary] : cases)
        EXPECT_EQ(WelcomePresentationCoordinator::isOrdinary(widget.get()), ordinary) << widget->objectName().toStdString();

    Harness h;
    QWidget child(&parent);
    child.setObjectName("child");
    EXPECT_FALSE(WelcomePresentationCoordinator::isOrdinary(&child));
    h.coordinator.registerOpen(cases[3].first.get());
    EXPECT_FALSE(h.coordinator.isTracked(cases[3].first.get()));
}

TEST(WelcomePresentationCoordinator, TheSessionLastsUntilNoTrackedWindowIsOpen)
{
    Harness h;
    auto welcome = window(WelcomePresentationCoordinator::welcomeID());
    auto settings = window(WelcomePresentationCoordinator::settingsID());
    auto overlay = window(WindowIdentifiers::overlay(), Qt::Tool | Qt::FramelessWindowHint);
    h.windows = {welcome.get(), settings.get(), overlay.get()};

    // Settings alone never starts a session.
    settings->show();
    h.coordinator.registerOpen(settings.get());
    h.coordinator.reconcile();
    EXPECT_FALSE(h.coordinator.sessionActive());

    welcome->show();
    overlay->show();
    h.coordinator.beginWelcomeSession(welcome.get());
    h.coordinator.beginWelcomeSession(welcome.get());
    EXPECT_TRUE(h.coordinator.sessionActive());

    // The welcome window closes; settings keeps the session; the overlay never counts.
    welcome->hide();
    h.coordinator.retire(welcome.get());
    h.runQueued();
    EXPECT_TRUE(h.coordinator.sessionActive());
    // A retired window is not adopted again when it shows, only when it becomes key.
    welcome->show();
    h.coordinator.reconcile();
    EXPECT_FALSE(h.coordinator.isOpen(welcome.get()));
    welcome->hide();

    // Minimised still counts.
    settings->setWindowState(Qt::WindowMinimized);
    h.coordinator.reconcile();
    EXPECT_TRUE(h.coordinator.sessionActive());

    settings->setWindowState(Qt::WindowNoState);
    settings->hide();
    h.coordinator.retire(settings.get());
    h.runQueued();
    EXPECT_FALSE(h.coordinator.sessionActive());
}

TEST(WelcomePresentationCoordinator, HiddenOrderedOutAndDeletedWindows)
{
    Harness h;
    auto welcome = window(WelcomePresentationCoordinator::welcomeID());
    auto help = window("Lanternpage.HelpWindow");
    h.windows = {welcome.get(), help.get()};
    welcome->show();
    h.coordinator.beginWelcomeSession(welcome.get());

    // While the application is hidden, tracked windows keep their state.
    h.hidden = true;
    welcome->hide();
    h.coordinator.reconcile();
    EXPECT_TRUE(h.coordinator.sessionActive());
    h.hidden = false;

    // An untracked visible window is adopted; one ordered out stops counting.
    help->show();
    h.coordinator.reconcile();
    EXPECT_TRUE(h.coordinator.isOpen(help.get()));
    EXPECT_FALSE(h.coordinator.isOpen(welcome.get()));
    EXPECT_TRUE(h.coordinator.sessionActive());

    // A deleted window never keeps the session alive.
    h.windows = {welcome.get()};
    help.reset();
    h.coordinator.reconcile();
    EXPECT_FALSE(h.coordinator.sessionActive());
}

TEST(WelcomePresentationCoordinator, ReopenRaisesTheWelcomeWindowFirst)
{
    Harness h;
    auto welcome = window(WelcomePresentationCoordinator::welcomeID());
    auto settings = window(WelcomePresentationCoordinator::settingsID());
    h.windows = {settings.get(), welcome.get()};
    EXPECT_FALSE(h.coordinator.restoreWindowOnReopen()); // no session

    settings->show();
    welcome->show();
    h.coordinator.registerOpen(settings.get());
    h.coordinator.beginWelcomeSession(welcome.get());
    EXPECT_TRUE(h.coordinator.restoreWindowOnReopen());
    EXPECT_EQ(h.raised, QList<QWidget*>{welcome.get()});

    // Without the welcome window, a minimised tracked window is raised.
    welcome->hide();
    h.coordinator.retire(welcome.get());
    settings->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(h.coordinator.restoreWindowOnReopen());
    EXPECT_EQ(h.raised.last(), settings.get());
}

TEST(WelcomePresentationCoordinator, RetirementsInOneTurnQueueOneReconciliationAndTerminateStopsAll)
{
    Harness h;
    auto a = window("a");
    auto b = window("b");
    a->show();
    b->show();
    h.coordinator.registerOpen(a.get());
    h.coordinator.registerOpen(b.get());
    h.coordinator.retire(a.get());
    h.coordinator.retire(b.get());
    EXPECT_EQ(h.queued.size(), 1u);
    EXPECT_TRUE(h.coordinator.reconciliationPending());
    h.runQueued();
    EXPECT_FALSE(h.coordinator.reconciliationPending());

    // Window events reach it through the application: activation registers, closing retires.
    h.coordinator.start();
    h.coordinator.start();
    auto c = window("c");
    c->show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(c.get(), &activate);
    EXPECT_TRUE(h.coordinator.isOpen(c.get()));
    c->close();
    EXPECT_TRUE(h.coordinator.isTracked(c.get()));
    EXPECT_FALSE(h.coordinator.isOpen(c.get()));

    // After terminate nothing is tracked, scheduled or started any more.
    h.runQueued();
    h.coordinator.terminate();
    EXPECT_FALSE(h.coordinator.isTracked(a.get()));
    h.coordinator.retire(a.get());
    h.coordinator.beginWelcomeSession(b.get());
    EXPECT_TRUE(h.queued.empty());
    EXPECT_FALSE(h.coordinator.sessionActive());
    EXPECT_FALSE(h.coordinator.restoreWindowOnReopen());
    QCoreApplication::sendEvent(c.get(), &activate);
    EXPECT_FALSE(h.coordinator.isOpen(c.get()));
}
